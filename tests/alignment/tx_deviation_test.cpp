/*
 * Checks which frames the TX deviation screen sends, and in what order, as the user moves between
 * rows that need different signalling. A step first switches off or changes the mode left by the
 * previous row, then loads the tone, key code, frequency or rate if the radio does not hold it
 * yet, and sends the level last. Leaving the screen adds two resets. Tests queue keys, call run()
 * and compare the frames left between the opening and those resets; forget() has to come between
 * two runs in one test.
 */
#include <cstring>

#include "screen_fixture.h"
#include "adjusted.h"

using namespace pc::key;
using namespace testing_talvo;

namespace {
// kModeReset is sent when a CTCSS step is followed by a row that needs the encoder off. kToneReset
// ends DTMF signalling and also comes ahead of an FSK rate. Leaving sends both, in this order.
const std::string kModeReset = ScreenTest::frame({0xB4, 0, 4, 0x82, 0x04, 0xFF});
const std::string kToneReset = ScreenTest::frame({0xB4, 0, 3, 0x84, 0x03});
const std::string kDtmfMode = ScreenTest::frame({0xB4, 0, 3, 0x84, 0x00});
const std::string kFiveToneMode = ScreenTest::frame({0xB4, 0, 3, 0x84, 0x02});
std::string code(int a, int b, int c) { return ScreenTest::frame({0xB4, 0, 5, 0x85, a, b, c}); }
std::string fskFrame(int k) { return ScreenTest::frame({0xB4, 0, 3, 0x83, k}); }
}  // namespace

class TxDeviationTest : public ScreenTest {
protected:
    // Runs the screen; the frames in between its opening and its two resets.
    std::vector<std::string> run() {
        editAdvTxDev();
        auto f = frames();
        // ASSERT cannot be used in a function that returns a value, so the size is checked without
        // stopping and the early return keeps the indexing below in range.
        EXPECT_GE(f.size(), 3u);
        if (f.size() < 3) return f;
        EXPECT_EQ(f.front(), to_channel(allradiodata.channel, allradiodata.wide));
        EXPECT_EQ(f[f.size() - 2], kModeReset);
        EXPECT_EQ(f.back(), kToneReset);
        return std::vector<std::string>(f.begin() + 1, f.end() - 2);
    }
    // Queues keys without running anything; the moves count from the row where the keys before
    // them leave the highlight.
    void down(int n) {
        for (int i = 0; i < n; ++i) press({Down});
    }
};

TEST_F(TxDeviationTest, LeavingRightAfterOpeningStillSwitchesToneAndSignallingOff) {
    press({Esc});
    EXPECT_TRUE(run().empty());
    // Drops the first run's frames; otherwise run() would find them in front of the second
    // opening.
    forget();
    press({F1});
    EXPECT_TRUE(run().empty());
}

TEST_F(TxDeviationTest, RowsShowTheirChoicesWithTheLevelAtColumn55) {
    allradiodata.channel = 1;
    allradiodata.chFreq[0] = 450.0;
    allradiodata.maxWide[0] = 130;
    allradiodata.ctcssIdx = 18;
    allradiodata.ctcssWide[0] = 31;
    allradiodata.dcsIdx = 103;
    allradiodata.dcsWide[0] = 4;
    allradiodata.dtmfIdx = 15;
    allradiodata.dtmfWide[0] = 12;
    allradiodata.toneWide[0] = 7;
    allradiodata.fskIdx = 1;
    allradiodata.fskWide[0] = 9;
    allradiodata.micHigh[0] = 200;
    allradiodata.micLow[0] = 20;
    pc.keep_frames = true;
    press({Esc});
    run();
    const pc::Video& v = pc.frames[0];
    EXPECT_NE(v.text(5, 20, 40).find("TX DEvaition 450.0"), std::string::npos);
    const char* rows[] = {
        "Max. Deviation   130",
        "CTCSS Deviation  123.0Hz   Level 31",
        "DCS Deviation    754       Level 4 ",
        "DTMF Deviation   #         Level 12",
        "5TOne Deviation  1000.0Hz  Level 7 ",
        "FSK Deviation    1200      Level 9 ",
        "MIC Sens. High   200",
        "MIC Sens. Low    20 ",
    };
    for (int r = 0; r < 8; ++r) EXPECT_EQ(v.text(6 + r, 22, static_cast<int>(std::strlen(rows[r]))), rows[r]);
    // The choice starts at column 39 in a field of ten, so the word Level falls at column 49 and
    // its number six columns on, at 55.
    EXPECT_EQ(v.text(7, 49, 8), "Level 31");  // the level number at column 55
    EXPECT_EQ(v.text(24, 0, 73), "Inject 1KHz 50mV, press PTT & adjust 5KHz dev. <Page Up/Down> or <RETURN>");
}

// The first two code bytes read as one number: 0x2B2 is 690 for 1000 Hz, so N is 691, and 0x0E5 is
// 229 for 3000 Hz, so N is 230. A higher frequency gives a smaller N. The typed 300 and 3500 are
// refused, so the frame for the old 1000 Hz goes out instead.
TEST_F(TxDeviationTest, TheFiveToneFrequencyFrameCarriesNMinus1InTenBits) {
    struct Case {
        const char* typed;
        double freq;
        std::string frame;
    } cases[] = {
        {nullptr, 1000.0, code(0x02, 0xB2, 0x00)},
        {"337.5", 337.5, code(0x03, 0xFF, 0x00)},
        {"3000.0", 3000.0, code(0x00, 0xE5, 0x00)},
        {"300", 1000.0, code(0x02, 0xB2, 0x00)},
        {"3500", 1000.0, code(0x02, 0xB2, 0x00)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "Page Up");
        allradiodata.toneFreq = 1000.0;
        allradiodata.toneWide[1] = 3;
        down(4);
        if (c.typed) {
            press({Enter, CtrlEnd});
            type(c.typed);
            press({Enter, Enter});  // the frequency, then the level as it is
        } else {
            press({PgUp});
        }
        press({Esc});
        auto f = run();
        // Accepting the level unchanged still sends it, so a typed case ends with 3 and Page Up
        // with 4.
        EXPECT_EQ(f, (std::vector<std::string>{kFiveToneMode, c.frame, value('W', c.typed ? 3 : 4)}));
        EXPECT_EQ(allradiodata.toneFreq, c.freq);
        forget();
    }
}

TEST_F(TxDeviationTest, ARejectedFrequencyIsPrintedAgainOverTheRow) {
    pc.keep_frames = true;
    down(4);
    press({Enter, CtrlEnd});
    type("300");
    press({Enter, Esc, Esc});
    run();
    // When the level editor took its key: the old frequency back at column 39.
    const pc::Video& v = pc.frames[pc.frames.size() - 2];
    // The last frame belongs to the Esc that leaves the screen, the one before it to the Esc read
    // by the level editor.
    EXPECT_EQ(v.text(10, 39, 6), "1000.0");
    EXPECT_EQ(v.at(10, 39).attr, menu1_atr[4]);
    EXPECT_EQ(v.cursor_col, 55);
}

TEST_F(TxDeviationTest, DtmfKeysSendTheirCodeBytes) {
    struct Case {
        const char* key;
        std::vector<uint16_t> pick;
        int16_t idx;
        std::string frame;
    } cases[] = {{"5", {Down, Down, Down, Down, Down, Enter}, 5, code(0x13, 0x80, 0x04)},
                 {"#", {Up, Enter}, 15, code(0x0A, 0xDD, 0xD2)}};
    // From index 0, five Downs reach 5, while one Up wraps to 15. The last Enter accepts level 6,
    // which goes out as it is, without the table the CTCSS and DCS levels pass through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        allradiodata.dtmfIdx = 0;
        allradiodata.dtmfWide[1] = 6;
        down(3);
        press({Enter});
        for (uint16_t k : c.pick) press({k});
        press({Enter, Esc});
        EXPECT_EQ(run(), (std::vector<std::string>{kDtmfMode, c.frame, value('D', 6)}));
        EXPECT_EQ(allradiodata.dtmfIdx, c.idx);
        forget();
    }
}

// The code sent is not the list index: Off, 1200 and 2400 go out as 2, 0 and 1. Without the
// mapping the radio would get another rate than the one shown.
TEST_F(TxDeviationTest, FskRatesSendTheirCode) {
    struct Case {
        int16_t idx;
        int k;
    } cases[] = {{0, 2}, {1, 0}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idx);
        allradiodata.fskIdx = 0;
        down(5);
        press({Enter});
        for (int i = 0; i < c.idx; ++i) press({Down});
        press({Enter, Enter, Esc});
        pc.keep_frames = true;
        pc.frames.clear();
        auto f = run();
        EXPECT_EQ(f, (std::vector<std::string>{kToneReset, fskFrame(c.k), value('F', 0)}));
        EXPECT_EQ(allradiodata.fskIdx, c.idx);
        // The rate chosen shows over the row while the level is typed.
        EXPECT_EQ(pc.frames[pc.frames.size() - 2].text(11, 39, 4), fsk_str[c.idx]);
        forget();
    }
}

TEST_F(TxDeviationTest, FromCtcssToDtmfPageUpSwitchesTheEncoderOffThenLoadsTheKey) {
    allradiodata.ctcssIdx = 5;
    allradiodata.ctcssWide[1] = 10;
    allradiodata.dtmfWide[1] = 2;
    down(1);
    press({PgUp});
    down(2);
    press({PgUp, Esc});
    // The level is stepped from 10 to 11 first and then looked up, so ToneDevData[11] is sent. The
    // encoder has to be off before the DTMF mode is set, hence kModeReset ahead of kDtmfMode.
    EXPECT_EQ(run(), (std::vector<std::string>{
                         frame({0xB4, 0, 4, 0x82, 0x01, 5}), value('T', ToneDevData[11]),
                         kModeReset, kDtmfMode, code(0x12, 0xDD, 0x04), value('D', 3),
                     }));
    EXPECT_EQ(adjusted_channels("CTCSS Deviation", kWide), "2");
    EXPECT_EQ(adjusted_channels("DTMF Deviation", kWide), "2");
}

TEST_F(TxDeviationTest, FromDtmfToFskPageUpResetsSignallingThenSendsTheRate) {
    down(3);
    press({PgUp, PgUp});
    down(2);
    press({PgUp, PgUp, Esc});
    // The second Page Up on a row sends just the level, since mode and code are already in place.
    // fskFrame(2) is the code for index 0, Off.
    EXPECT_EQ(run(), (std::vector<std::string>{
                         kDtmfMode, code(0x12, 0xDD, 0x04), value('D', 1), value('D', 2),
                         kToneReset, fskFrame(2), value('F', 1), value('F', 2),
                     }));
}

TEST_F(TxDeviationTest, TheKeyCodeIsResentOnlyWhenTheOtherKindWasLoadedLast) {
    down(3);
    press({PgUp});  // DTMF: mode, key code, level
    down(1);
    press({PgUp});  // five-tone: mode, frequency, level
    press({Up, PgUp});  // DTMF again: mode, key code again
    press({Down, PgUp, PgUp});  // five-tone again: mode, frequency once
    press({Esc});
    // DTMF keys and five-tone frequencies travel in the same kind of frame, so coming back to a
    // row loads its code again. The levels carry on where they stood: DTMF goes 1 then 2,
    // five-tone 1, 2 and 3.
    EXPECT_EQ(run(), (std::vector<std::string>{
                         kDtmfMode, code(0x12, 0xDD, 0x04), value('D', 1),
                         kFiveToneMode, code(0x02, 0xB2, 0x00), value('W', 1),
                         kDtmfMode, code(0x12, 0xDD, 0x04), value('D', 2),
                         kFiveToneMode, code(0x02, 0xB2, 0x00), value('W', 2), value('W', 3),
                     }));
}

TEST_F(TxDeviationTest, CtcssReturnPicksTheToneSwitchesItOnAndEditsTheLevel) {
    allradiodata.ctcssIdx = 0;
    allradiodata.ctcssWide[1] = 8;
    pc.keep_frames = true;
    down(1);
    press({Enter, Down, Down, Enter});  // tone 3, 71.9 Hz
    type("12");
    press({Enter, Esc});
    auto f = run();
    EXPECT_EQ(f, (std::vector<std::string>{frame({0xB4, 0, 4, 0x82, 0x01, 2}), value('T', ToneDevData[12])}));
    EXPECT_EQ(allradiodata.ctcssIdx, 2);
    EXPECT_EQ(allradiodata.ctcssWide[1], 12);
    // While the level was typed the tone chosen stood at column 39, the level at 55.
    const pc::Video& typing = pc.frames[pc.frames.size() - 4];  // as the 1 was typed
    EXPECT_EQ(typing.text(7, 39, 5), " 71.9");
    EXPECT_EQ(typing.text(7, 55, 2), "8 ");
    EXPECT_EQ(typing.cursor_col, 55);
}

TEST_F(TxDeviationTest, DcsEscInThePickKeepsTheCodeAndStillSwitchesItOn) {
    allradiodata.dcsIdx = 90;
    down(2);
    press({Enter, Esc, Enter, Esc});
    // The first Esc closes just the pick list. The level editor follows all the same, and its
    // Enter sends code 90 and level 0.
    EXPECT_EQ(run(), (std::vector<std::string>{frame({0xB4, 0, 4, 0x82, 0x03, 90}), value('C', ToneDevData[0])}));
    EXPECT_EQ(allradiodata.dcsIdx, 90);
}

TEST_F(TxDeviationTest, NarrowEditsTheNarrowArraysAndMicRowsKeepTheirSelectors) {
    allradiodata.wide = 0;
    allradiodata.channel = 3;
    allradiodata.maxNarrow[2] = 100;
    allradiodata.maxWide[2] = 150;
    allradiodata.micHigh[2] = 9;
    allradiodata.micLow[2] = 9;
    press({PgUp});
    down(6);
    press({PgUp, Down, PgDn, Esc});
    // Max. Deviation goes through MaxDevData, here entry 101, but the MIC levels are sent as they
    // are. No reset comes in between, because no tone or signalling was switched on.
    EXPECT_EQ(run(), (std::vector<std::string>{value('m', MaxDevData[101]), value('G', 10), value('H', 8)}));
    EXPECT_EQ(allradiodata.maxNarrow[2], 101);
    EXPECT_EQ(allradiodata.maxWide[2], 150);
    EXPECT_EQ(adjusted_channels("Max. Deviation", kNarrow), "3");
    EXPECT_EQ(adjusted_channels("Max. Deviation", kWide), "");
    EXPECT_EQ(adjusted_channels("MIC Sens. High"), "3");
    EXPECT_EQ(adjusted_channels("MIC Sens. Low"), "3");

    forget();
    allradiodata.wide = 1;
    down(6);
    press({PgUp, Esc});
    // The MIC level has one array for both bandwidths: the 10 reached in narrow becomes 11 in
    // wide, under the same selector G.
    EXPECT_EQ(run(), std::vector<std::string>{value('G', 11)});
}

TEST_F(TxDeviationTest, MaxDeviationAndMicRowsSwitchToneAndSignallingOff) {
    down(1);
    press({PgUp});
    press({Up, PgUp});
    down(3);
    press({PgUp});
    down(3);
    press({PgUp, Esc});
    // Only what is on gets switched off. CTCSS leads to kModeReset before the Max. Deviation
    // level; the DTMF step then needs no second one, and the MIC row ends DTMF with kToneReset.
    EXPECT_EQ(run(), (std::vector<std::string>{
                         frame({0xB4, 0, 4, 0x82, 0x01, 0}), value('T', ToneDevData[1]),
                         kModeReset, value('M', MaxDevData[1]),
                         kDtmfMode, code(0x12, 0xDD, 0x04), value('D', 1),
                         kToneReset, value('G', 1),
                     }));
    EXPECT_EQ(data_edited, 1);
}

// What the screen remembers of the radio follows only the commands that went
// out: a signalling mode given up with the step is sent at the next step.
TEST_F(TxDeviationTest, AStepGivenUpSendsNothingMoreButLeavingStillResetsTheRadio) {
    engine.faults.mute_after = 3;  // the channel switch and the CTCSS step, then the radio is dead
    allradiodata.ctcssIdx = 5;
    allradiodata.ctcssWide[1] = 10;
    down(1);
    press({PgUp});
    down(2);
    press({PgUp, Esc});  // DTMF: the tone encoder off is not answered; nothing more
    press({PgUp, Esc});  // again: now the DTMF mode, given up in its turn
    press({Esc, Esc, Esc});  // leave; the two resets are not answered either
    // The second attempt starts with kDtmfMode, not kModeReset: the encoder reset had gone out,
    // even though it was not answered, and so is not repeated.
    EXPECT_EQ(run(), (std::vector<std::string>{frame({0xB4, 0, 4, 0x82, 0x01, 5}), value('T', ToneDevData[11]),
                                                kModeReset, kDtmfMode}));
    // An empty script shows that the waits took exactly the Esc keys meant for them.
    EXPECT_EQ(pc.script_left(), 0u);
    // The CTCSS level was taken, the DTMF level never went.
    EXPECT_EQ(allradiodata.ctcssWide[1], 11);
    EXPECT_EQ(adjusted_channels("CTCSS Deviation", kWide), "2");
    EXPECT_EQ(allradiodata.dtmfWide[1], 0);
    EXPECT_EQ(adjusted_channels("DTMF Deviation", kWide), "");
}
