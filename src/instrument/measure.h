// The measurements an instrument profile describes and a target names, and
// the two signals a bench may give the radio.
#pragma once

#include <string>

namespace instrument {

enum class Measure { kPower, kDeviation, kSinad, kSquelch, kAudio, kCarrier };
constexpr int kMeasures = 6;

// "power", "deviation", "sinad", "squelch", "audio", "carrier".
const char* measure_name(Measure m);
// The measure of that name; false when there is none.
bool measure_of(const std::string& name, Measure& out);
// Whether a reading of `m` is a state (the carrier on, the squelch open):
// 1 at or above the section's threshold, else 0.
bool is_state(Measure m);

// The RF generator for the receiver, the tone for the microphone input.
enum class Source { kRf, kAf };
constexpr int kSources = 2;

// "rf_source", "af_source".
const char* source_name(Source s);

}  // namespace instrument
