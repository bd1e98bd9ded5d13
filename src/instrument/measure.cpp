/*
 * Maps measurements to their names and back through a single table.
 */
#include "instrument/measure.h"

namespace instrument {

namespace {
// The position is the enum value, so the order must follow Measure.
const char* const kNames[kMeasures] = {"power", "deviation", "sinad", "squelch", "audio", "carrier"};
}

const char* measure_name(Measure m) { return kNames[static_cast<int>(m)]; }

bool measure_of(const std::string& name, Measure& out) {
    for (int i = 0; i < kMeasures; ++i)
        if (name == kNames[i]) {
            out = static_cast<Measure>(i);
            return true;
        }
    return false;
}

}  // namespace instrument
