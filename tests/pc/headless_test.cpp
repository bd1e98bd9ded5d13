/*
 * Checks waits, scripted keys and descriptor watching on a PC that needs no terminal, reached as
 * pc through the shared fixture. Keys queued with key or keys are taken by a wait that reports
 * input and then a read_input that fetches it. A wait with a deadline moves the clock there, and
 * one that nothing can end throws.
 */
#include <poll.h>
#include <unistd.h>

#include "fixture.h"

using HeadlessPcTest = TalvoTest;

TEST_F(HeadlessPcTest, WaitJumpsToItsDeadlineWithoutInput) {
    int32_t t0 = pc.clock();
    EXPECT_EQ(pc.wait(t0 + 16, false), pc::Pc::kTimedOut);
    EXPECT_GE(pc.clock(), t0 + 16);
    EXPECT_LE(pc.clock(), t0 + 17);
}

TEST_F(HeadlessPcTest, AWaitNoScriptCanEndFailsInsteadOfHanging) {
    EXPECT_THROW(pc.wait(-1, false), pc::ScriptExhausted);
}

TEST_F(HeadlessPcTest, ScriptedKeysArriveAsBiosWords) {
    pc.keys("a1 ");
    pc.key(pc::key::Esc);
    // Scan code in the high byte, character in the low: 'a' is 0x1E and 0x61.
    uint16_t want[] = {0x1E61, 0x0231, 0x3920, 0x011B};
    for (uint16_t w : want) {
        pc::Input ev;
        ASSERT_EQ(pc.wait(-1, false), pc::Pc::kInputReady);
        ASSERT_TRUE(pc.read_input(ev));
        EXPECT_EQ(ev.type, pc::kKey);
        EXPECT_EQ(static_cast<uint16_t>(ev.code), w);
    }
}

TEST(BiosKeys, AltLettersCarryTheirScanCodes) {
    EXPECT_EQ(pc::key::alt_of('f'), pc::key::AltF);
    EXPECT_EQ(pc::key::alt_of('A'), pc::key::AltA);
    EXPECT_EQ(pc::key::alt_of('x'), pc::key::AltX);
    EXPECT_EQ(pc::key::of_char('Y'), 0x1559);
}

TEST_F(HeadlessPcTest, AWaitWatchingADescriptorWakesWhenItIsReadyAndElseMovesTheClockToItsDeadline) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    int32_t t0 = pc.clock();
    EXPECT_EQ(pc.wait(t0 + 5, false, true, pc::Watch{p[0], POLLIN}), pc::Pc::kTimedOut);
    EXPECT_GE(pc.clock(), t0 + 5);
    ASSERT_EQ(write(p[1], "x", 1), 1);
    EXPECT_EQ(pc.wait(-1, false, true, pc::Watch{p[0], POLLIN}), pc::Pc::kWatchReady);
    pc.key(pc::key::Esc);
    // The byte was never read from the pipe, so both sources are ready here.
    EXPECT_EQ(pc.wait(-1, false, true, pc::Watch{p[0], POLLIN}), pc::Pc::kInputReady) << "a key comes first";
    close(p[0]);
    close(p[1]);
}
