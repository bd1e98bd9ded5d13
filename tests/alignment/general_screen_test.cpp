/*
 * Drives editGeneral() and editGenTone() with scripted keys, then compares the frames the radio
 * received, the values in allradiodata, the adjusted marks and the kept screen images with what is
 * expected. The keys are queued before the screen function is called, because it returns only when
 * one of them closes it. A level changed on channel 2 is carried to channels 1 and 3 by the
 * differences between the entries of the matching Def array, so tests that check the carrying set
 * that array first. Opening a screen sends a channel switch of its own, which is why the expected
 * frame lists begin with one.
 */
#include "screen_fixture.h"
#include "adjusted.h"
#include "shell/linkNotices.h"

using namespace pc::key;
using namespace testing_talvo;

using GeneralScreenTest = ScreenTest;

TEST_F(GeneralScreenTest, TheListShowsLabelsValuesAndTheHighlightedRowsInstruction) {
    allradiodata.txPwrHigh[1] = 120;
    allradiodata.maxWide[1] = 95;
    allradiodata.sqlWide = 7;
    allradiodata.sqlNarrow = 255;
    pc.keep_frames = true;
    press({Down, Esc});
    editGeneral();
    // A frame is kept for each key read, showing the screen as it stood at that moment: this one
    // belongs to Down, the next to Esc.
    const pc::Video& first = pc.frames[0];
    EXPECT_EQ(first.text(5, 20, 24).find("General Alignment"), 3u);
    EXPECT_EQ(first.text(6, 22, 20), "TX Power         120");
    EXPECT_EQ(first.text(7, 22, 20), "Max. Deviation   95 ");
    EXPECT_EQ(first.text(8, 22, 20), "SQ Wide          7  ");
    EXPECT_EQ(first.text(9, 22, 20), "SQ Narrow        255");
    EXPECT_EQ(first.text(24, 0, 73), "Press PTT & adjust L:70/V:50/U:40 Watts        <Page Up/Down> or <RETURN>");
    EXPECT_EQ(first.at(6, 22).attr, menu1_atr[2]);
    EXPECT_EQ(first.at(7, 22).attr, menu1_atr[4]);  // the hot letter M
    EXPECT_EQ(first.at(8, 25).attr, menu1_atr[4]);  // W at position 3
    const pc::Video& second = pc.frames[1];
    EXPECT_EQ(second.text(24, 0, 80),
              "Inject 1KHz 50mV, press PTT & adjust 5KHz dev. <Page Up/Down> or <RETURN>       ");
    // Closed: the screen underneath is back.
    EXPECT_EQ(row_text(6, 20, 24), std::string(24, ' '));
}

TEST_F(GeneralScreenTest, TxPowerCarriesChannel2ToChannels1And3ClampedAtTheTop) {
    struct Case {
        const char* typed;
        int16_t ch1, ch2, ch3;
    } cases[] = {{"110", 130, 110, 90}, {"250", 255, 250, 230}, {"005", 25, 5, 0}};
    // Channels 1 and 3 sit 20 above and below channel 2 in the Def values. Typing 250 would give
    // 270 on channel 1, held at 255; typing 005 would give -15 on channel 3, held at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        txPwrHighDef[0] = 120;
        txPwrHighDef[1] = 100;
        txPwrHighDef[2] = 80;
        press({Enter});
        type(c.typed);
        press({Enter, Esc});
        editGeneral();
        EXPECT_EQ(allradiodata.txPwrHigh[0], c.ch1);
        EXPECT_EQ(allradiodata.txPwrHigh[1], c.ch2);
        EXPECT_EQ(allradiodata.txPwrHigh[2], c.ch3);
        EXPECT_EQ(adjusted_channels("TX Power"), "123");
        EXPECT_EQ(data_edited, 1);
    }
}

TEST_F(GeneralScreenTest, PgUpOnTxPowerCarriesChannel2ToChannels1And3) {
    txPwrHighDef[0] = 120;
    txPwrHighDef[1] = 100;
    txPwrHighDef[2] = 80;
    allradiodata.txPwrHigh[1] = 100;
    press({PgUp, Esc});
    editGeneral();
    // Channel 2 comes last so that the radio is left on the channel the screen works with. One
    // step up from 100 gives 121, 81 and 101.
    EXPECT_EQ(frames(), (std::vector<std::string>{
                            to_channel(2, 1),
                            to_channel(1, 1), frame({0xC4, 0, 3, 1, 121}),
                            to_channel(3, 1), frame({0xC4, 0, 3, 1, 81}),
                            to_channel(2, 1), frame({0xC4, 0, 3, 1, 101}),
                        }));
    EXPECT_EQ(allradiodata.channel, 2);
    EXPECT_EQ(engine.state.channel, 2);
}

TEST_F(GeneralScreenTest, MaxDeviationSendsWideAndNarrowPerChannelThroughTheTable) {
    // The stored numbers are indexes into MaxDevData, not the bytes sent, so the differences and
    // the narrow distance of 22 are worked out on indexes and looked up only for the frame.
    maxWideDef[0] = 30;
    maxWideDef[1] = 20;
    maxWideDef[2] = 170;
    allradiodata.maxWide[1] = 20;
    press({Down, PgUp, Esc});
    editGeneral();
    // Channel 2 at 21: channel 1 at 31, channel 3 at 171; narrow 22 below, at least 0.
    EXPECT_EQ(frames(), (std::vector<std::string>{
                            to_channel(2, 1),
                            to_channel(1, 1), value('M', MaxDevData[31]), value('m', MaxDevData[9]),
                            to_channel(3, 1), value('M', MaxDevData[171]), value('m', MaxDevData[149]),
                            to_channel(2, 1), value('M', MaxDevData[21]), value('m', MaxDevData[0]),
                        }));
    EXPECT_EQ(allradiodata.maxNarrow[1], 0);
    EXPECT_EQ(allradiodata.maxNarrow[2], 149);
    EXPECT_EQ(adjusted_channels("Max. Deviation", kWide), "123");
    EXPECT_EQ(adjusted_channels("Max. Deviation", kNarrow), "123");
}

TEST_F(GeneralScreenTest, MaxDeviationClampsTheOtherChannelsAt180) {
    // Channel 1 lies 10 above channel 2 here: at 180 it would reach 190, past the last table
    // index, and is held at 180. Narrow follows at 180 - 22 = 158.
    maxWideDef[0] = 10;
    maxWideDef[1] = 0;
    maxWideDef[2] = 0;
    allradiodata.maxWide[1] = 179;
    press({Down, PgUp, Esc});
    editGeneral();
    EXPECT_EQ(allradiodata.maxWide[1], 180);
    EXPECT_EQ(allradiodata.maxWide[0], 180);
    EXPECT_EQ(allradiodata.maxNarrow[1], 158);
}

TEST_F(GeneralScreenTest, SqNarrowSwitchesTheRadioToNarrowAndSqWideBack) {
    allradiodata.sqlNarrow = 40;
    allradiodata.sqlWide = 50;
    // Up from the first row wraps to the last, SQ Narrow; the second Up reaches SQ Wide above it.
    press({Up, PgUp, Up, PgDn, Esc});
    editGeneral();
    EXPECT_EQ(frames(), (std::vector<std::string>{
                            to_channel(2, 1),
                            to_channel(2, 0), value('s', 41),
                            to_channel(2, 1), value('S', 49),
                        }));
    EXPECT_TRUE(adjusted("SQ Wide"));
    EXPECT_TRUE(adjusted("SQ Narrow"));
    EXPECT_EQ(allradiodata.wide, 1);
}

TEST_F(GeneralScreenTest, TxPowerAfterSqNarrowGoesBackToWideAndWaits) {
    press({Up, PgUp, Home, PgUp, Esc});
    editGeneral();
    auto f = frames();
    // One frame for opening the screen, two for the narrow squelch, one for the switch back to
    // wide and six for the power step on three channels.
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[3], to_channel(2, 1));
    EXPECT_EQ(f[4], to_channel(1, 1));
    // The switch back to wide is followed by 110 ms more than the usual pause.
    std::vector<int64_t> at;
    // Only what went to the radio is timed, which keeps the indexes in step with those of the
    // frame list above.
    for (const auto& e : engine.log())
        if (e.kind == sim::LogEntry::kToRadio) at.push_back(e.ms);
    // The gap between two later frames serves as the usual pause, so the check measures only the
    // extra wait and allows 10 ms either way.
    int64_t usual = at[5] - at[4], after_switch = at[4] - at[3];
    EXPECT_GE(after_switch - usual, 100);
    EXPECT_LE(after_switch - usual, 120);
}

TEST_F(GeneralScreenTest, SpaceChangesNothingAndF1ClosesAsEscDoes) {
    allradiodata.txPwrHigh[1] = 33;
    press({Space, F1});
    // Both keys must be read for the script to end empty: Space leaves the list open and F1 closes
    // it.
    editGeneral();
    EXPECT_EQ(frames(), std::vector<std::string>{to_channel(2, 1)});
    EXPECT_EQ(allradiodata.txPwrHigh[1], 33);
    EXPECT_EQ(data_edited, 0);
    EXPECT_EQ(pc.script_left(), 0u);
}

TEST_F(GeneralScreenTest, AnActionThatChangesNothingStillMarksAndSends) {
    allradiodata.sqlWide = 60;
    // The hot letter opens the editor on SQ Wide and Enter accepts the 60 already there, so the
    // value is sent and marked without having changed.
    press({of_char('w'), Enter, Esc});
    editGeneral();
    EXPECT_EQ(frames(), (std::vector<std::string>{to_channel(2, 1), value('S', 60)}));
    EXPECT_TRUE(adjusted("SQ Wide"));
    EXPECT_FALSE(adjusted("SQ Narrow"));
    EXPECT_EQ(data_edited, 1);
}

TEST_F(GeneralScreenTest, TheEditorOpensOverTheValueInTheHotLetterColour) {
    allradiodata.sqlNarrow = 8;
    pc.keep_frames = true;
    press({of_char('n')});
    type("9");
    press({Enter, Esc});
    editGeneral();
    // The keys are n, 9, Enter and Esc, so frame 1 is the editor before the 9 is taken, with the
    // old value still in it, and frame 3 is the list at Esc.
    const pc::Video& typing = pc.frames[1];
    EXPECT_EQ(typing.text(9, 39, 3), "8  ");
    EXPECT_EQ(typing.at(9, 39).attr, menu1_atr[4]);
    EXPECT_EQ(typing.cursor_row, 9);
    // The value column: the label starts at 22 and the value 17 characters further on.
    EXPECT_EQ(typing.cursor_col, 39);
    EXPECT_EQ(allradiodata.sqlNarrow, 9);
    // Redrawn in the list after the edit.
    EXPECT_EQ(pc.frames[3].text(9, 22, 20), "SQ Narrow        9  ");
}

TEST_F(GeneralScreenTest, TheRightButtonClosesTheScreen) {
    click(pc::kRightDown, 70, 20, 2);
    editGeneral();
    EXPECT_EQ(pc.script_left(), 0u);
    // The one frame is the channel switch on opening; closing by mouse sends nothing more.
    EXPECT_EQ(frames().size(), 1u);
}

using ToneScreenTest = ScreenTest;

TEST_F(ToneScreenTest, ReturnOnCtcssSwitchesTheToneOnBeforeTheEditorOpens) {
    // With channel 2 going from 12 to 20, the other two move by the same 8, from 10 to 18 and from
    // 3 to 11.
    ctcssWideDef[0] = 10;
    ctcssWideDef[1] = 12;
    ctcssWideDef[2] = 3;
    allradiodata.ctcssWide[1] = 12;
    press({Enter});
    // Taken before the digit is queued, this is the time at which it will be typed, used below to
    // place the frames before or after it.
    int32_t first_typed = next_at();
    pc.key(of_char('2'), first_typed);
    type("0");
    press({Enter, Esc});
    editGenTone();
    auto f = frames();
    // The channel switch, the tone on, three frames for each of three channels, and the tone off
    // on leaving.
    ASSERT_EQ(f.size(), 1u + 1 + 9 + 1);
    EXPECT_EQ(f[0], to_channel(2, 1));
    EXPECT_EQ(f[1], frame({0xB4, 0, 4, 0x82, 0x01, 0x12}));
    // 20 on channel 2, 18 on channel 1, 11 on channel 3; narrow 5 below.
    EXPECT_EQ(std::vector<std::string>(f.begin() + 2, f.end() - 1),
              (std::vector<std::string>{
                  to_channel(1, 1), value('T', ToneDevData[18]), value('t', ToneDevData[13]),
                  to_channel(3, 1), value('T', ToneDevData[11]), value('t', ToneDevData[6]),
                  to_channel(2, 1), value('T', ToneDevData[20]), value('t', ToneDevData[15]),
              }));
    EXPECT_EQ(f.back(), frame({0xB4, 0, 4, 0x82, 0x04, 0xFF}));
    // The tone was on before the first digit was typed, the values went after.
    std::vector<int64_t> at;
    for (const auto& e : engine.log())
        if (e.kind == sim::LogEntry::kToRadio) at.push_back(e.ms);
    // Key times count in 10 ms and the radio's log in ms, hence the factor.
    EXPECT_LT(at[1], first_typed * 10);
    EXPECT_GT(at[2], first_typed * 10);
    EXPECT_EQ(adjusted_channels("CTCSS Deviation", kWide), "123");
    EXPECT_EQ(adjusted_channels("CTCSS Deviation", kNarrow), "123");
}

TEST_F(ToneScreenTest, MovingToDcsAndPageUpSwitchesToTheDcsCode) {
    allradiodata.dcsWide[1] = 44;
    press({Down, PgUp, Esc});
    editGenTone();
    auto f = frames();
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[1], frame({0xB4, 0, 4, 0x82, 0x03, 0x5A}));
    EXPECT_EQ(f[2], to_channel(1, 1));
    // The sent byte comes from the table: channel 1 takes index 45 like channel 2, and narrow
    // takes index 40, five below.
    EXPECT_EQ(f[3], value('C', ToneDevData[45]));
    EXPECT_EQ(f[4], value('c', ToneDevData[40]));
    EXPECT_EQ(f.back(), frame({0xB4, 0, 4, 0x82, 0x04, 0xFF}));
    EXPECT_EQ(adjusted_channels("DCS  Deviation", kWide), "123");
    EXPECT_EQ(adjusted_channels("DCS  Deviation", kNarrow), "123");
}

TEST_F(ToneScreenTest, TheToneFrameGoesOnlyWhenTheToneChanges) {
    // Two steps on CTCSS need the tone frame once, the step on DCS switches over, and the step
    // after going back needs CTCSS again, which makes two and one.
    press({PgUp, PgUp, Down, PgUp, Up, PgUp, Esc});
    editGenTone();
    int ctcss = 0, dcs = 0;
    for (const auto& f : frames()) {
        if (f == frame({0xB4, 0, 4, 0x82, 0x01, 0x12})) ++ctcss;
        if (f == frame({0xB4, 0, 4, 0x82, 0x03, 0x5A})) ++dcs;
    }
    EXPECT_EQ(ctcss, 2);
    EXPECT_EQ(dcs, 1);
}

TEST_F(ToneScreenTest, LeavingAfterOnlyMovingTheHighlightSendsNoToneOff) {
    press({Down, Up, Down, Esc});
    editGenTone();
    // Only a step or an edit puts a tone on, so with none sent there is nothing to switch off on
    // leaving.
    EXPECT_EQ(frames(), std::vector<std::string>{to_channel(2, 1)});
}

TEST_F(ToneScreenTest, ToneRowsShowTheirValuesAndInstructions) {
    allradiodata.ctcssWide[1] = 31;
    allradiodata.dcsWide[1] = 4;
    pc.keep_frames = true;
    press({Esc});
    editGenTone();
    const pc::Video& v = pc.frames[0];
    EXPECT_NE(v.text(5, 20, 23).find("Tone Alignment"), std::string::npos);
    EXPECT_EQ(v.text(6, 22, 19), "CTCSS Deviation  31");
    EXPECT_EQ(v.text(7, 22, 19), "DCS  Deviation   4 ");
    // The instruction belongs to the highlighted row, here the first one.
    EXPECT_EQ(v.text(24, 0, 73), "Press PTT & adjust 0.5 ~ 1KHz dev.             <Page Up/Down> or <RETURN>");
}

// One Esc ends a whole step: the commands of the step after the one given up
// are not sent, and the next step starts afresh.
TEST_F(GeneralScreenTest, EscWhileTheRadioKeepsAStepWaitingGivesUpTheRestOfTheStep) {
    engine.faults.mute_after = 1;  // the screen's channel switch, then the radio is dead
    allradiodata.txPwrHigh[1] = 100;
    // Each Esc after a Page Up gives up that step while it waits for its first answer; only the
    // last one reaches the list and closes the screen.
    press({PgUp, Esc, PgUp, Esc, Esc});
    editGeneral();
    // Each step got as far as its switch to channel 1, and no power value followed. The second
    // step starts with that switch again instead of going on where the first stopped.
    EXPECT_EQ(frames(), (std::vector<std::string>{to_channel(2, 1), to_channel(1, 1), to_channel(1, 1)}));
    EXPECT_EQ(pc.script_left(), 0u);
    // Neither step was taken: nothing of them is shown as taken.
    EXPECT_EQ(allradiodata.txPwrHigh[1], 100);
    // The marks and the edited flag are set only for a step that went through, so a given-up step
    // must leave both untouched.
    EXPECT_EQ(adjusted_channels("TX Power"), "");
    EXPECT_EQ(data_edited, 0);
    EXPECT_EQ(allradiodata.channel, 2);
}

TEST_F(GeneralScreenTest, WithTheLeadPulledOneEscOnThePortNoticeEndsTheStep) {
    radio.plugged_in = false;
    pc.keep_frames = true;
    allradiodata.txPwrHigh[1] = 100;
    press({Space});      // the notice of the screen's own channel switch: try again,
    press({Esc});        // the same switch meets the notice again: give up
    press({PgUp, Esc});  // the step's first command meets the notice: give up
    press({Esc});        // leave the screen
    editGeneral();
    EXPECT_EQ(pc.script_left(), 0u);
    // Each attempt sets up the serial line once: Space on the first notice makes a second attempt,
    // while Esc in the step ends it after one.
    EXPECT_EQ(pc.serial_line.setups, 3) << "two for the screen's channel switch, one for the step";
    EXPECT_EQ(allradiodata.txPwrHigh[1], 100);
    // The notice tells its keys on a line of its own, inside the box.
    const pc::Video& notice = pc.frames[pc.frames.size() - 2];
    EXPECT_EQ(notice.text(9, 22, 21), "Problem with COM port");
    EXPECT_EQ(notice.text(10, 22, 14), "no such device");
    EXPECT_EQ(notice.text(11, 21, 52), std::string(52, ' '));
    EXPECT_EQ(notice.text(12, 22, 50), port_notice_keys);
    EXPECT_EQ(notice.at(12, 22).attr, warning_atr[1]);
    // Rows 8 and 13 are the top and bottom edges of the box, so the same character in both shows
    // that the key line lies inside it.
    EXPECT_EQ(notice.text(13, 22, 1), notice.text(8, 22, 1)) << "the box closes below the key line";
}
