/*
 * Translates between the enums and the names used in profiles and messages. The name tables are
 * indexed by enum value, so their order must follow the enums in measure.h, and a new value needs
 * its name at the same place.
 */
#include "instrument/measure.h"

namespace instrument {

namespace {
const char* const kNames[kMeasures] = {"power", "deviation", "sinad", "squelch", "audio", "carrier"};
const char* const kSourceNames[kSources] = {"rf_source", "af_source"};
}  // namespace

const char* measure_name(Measure m) { return kNames[static_cast<int>(m)]; }

bool measure_of(const std::string& name, Measure& out) {
    for (int i = 0; i < kMeasures; ++i)
        if (name == kNames[i]) {
            out = static_cast<Measure>(i);
            return true;
        }
    return false;
}

bool is_state(Measure m) { return m == Measure::kCarrier || m == Measure::kSquelch; }

const char* source_name(Source s) { return kSourceNames[static_cast<int>(s)]; }

}  // namespace instrument
