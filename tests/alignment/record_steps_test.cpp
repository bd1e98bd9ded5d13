// Every value step of the screens reaches the alignment record: screen,
// value, channel and bandwidth where the value has them, from and to, and
// whether the radio took it.
#include <vector>

#include "screen_fixture.h"
#include "state/alignRecord.h"

using namespace pc::key;

namespace {
using RecordedSteps = ScreenTest;

// Compares field by field with EXPECT, so one failure does not hide the others; what labels the
// case in the message.
void expect_change(const recordChange& got, const recordChange& want, const char* what) {
    EXPECT_EQ(got.screen, want.screen) << what;
    EXPECT_EQ(got.name, want.name) << what;
    EXPECT_EQ(got.channel, want.channel) << what;
    EXPECT_EQ(got.wide, want.wide) << what;
    EXPECT_EQ(got.from, want.from) << what;
    EXPECT_EQ(got.to, want.to) << what;
    EXPECT_EQ(got.taken, want.taken) << what;
}
}  // namespace

// Channel 0 in an expected change means the value has no channel, and wide -1 means it has no
// bandwidth. Mid Power therefore expects -1 although the screen runs narrow, while SQ Narrow
// expects 0 although the screen runs wide, because the row itself names the bandwidth.
TEST_F(RecordedSteps, EachScreenNamesItsValueWithTheChannelAndBandwidthItHas) {
    struct Case {
        const char* what;
        void (*screen)();
        int16_t channel, wide;
        std::vector<uint16_t> keys;
        recordChange change;
    } cases[] = {
        {"mid power, channel 3 narrow", &editAdvPower, 3, 0, {Down, PgUp},
         {"TX Power", "Mid Power", 3, -1, 80, 81, true}},
        {"max. deviation, channel 1 wide", &editAdvTxDev, 1, 1, {PgDn},
         {"TX Deviation", "Max. Deviation", 1, 1, 100, 99, true}},
        {"mic sensitivity, channel 2 narrow", &editAdvTxDev, 2, 0, {Up, Up, PgUp},
         {"TX Deviation", "MIC Sens. High", 2, -1, 128, 129, true}},
        {"line out, narrow", &editReceive, 2, 0, {Down, Down, PgUp},
         {"Receive", "Line Out", 0, 0, 7, 8, true}},
        {"volume", &editReceive, 2, 1, {Down, PgUp}, {"Receive", "Volume", 0, -1, 0, 1, true}},
        {"receiver tuning, channel 3", &editReceive, 3, 1, {PgUp},
         {"Receive", "Tune", 3, -1, 60, 61, true}},
        {"squelch narrow", &editGeneral, 2, 1, {Down, Down, Down, PgUp},
         {"General Alignment", "SQ Narrow", 0, 0, 40, 41, true}},
    };
    for (const auto& c : cases) {
        alignrecord.reset();
        // rxVolume outlives the screen, so it is put back for the volume case to step from 0 to 1.
        rxVolume = 0;
        allradiodata.channel = c.channel;
        allradiodata.wide = c.wide;
        // Arrays are indexed by channel - 1. These are the starting levels that the from fields
        // expect, set anew because a case changes the one it steps.
        allradiodata.txPwrMid[2] = 80;
        allradiodata.maxWide[0] = 100;
        allradiodata.micHigh[1] = 128;
        allradiodata.lineOutNarrow = 7;
        allradiodata.rxTune[2] = 60;
        allradiodata.sqlNarrow = 40;
        for (uint16_t k : c.keys) press({k});
        press({Esc});
        c.screen();
        // ASSERT, because changes()[0] below must not be read from an empty record.
        ASSERT_EQ(alignrecord.changes().size(), 1u) << c.what;
        expect_change(alignrecord.changes()[0], c.change, c.what);
    }
}

TEST_F(RecordedSteps, AGeneralStepIsAllThreeChannelsAndTwoStepsStayTogether) {
    for (int c = 0; c < 3; ++c) allradiodata.txPwrHigh[c] = txPwrHighDef[c] = static_cast<int16_t>(100 + 10 * c);
    press({PgUp, PgUp, Esc});
    editGeneral();
    const auto& changes = alignrecord.changes();
    // Two steps on three channels give three changes, not six: the second step extends the entry
    // its channel already has, so channel 1 reads 100 to 102, although channels 3 and 2 were
    // stepped in between.
    ASSERT_EQ(changes.size(), 3u);
    // Channel 1, 3, then 2, as they are sent.
    expect_change(changes[0], {"General Alignment", "TX Power", 1, -1, 100, 102, true}, "High");
    expect_change(changes[1], {"General Alignment", "TX Power", 3, -1, 120, 122, true}, "Low");
    expect_change(changes[2], {"General Alignment", "TX Power", 2, -1, 110, 112, true}, "Mid");
}

TEST_F(RecordedSteps, AStepTheRadioDoesNotTakeIsRecordedAsNotTaken) {
    engine.faults.noack = true;
    allradiodata.channel = 1;
    allradiodata.txPwrHigh[0] = 30;
    // Esc gives up the screen's channel switch, then the step.
    press({Esc, PgUp, Esc, Esc});
    editAdvPower();
    ASSERT_EQ(alignrecord.changes().size(), 1u);
    // An untaken step is still recorded with the value that was tried, 31, and taken is false.
    expect_change(alignrecord.changes()[0], {"TX Power", "High Power", 1, -1, 30, 31, false}, "no answer");
}
