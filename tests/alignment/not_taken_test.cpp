// A value the radio does not take (here: given up with Esc while the radio
// keeps it waiting) goes back to what the radio holds, each value of a step
// on its own: the row, the data set, the adjusted flags and the record agree
// with the radio.
#include <string>
#include <vector>

#include "screen_fixture.h"
#include "adjusted.h"
#include "state/alignRecord.h"

using namespace pc::key;
using namespace testing_talvo;

namespace {
using NotTaken = ScreenTest;

TEST_F(NotTaken, AChannelOfAGeneralStepThatIsNotTakenGoesBackAlone) {
    for (int c = 0; c < 3; ++c) allradiodata.txPwrHigh[c] = txPwrHighDef[c] = static_cast<int16_t>(120 - 20 * c);
    alignrecord.reset();
    // The opening switch and channels 1 and 3 are answered; channel 2's value is not.
    engine.faults.mute_after = 6;
    pc.keep_frames = true;
    press({PgUp, Esc, Esc});
    editGeneral();
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_EQ(frames(), (std::vector<std::string>{
                            to_channel(2, 1),
                            to_channel(1, 1), frame({0xC4, 0, 3, 1, 121}),
                            to_channel(3, 1), frame({0xC4, 0, 3, 1, 81}),
                            to_channel(2, 1), frame({0xC4, 0, 3, 1, 101}),
                        }));
    EXPECT_EQ(allradiodata.txPwrHigh[0], 121);
    EXPECT_EQ(allradiodata.txPwrHigh[1], 100);
    EXPECT_EQ(allradiodata.txPwrHigh[2], 81);
    EXPECT_EQ(adjusted_channels("TX Power"), "13");
    EXPECT_EQ(data_edited, 1);
    // The row as the step left it: channel 2's value as the radio holds it.
    std::string shown;
    for (const pc::Video& v : pc.frames)
        if (v.text(6, 22, 8) == "TX Power") shown = v.text(6, 22, 20);
    EXPECT_EQ(shown, "TX Power         100");
    const auto& changes = alignrecord.changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(changes[0].taken);
    EXPECT_TRUE(changes[1].taken);
    EXPECT_EQ(changes[2].channel, 2);
    EXPECT_FALSE(changes[2].taken);
}

TEST_F(NotTaken, TheNarrowValueOfAChannelGoesBackWithoutItsWideOne) {
    for (int c = 0; c < 3; ++c) {
        allradiodata.maxWide[c] = maxWideDef[c] = static_cast<int16_t>(30 + 10 * c);
        allradiodata.maxNarrow[c] = static_cast<int16_t>(8 + 10 * c);
    }
    // Everything up to channel 2's wide value is answered, its narrow one is not.
    engine.faults.mute_after = 9;
    press({Down, PgUp, Esc, Esc});
    editGeneral();
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_EQ(frames().size(), 10u);
    EXPECT_EQ(allradiodata.maxWide[0], 31);
    EXPECT_EQ(allradiodata.maxWide[1], 41);
    EXPECT_EQ(allradiodata.maxWide[2], 51);
    EXPECT_EQ(allradiodata.maxNarrow[0], 9);
    EXPECT_EQ(allradiodata.maxNarrow[1], 18);
    EXPECT_EQ(allradiodata.maxNarrow[2], 29);
    EXPECT_EQ(adjusted_channels("Max. Deviation", kWide), "123");
    EXPECT_EQ(adjusted_channels("Max. Deviation", kNarrow), "13");
}

// Back to the radio's value, not the file's: an earlier step that was taken
// keeps its value and its flag.
TEST_F(NotTaken, AValueGoesBackToTheLastOneTheRadioTook) {
    allradiodata.txPwrHigh[1] = 50;
    engine.faults.mute_after = 2;  // the opening switch and the first step
    pc.keep_frames = true;
    press({PgUp, PgUp, Esc, Esc});
    editAdvPower();
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_EQ(frames(), (std::vector<std::string>{to_channel(2, 1), frame({0xC4, 0, 3, 1, 51}),
                                                  frame({0xC4, 0, 3, 1, 52})}));
    EXPECT_EQ(allradiodata.txPwrHigh[1], 51);
    EXPECT_EQ(adjusted_channels("TX Power"), "2");
    std::string shown;
    for (const pc::Video& v : pc.frames)
        if (v.text(6, 22, 10) == "High Power") shown = v.text(6, 22, 20);
    EXPECT_EQ(shown, "High Power       51 ");
}
}  // namespace
