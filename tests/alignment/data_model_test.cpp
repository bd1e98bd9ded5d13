/*
 * Pins down the default contents and field layout of allRadioData, what its init() changes, and
 * the rules behind the constant lookup tables. The default and layout tests build their own local
 * objects, while InitTest seeds the globals curr_band and allradiodata before calling init(). The
 * table tests need no fixture because they only read tables. Where a table follows a formula, the
 * test recomputes each entry and then checks literal values at the edges, so a slip in the formula
 * itself would also show.
 */
#include <cstring>
#include <set>
#include <string>

#include "state/allRadioData.h"
#include "state/globals.h"
#include "fixture.h"
#include "link/tuneDataFormat.h"

using DataModelTest = TalvoTest;

TEST_F(DataModelTest, AFreshDataSetIsOnChannel2WideWithTheFirstTonesAndA1000HzTestTone) {
    allRadioData d;
    EXPECT_EQ(d.channel, 2);
    // Channels count from 1 but the table from 0, so channel 2 reads channel_names[1].
    EXPECT_STREQ(channel_names[d.channel - 1], "Mid ");
    EXPECT_EQ(d.wide, 1);
    EXPECT_STREQ(ctcss_tab[d.ctcssIdx], " 67.0");
    EXPECT_STREQ(dcs_tab[d.dcsIdx], "023");
    EXPECT_STREQ(dtmf_str[d.dtmfIdx], "0");
    EXPECT_STREQ(fsk_str[d.fskIdx], "Off ");
    EXPECT_EQ(d.toneFreq, 1000.0);
    EXPECT_EQ(d.cursor, 0);
}

TEST_F(DataModelTest, EveryOtherFieldStartsAtZero) {
    // Declared without an initializer, so the zeros have to come from the type itself; a plain
    // local would hold indeterminate values.
    allRadioData d;
    for (double f : d.chFreq) EXPECT_EQ(f, 0.0);
    for (uint8_t v : d.valid) EXPECT_EQ(v, 0);
    // The arrays decay to pointers and lose their length, hence the written-out bound of 3. A new
    // per-channel field is covered only once it is added to this list.
    for (const int16_t* a : {d.txPwrHigh, d.txPwrMid, d.txPwrLow, d.micHigh, d.micLow, d.maxWide, d.maxNarrow,
                             d.ctcssWide, d.ctcssNarrow, d.dcsWide, d.dcsNarrow, d.dtmfWide, d.dtmfNarrow,
                             d.toneWide, d.toneNarrow, d.fskWide, d.fskNarrow, d.rxTune, d.setting4F})
        for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], 0);
    for (int16_t v : {d.setting20, d.lineOutNarrow, d.lineOutWide, d.sqlNarrow, d.sqlWide, d.setting5F,
                      d.setting5E, d.setting50, d.setting75, d.setting55, d.setting4B, d.setting58, d.setting59})
        EXPECT_EQ(v, 0);
}

TEST_F(DataModelTest, TheLiveTuningRecordStartsAllZero) {
    RadioLink link;
    const tuneDataFormat& t = link.tuneData;
    // The OR is zero only if all six fields are zero.
    EXPECT_EQ(t.command | t.selector | t.aux | t.count | t.value | t.mode, 0);
}

TEST_F(DataModelTest, FieldsAreInTheirOrder) {
    // The screens and the file reader walk some groups by address.
    allRadioData d;
    // Gives a member's byte offset from the start of d.
    auto at = [&d](const void* p) { return static_cast<const char*>(p) - reinterpret_cast<const char*>(&d); };
    const void* order[] = {&d.channel,   &d.wide,        &d.chFreq,     &d.setting20,  &d.txPwrHigh,
                           &d.txPwrMid,  &d.txPwrLow,    &d.valid,      &d.micHigh,    &d.micLow,
                           &d.maxWide,   &d.maxNarrow,   &d.ctcssWide,  &d.ctcssNarrow, &d.dcsWide,
                           &d.dcsNarrow, &d.dtmfWide,    &d.dtmfNarrow, &d.toneWide,   &d.toneNarrow,
                           &d.fskWide,   &d.fskNarrow,   &d.rxTune,     &d.lineOutNarrow, &d.lineOutWide,
                           &d.sqlNarrow, &d.sqlWide,     &d.setting5F,  &d.setting5E,  &d.setting50,
                           &d.setting4F, &d.setting75,   &d.setting55,  &d.setting4B,  &d.setting58,
                           &d.setting59, &d.ctcssIdx,    &d.dcsIdx,     &d.toneFreq,   &d.dtmfIdx,
                           &d.fskIdx,    &d.cursor};
    // Compares neighbours only, so swapped fields fail, but a field inserted between two listed
    // ones passes unnoticed.
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(at(order[i - 1]), at(order[i])) << "field " << i;
    EXPECT_EQ(sizeof d.valid, 23u);
}

struct InitCase {
    int16_t band;
    int16_t wide_before;
    int16_t wide_after;
};

class InitTest : public TalvoTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitTest, ClearsEveryAdjustedFlagAndKeepsLowVhfWide) {
    const InitCase& c = GetParam();
    curr_band = c.band;
    allradiodata.wide = c.wide_before;
    // Flags start non-zero so that the zeros below can only come from init().
    std::memset(allradiodata.valid, 0xFF, sizeof allradiodata.valid);
    allradiodata.txPwrHigh[1] = 77;
    allradiodata.init();
    for (uint8_t v : allradiodata.valid) EXPECT_EQ(v, 0);
    EXPECT_EQ(allradiodata.wide, c.wide_after);
    EXPECT_EQ(allradiodata.txPwrHigh[1], 77);  // values stay
}

// Bands 0 and 1 turn wide from 0 to 1, and bands 2 and 6 leave it at 0. Band 4 starts at 1 and
// keeps it, so init() does not force narrow there.
INSTANTIATE_TEST_SUITE_P(Bands, InitTest,
                         ::testing::Values(InitCase{0, 0, 1}, InitCase{1, 0, 1}, InitCase{2, 0, 0},
                                           InitCase{6, 0, 0}, InitCase{4, 1, 1}));

TEST(Tables, MaxDeviationFollowsItsRuleWithoutAGapAtTheTop) {
    for (int i = 0; i < 181; ++i) {
        // Each run of 11 entries starts 16 higher: index 128 is row 11, remainder 7, so 176 + 7 =
        // 183. From 165 on, values rise by one, filling 240 to 255.
        int want = i < 165 ? (i / 11) * 16 + i % 11 : 240 + (i - 165);
        EXPECT_EQ(MaxDevData[i], want) << "index " << i;
    }
    EXPECT_EQ(MaxDevData[128], 183);
    EXPECT_EQ(MaxDevData[164], 234);
    EXPECT_EQ(MaxDevData[165], 240);
    EXPECT_EQ(MaxDevData[180], 255);
    EXPECT_EQ(std::size(MaxDevData), 181u);
}

TEST(Tables, ToneDeviationInterleavesFineStepsThenCoarseOnes) {
    for (int i = 0; i < 46; ++i) {
        // Even indexes give 0 to 15 and odd ones 16 to 31, so the table begins 0, 16, 1, 17 and is
        // not sorted. From index 32 it climbs by 16, reaching 47 + 16 * 13 = 255.
        int want = i < 32 ? i / 2 + (i % 2 ? 16 : 0) : 47 + 16 * (i - 32);
        EXPECT_EQ(ToneDevData[i], want) << "index " << i;
    }
    EXPECT_EQ(ToneDevData[31], 31);
    EXPECT_EQ(ToneDevData[32], 47);
    EXPECT_EQ(ToneDevData[45], 255);
}

TEST(Tables, CtcssTonesAreFiveCharactersAndAscend) {
    EXPECT_STREQ(ctcss_tab[0], " 67.0");
    EXPECT_STREQ(ctcss_tab[12], "100.0");
    EXPECT_STREQ(ctcss_tab[31], "192.8");
    EXPECT_STREQ(ctcss_tab[32], "203.5");
    EXPECT_STREQ(ctcss_tab[38], "250.3");
    for (int i = 0; i < 39; ++i) {
        EXPECT_EQ(std::strlen(ctcss_tab[i]), 5u);
        if (i) {
            // stod skips the leading space that pads tones below 100.
            EXPECT_LT(std::stod(ctcss_tab[i - 1]), std::stod(ctcss_tab[i]));
        }
    }
}

TEST(Tables, DcsCodesAreThreeOctalDigitsAscending) {
    EXPECT_STREQ(dcs_tab[0], "023");
    EXPECT_STREQ(dcs_tab[33], "205");
    EXPECT_STREQ(dcs_tab[64], "411");
    EXPECT_STREQ(dcs_tab[103], "754");
    for (int i = 0; i < 104; ++i) {
        // ASSERT ends the test here, before the digit loop could index past a shorter string.
        ASSERT_EQ(std::strlen(dcs_tab[i]), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(dcs_tab[i][k] >= '0' && dcs_tab[i][k] <= '7') << dcs_tab[i];
        if (i) {
            // With equal lengths and digits only, text order matches numeric order.
            EXPECT_LT(std::strcmp(dcs_tab[i - 1], dcs_tab[i]), 0);
        }
    }
}

TEST(Tables, DtmfKeysCarryTheirToneGeneratorCodes) {
    const char* keys = "0123456789ABCD*#";
    const uint32_t codes[16] = {0x12DD04, 0x13DE3A, 0x13DE04, 0x0BDED2, 0x13803A, 0x138004, 0x0B80D2, 0x132A3A,
                                0x132A04, 0x0B2AD2, 0x0BDEA6, 0x0B80A6, 0x0B2AA6, 0x0ADDA6, 0x12DD3A, 0x0ADDD2};
    for (int i = 0; i < 16; ++i) {
        // A key's position is its table index: digits sit at their own value, A at 10 and # at 15.
        EXPECT_EQ(std::string(dtmf_str[i]), std::string(1, keys[i]));
        EXPECT_EQ(DTMF_Freq[i], codes[i]) << dtmf_str[i];
        EXPECT_LT(DTMF_Freq[i], 1u << 24);
    }
}

TEST(Tables, FskRatesAndChannelNames) {
    // The trailing space pads the entry to the four characters of the rates.
    EXPECT_STREQ(fsk_str[0], "Off ");
    EXPECT_STREQ(fsk_str[1], "1200");
    EXPECT_STREQ(fsk_str[2], "2400");
    EXPECT_STREQ(channel_names[0], "High");
    EXPECT_STREQ(channel_names[1], "Mid ");
    EXPECT_STREQ(channel_names[2], "Low ");
}
