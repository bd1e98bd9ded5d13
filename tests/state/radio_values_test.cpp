#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "state/allRadioData.h"
#include "state/radioValues.h"

namespace {

// A label as a screen shows it, and the bandwidth the radio is on, name the
// value whose selector goes out.
TEST(RadioValues, LabelAndBandwidthNameTheValueTheScreensSend) {
    struct Case {
        const char* label;
        int wide;
        int16_t command, selector;
    } cases[] = {
        {"TX Power", -1, kSetPower, 1},       {"High Power", 1, kSetPower, 1},     {"Low Power", 0, kSetPower, 3},
        {"Max. Deviation", 1, kSetValue, 'M'}, {"Max. Deviation", 0, kSetValue, 'm'},
        {"DCS  Deviation", 0, kSetValue, 'c'}, {"DCS Deviation", 1, kSetValue, 'C'},
        {"Squelch", 0, kSetValue, 's'},        {"SQ Wide", -1, kSetValue, 'S'},      {"SQ Narrow", 1, kSetValue, 's'},
        {"MIC Sens. High", 0, kSetValue, 'G'}, {"Line Out", 0, kSetValue, 'l'},     {"Volume", 1, kSetValue, 'A'},
    };
    for (const Case& c : cases) {
        const radioValue* v = find_radio_value(c.label, c.wide);
        ASSERT_NE(v, nullptr) << c.label;
        EXPECT_EQ(v->command, c.command) << c.label << " " << c.wide;
        EXPECT_EQ(v->selector, c.selector) << c.label << " " << c.wide;
        EXPECT_EQ(find_radio_value(c.command, c.selector), v) << c.label;
    }
    EXPECT_EQ(find_radio_value("TX Deviation"), nullptr);
    EXPECT_EQ(find_radio_value(nullptr), nullptr);
    EXPECT_EQ(find_radio_value(kSetValue, 'Z'), nullptr);
}

TEST(RadioValues, TheVariantOfTheOtherBandwidthIsTheSameValue) {
    EXPECT_EQ(radio_value(valueId::maxWide, false).id, valueId::maxNarrow);
    EXPECT_EQ(radio_value(valueId::sqlNarrow, true).id, valueId::sqlWide);
    EXPECT_EQ(radio_value(valueId::micHigh, false).id, valueId::micHigh);
    EXPECT_EQ(radio_value(valueId::txPwrHigh, false).id, valueId::txPwrHigh);
}

// No two values (nor two channels of one) share a field of the data set or
// a bit of the adjusted flags, and each field is the one its label names.
TEST(RadioValues, EveryValueHasAFieldAndAFlagOfItsOwn) {
    allRadioData d;
    std::set<const int16_t*> fields;
    std::set<std::pair<int, int>> bits;
    for (const radioValue& v : radio_values()) {
        for (int ch = 0; ch < (v.perChannel ? 3 : 1); ++ch) {
            if (const int16_t* f = v.field(d, ch)) {
                EXPECT_TRUE(fields.insert(f).second) << v.name << " " << ch;
            }
            if (v.flagByte >= 0) {
                EXPECT_TRUE(bits.insert({v.flagByte, v.bit(ch)}).second) << v.name << " " << ch;
            }
        }
    }
    EXPECT_EQ(fields.size(), 3u * 18 + 15);
    EXPECT_EQ(radio_value(valueId::rxTune).field(d, 2), &d.rxTune[2]);
    EXPECT_EQ(radio_value(valueId::sqlNarrow).field(d, 2), &d.sqlNarrow);
    EXPECT_EQ(radio_value(valueId::setting4F3).field(d, 0), &d.setting4F[2]);
    EXPECT_EQ(radio_value(valueId::rxVolume).field(d, 0), nullptr);
}

TEST(RadioValues, AdjustedReadsTheValuesBitOfTheChannel) {
    allRadioData d;
    const radioValue& tune = radio_value(valueId::rxTune);
    *tune.flags(d) |= tune.bit(2);
    EXPECT_TRUE(tune.adjusted(d, 2));
    EXPECT_FALSE(tune.adjusted(d, 0));
    // A single value is adjusted on every channel or on none.
    const radioValue& sql = radio_value(valueId::sqlWide);
    *sql.flags(d) |= sql.bit(0);
    EXPECT_TRUE(sql.adjusted(d, 1));
    EXPECT_FALSE(radio_value(valueId::sqlNarrow).adjusted(d, 1));
    EXPECT_EQ(radio_value(valueId::rxVolume).flags(d), nullptr);
    EXPECT_FALSE(radio_value(valueId::rxVolume).adjusted(d, 1));
}

}  // namespace
