/*
 * Runs the power and receive screens from start to finish on scripted keys and compares the frames
 * sent to the radio, the data set and the adjusted flags afterwards. Opening a screen sends one
 * channel switch, a page key sends the new level of the highlighted row, and Esc leaves. The keys
 * have to be queued before the screen function is called, since it returns once they have led it
 * out.
 */
#include "screen_fixture.h"
#include "adjusted.h"

using namespace pc::key;
using namespace testing_talvo;

using PowerScreenTest = ScreenTest;

TEST_F(PowerScreenTest, TitleCarriesTheChannelsFrequencyAndRowsItsLevels) {
    allradiodata.channel = 1;
    allradiodata.chFreq[0] = 146.5;
    allradiodata.chFreq[1] = 87.25;
    allradiodata.txPwrHigh[0] = 200;
    allradiodata.txPwrMid[0] = 90;
    allradiodata.txPwrLow[0] = 5;
    pc.keep_frames = true;
    press({Esc});
    editAdvPower();
    const pc::Video& v = pc.frames[0];
    EXPECT_NE(v.text(5, 20, 24).find("TX Power 146.5"), std::string::npos);
    // Names are padded to 17 columns, so the level starts at column 39, left-aligned in a field of
    // three.
    EXPECT_EQ(v.text(6, 22, 20), "High Power       200");
    EXPECT_EQ(v.text(7, 22, 20), "Mid Power        90 ");
    EXPECT_EQ(v.text(8, 22, 20), "Low Power        5  ");
    EXPECT_EQ(v.text(24, 0, 80),
              "Press PTT & adjust High TX Power level               <Page Up/Down> or <RETURN> ");
    EXPECT_EQ(frames(), std::vector<std::string>{to_channel(1, 1)});

    allradiodata.channel = 2;
    pc.frames.clear();
    press({Esc});
    editAdvPower();
    // 87.25 is exact in binary, and the tie rounds to the even digit, 87.2. Padding to five
    // characters gives the second blank before it.
    EXPECT_NE(pc.frames[0].text(5, 20, 24).find("TX Power  87.2"), std::string::npos);
}

TEST_F(PowerScreenTest, MidPowerOnChannel3ChangesOnlyThatChannel) {
    allradiodata.channel = 3;
    allradiodata.wide = 0;
    for (int c = 0; c < 3; ++c) allradiodata.txPwrMid[c] = static_cast<int16_t>(50 + c);
    press({Down, PgUp, Esc});
    editAdvPower();
    // The starting levels differ per channel, so a step on the wrong one would show: channel 3
    // goes from 52 to 53, and the new level is the last byte sent.
    EXPECT_EQ(frames(), (std::vector<std::string>{to_channel(3, 0), frame({0xC4, 0, 3, 2, 53})}));
    EXPECT_EQ(allradiodata.txPwrMid[0], 50);
    EXPECT_EQ(allradiodata.txPwrMid[1], 51);
    EXPECT_EQ(allradiodata.txPwrMid[2], 53);
    EXPECT_EQ(adjusted_channels("Mid Power"), "3");
    EXPECT_EQ(adjusted_channels("High Power") + adjusted_channels("Low Power"), "");
    EXPECT_EQ(data_edited, 1);
    EXPECT_EQ(allradiodata.channel, 3);
    EXPECT_EQ(allradiodata.wide, 0);
}

TEST_F(PowerScreenTest, SpaceSendsNothing) {
    press({Space, Esc});
    editAdvPower();
    // The one frame is the channel switch of the opening.
    EXPECT_EQ(frames().size(), 1u);
    EXPECT_EQ(data_edited, 0);
}

using ReceiveScreenTest = ScreenTest;

TEST_F(ReceiveScreenTest, VolumeShows0TheFirstTimeAndAChangeMarksTheDataEdited) {
    allradiodata.rxTune[1] = 77;
    allradiodata.lineOutWide = 9;
    allradiodata.sqlWide = 120;
    pc.keep_frames = true;
    press({Down, PgUp, Esc});
    editReceive();
    const pc::Video& v = pc.frames[0];
    EXPECT_NE(v.text(5, 20, 24).find("Receive"), std::string::npos);
    EXPECT_EQ(v.text(6, 22, 20), "Tune             77 ");
    EXPECT_EQ(v.text(7, 22, 20), "Volume           0  ");
    EXPECT_EQ(v.text(8, 22, 20), "Line Out         9  ");
    EXPECT_EQ(v.text(9, 22, 20), "Squelch          120");
    EXPECT_EQ(v.text(24, 0, 73), "Adjust Receive Sensitivity                     <Page Up/Down> or <RETURN>");
    EXPECT_EQ(frames(), (std::vector<std::string>{to_channel(2, 1), value('A', 1)}));
    EXPECT_EQ(data_edited, 1);
    EXPECT_EQ(rxVolume, 1);
    // A volume step sets data_edited but leaves the valid bytes alone; the level is kept in
    // rxVolume, outside allradiodata.
    for (uint8_t b : allradiodata.valid) EXPECT_EQ(b, 0);

    // The volume stays for the next opening.
    pc.frames.clear();
    press({Esc});
    editReceive();
    EXPECT_EQ(pc.frames[0].text(7, 22, 20), "Volume           1  ");
}

TEST_F(ReceiveScreenTest, NarrowBandwidthEditsTheNarrowLineOutAndSquelch) {
    allradiodata.wide = 0;
    allradiodata.lineOutNarrow = 14;
    allradiodata.lineOutWide = 3;
    allradiodata.sqlNarrow = 10;
    // Up from the top row wraps to Squelch, and the second Up reaches Line Out. There 14 goes to
    // 15, then Down returns to Squelch, where 10 goes to 9.
    press({Up, Up, PgUp, Down, PgDn, Esc});
    editReceive();
    EXPECT_EQ(frames(), (std::vector<std::string>{to_channel(2, 0), value('l', 15), value('s', 9)}));
    EXPECT_EQ(allradiodata.lineOutNarrow, 15);
    EXPECT_EQ(allradiodata.lineOutWide, 3);
    EXPECT_EQ(allradiodata.sqlNarrow, 9);
    EXPECT_TRUE(adjusted("Line Out", kNarrow));
    EXPECT_FALSE(adjusted("Line Out", kWide));
    EXPECT_TRUE(adjusted("Squelch", kNarrow));
    EXPECT_FALSE(adjusted("Squelch", kWide));
}

TEST_F(ReceiveScreenTest, WideBandwidthEditsTheWideLineOutAndSquelch) {
    allradiodata.lineOutWide = 14;
    press({Up, Up, PgUp, Down, PgUp, Esc});
    editReceive();
    // The bandwidth picks both the array and the case of the selector letter: L and S here, l and
    // s for narrow. Squelch starts at 0, hence the 1.
    EXPECT_EQ(frames(), (std::vector<std::string>{to_channel(2, 1), value('L', 15), value('S', 1)}));
    EXPECT_TRUE(adjusted("Line Out", kWide));
    EXPECT_FALSE(adjusted("Line Out", kNarrow));
    EXPECT_TRUE(adjusted("Squelch", kWide));
    EXPECT_FALSE(adjusted("Squelch", kNarrow));
}

TEST_F(ReceiveScreenTest, TuneOnChannel1MarksBit0) {
    allradiodata.channel = 1;
    allradiodata.rxTune[0] = 1;
    press({PgDn, Down, PgUp, Esc});
    editReceive();
    // Level 0 is a value like the others: stepping from 1 down to 0 is sent and flagged as
    // adjusted.
    EXPECT_EQ(frames(), (std::vector<std::string>{to_channel(1, 1), value('Q', 0), value('A', 1)}));
    EXPECT_EQ(allradiodata.rxTune[0], 0);
    EXPECT_EQ(adjusted_channels("Tune"), "1");
}
