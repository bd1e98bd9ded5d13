// The units a reading comes in and a target asks for, and the conversions
// between them: power (W, mW, dBm), frequency (Hz, kHz), audio level (V,
// mV, dBV) and ratios (dB).  A number in one family never becomes another's.
#pragma once

#include <string>

namespace instrument {

// The units keep their symbols' case (mW is not MW).
enum class Unit { kNone, kW, kmW, kdBm, kHz, kkHz, kdB, kV, kmV, kdBV };  // NOLINT(readability-identifier-naming)

// "W", "mW", "dBm", "Hz", "kHz", "dB", "V", "mV", "dBV"; "" for kNone.
const char* unit_name(Unit u);
// The unit of that name, as written (case counts: mW is not MW); false for
// any other word.
bool unit_of(const std::string& name, Unit& out);
// The names, for messages: "W, mW, dBm, Hz, kHz, dB, V, mV, dBV".
const char* unit_names();

// Whether a number in `from` can be given in `to` (the same family).
bool convertible(Unit from, Unit to);
// `v` in `from` as `to`; false for a pair of two families, for a power or
// level of 0 or less given in dBm or dBV (it has no logarithm), and for
// anything that is not a finite number.
bool convert(double v, Unit from, Unit to, double& out);

}  // namespace instrument
