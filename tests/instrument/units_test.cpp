// The units of readings and targets: every conversion a bench needs, and the
// pairs that must never be converted (a power read as a frequency).
#include <gtest/gtest.h>

#include <cmath>

#include "instrument/units.h"

using namespace instrument;

// Power and voltage follow different laws. A level in dBm is 10 times the logarithm of the power
// over 1 mW: 40 dBm is 10^(40/10) = 10000 mW, which is 10 W. A level in dBV is 20 times the
// logarithm over 1 V: -20 dBV is 10^(-20/20) = 0.1 V.
TEST(Units, ConvertWithinAFamily) {
    struct Case {
        double v;
        Unit from, to;
        double want;
    } cases[] = {
        {40, Unit::kW, Unit::kW, 40},
        {40, Unit::kdBm, Unit::kW, 10},  // the hazard: 40 dBm is 10 W, not 40
        {46.0206, Unit::kdBm, Unit::kW, 40},
        {10, Unit::kW, Unit::kdBm, 40},
        {1, Unit::kmW, Unit::kdBm, 0},
        {-110, Unit::kdBm, Unit::kmW, 1e-11},
        {2500, Unit::kmW, Unit::kW, 2.5},
        {2.5, Unit::kW, Unit::kmW, 2500},
        {4100, Unit::kHz, Unit::kkHz, 4.1},
        {0.75, Unit::kkHz, Unit::kHz, 750},
        {0.05, Unit::kV, Unit::kmV, 50},
        {300, Unit::kmV, Unit::kV, 0.3},
        {1, Unit::kV, Unit::kdBV, 0},
        {-20, Unit::kdBV, Unit::kV, 0.1},
        {-6.0206, Unit::kdBV, Unit::kmV, 500},
        {12, Unit::kdB, Unit::kdB, 12},
    };
    for (const Case& c : cases) {
        // No row wants -1, so a conversion that returns true without writing its result still
        // fails its row.
        double out = -1;
        ASSERT_TRUE(convert(c.v, c.from, c.to, out)) << c.v << " " << unit_name(c.from) << " in " << unit_name(c.to);
        // The tolerance grows with the wanted value, 0.004 for 40 W; where 0 is wanted only the
        // fixed 1e-15 is left.
        EXPECT_NEAR(out, c.want, std::fabs(c.want) * 1e-4 + 1e-15)
            << c.v << " " << unit_name(c.from) << " in " << unit_name(c.to);
    }
}

TEST(Units, APairOfTwoFamiliesAndALogarithmOfNothingAreRefused) {
    const Unit all[] = {Unit::kW, Unit::kmW, Unit::kdBm, Unit::kHz, Unit::kkHz, Unit::kdB, Unit::kV, Unit::kmV, Unit::kdBV};
    // kdB falls to the default and is a family of its own: a plain ratio converts to nothing but
    // itself.
    auto family = [](Unit u) {
        switch (u) {
            case Unit::kW: case Unit::kmW: case Unit::kdBm: return 0;
            case Unit::kHz: case Unit::kkHz: return 1;
            case Unit::kV: case Unit::kmV: case Unit::kdBV: return 2;
            default: return 3;
        }
    };
    for (Unit a : all)
        for (Unit b : all) {
            double out;
            EXPECT_EQ(convertible(a, b), family(a) == family(b)) << unit_name(a) << " / " << unit_name(b);
            // The value is 1 because it has a logarithm, so a refusal here can only come from the
            // pair of units.
            EXPECT_EQ(convert(1, a, b, out), family(a) == family(b)) << unit_name(a) << " / " << unit_name(b);
        }
    double out;
    EXPECT_FALSE(convert(0, Unit::kW, Unit::kdBm, out)) << "0 W has no dBm";
    EXPECT_FALSE(convert(-1, Unit::kmV, Unit::kdBV, out));
    EXPECT_FALSE(convert(1, Unit::kNone, Unit::kW, out));
    // A unit converted to itself still refuses what is not a number.
    EXPECT_FALSE(convert(NAN, Unit::kW, Unit::kW, out));
    EXPECT_FALSE(convert(INFINITY, Unit::kdBm, Unit::kW, out));
    // The input is finite, but 10^(1e299) overflows a double, so the result has to be checked as
    // well as the input.
    EXPECT_FALSE(convert(1e300, Unit::kdBm, Unit::kW, out)) << "too large a power to give in W";
}

TEST(Units, NamesAreReadAsWrittenAndCaseCounts) {
    for (const char* name : {"W", "mW", "dBm", "Hz", "kHz", "dB", "V", "mV", "dBV"}) {
        Unit u;
        ASSERT_TRUE(unit_of(name, u)) << name;
        EXPECT_STREQ(unit_name(u), name);
    }
    for (const char* bad : {"", "w", "MW", "DBM", "khz", "KHz", "uV", "dBW", "-", " W"}) {
        Unit u;
        EXPECT_FALSE(unit_of(bad, u)) << bad;
    }
}
