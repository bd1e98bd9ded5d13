/*
 * Names units and converts readings between them from one table: convert() checks that both units
 * share a family, turns the value into that family's linear unit, then into the target.
 */
#include "instrument/units.h"

#include <cmath>

namespace instrument {

namespace {

enum class Family { kNone, kPower, kFrequency, kLevel, kRatio };

struct UnitInfo {
    Unit unit;
    const char* name;
    Family family;
    // A linear unit's size in its family's first unit (W, Hz, V); 0 for the
    // logarithmic ones (dBm over 1 mW, dBV over 1 V, dB).
    double size;
};

constexpr UnitInfo kUnits[] = {
    {Unit::kW, "W", Family::kPower, 1},        {Unit::kmW, "mW", Family::kPower, 1e-3},
    {Unit::kdBm, "dBm", Family::kPower, 0},    {Unit::kHz, "Hz", Family::kFrequency, 1},
    {Unit::kkHz, "kHz", Family::kFrequency, 1e3}, {Unit::kdB, "dB", Family::kRatio, 0},
    {Unit::kV, "V", Family::kLevel, 1},        {Unit::kmV, "mV", Family::kLevel, 1e-3},
    {Unit::kdBV, "dBV", Family::kLevel, 0},
};

// kNone has no row and gives null, so it is convertible to nothing, itself included.
const UnitInfo* info(Unit u) {
    for (const UnitInfo& i : kUnits)
        if (i.unit == u) return &i;
    return nullptr;
}

}  // namespace

const char* unit_name(Unit u) {
    const UnitInfo* i = info(u);
    return i ? i->name : "";
}

bool unit_of(const std::string& name, Unit& out) {
    for (const UnitInfo& i : kUnits)
        if (name == i.name) {
            out = i.unit;
            return true;
        }
    return false;
}

// Written out by hand: a row added to kUnits needs its name here too.
const char* unit_names() { return "W, mW, dBm, Hz, kHz, dB, V, mV, dBV"; }

bool convertible(Unit from, Unit to) {
    const UnitInfo *a = info(from), *b = info(to);
    return a && b && a->family == b->family;
}

bool convert(double v, Unit from, Unit to, double& out) {
    if (!convertible(from, to) || !std::isfinite(v)) return false;
    // Must come before the sizes are used: dB to dB would otherwise end in 0 / 0.
    if (from == to) {
        out = v;
        return true;
    }
    const UnitInfo *a = info(from), *b = info(to);
    // Through the family's linear unit: W for power, V for the audio level.
    double linear;
    // 1 W is 30 dBm, hence the 30: 20 dBm gives 10^-1 = 0.1 W.
    if (from == Unit::kdBm)
        linear = std::pow(10.0, (v - 30) / 10);
    else if (from == Unit::kdBV)
        linear = std::pow(10.0, v / 20);
    else
        linear = v * a->size;
    if (to == Unit::kdBm || to == Unit::kdBV) {
        if (!(linear > 0)) return false;
        out = to == Unit::kdBm ? 10 * std::log10(linear) + 30 : 20 * std::log10(linear);
    } else {
        out = linear / b->size;
    }
    // A huge dBm or dBV value can overflow to infinity; `out` is already written by then, so it
    // counts only when true is returned.
    return std::isfinite(out);
}

}  // namespace instrument
