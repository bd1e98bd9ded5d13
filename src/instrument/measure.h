// The measurements an instrument profile describes and a target names.
#pragma once

#include <string>

namespace instrument {

enum class Measure { kPower, kDeviation, kSinad, kSquelch, kAudio, kCarrier };
constexpr int kMeasures = 6;

// "power", "deviation", "sinad", "squelch", "audio", "carrier".
const char* measure_name(Measure m);
// The measure of that name; false when there is none.
bool measure_of(const std::string& name, Measure& out);

}  // namespace instrument
