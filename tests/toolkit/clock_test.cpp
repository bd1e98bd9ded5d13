/*
 * Tests two toolkit objects that install a hook when built and give the old one back when
 * destroyed: a clock drawn as the seconds change, and a critical-error handler. Inner blocks
 * therefore mark the lifetime under test. Virtual time moves while zEQ.get() waits, so the clock
 * can be watched without real delays.
 */
#include "toolkit/zCEHandler.h"
#include "toolkit/zRTClock.h"
#include "toolkit_fixture.h"

class ClockTest : public TalvoTest {};

TEST_F(ClockTest, ClockIsRedrawnWhenTheSecondChangesDuringTheWait) {
    // The headless time of day starts at 12:00:00 and follows the virtual clock.
    zRTClock clock(0, 72, 0x3E);
    EXPECT_EQ(row_text(0, 72, 8), "12:00:00");
    EXPECT_EQ(attr_at(0, 72), 0x3E);
    EXPECT_EQ(attr_at(0, 79), 0x3E);
    // Times are in hundredths of a second: with Enter due at 250 the wait crosses two second
    // changes, hence 12:00:02.
    pc.key(pc::key::Enter, 250);
    zEQ.get(255, 1);
    EXPECT_EQ(row_text(0, 72, 8), "12:00:02");
}

TEST_F(ClockTest, DestroyedClockNoLongerDrawsAndGivesBackTheOldHook) {
    int calls = 0;
    pc.on_second = [&] { ++calls; };
    {
        zRTClock clock(0, 72, 0x3E);
        pc.key(pc::key::Enter, 150);
        zEQ.get(255, 1);
        // While the clock holds the hook, second 1 passes without reaching this counter.
        EXPECT_EQ(calls, 0);
    }
    pc.video.put(0, 72, 'x', 0x07);
    pc.key(pc::key::Enter, 350);
    zEQ.get(255, 1);
    EXPECT_EQ(pc.video.at(0, 72).ch, 'x');
    EXPECT_GE(calls, 1);
}

class CriticalErrorHookTest : public TalvoTest {};

namespace {
dosfs::CritAnswer retry(int16_t, int16_t, int16_t) { return dosfs::CritAnswer::kRetry; }
dosfs::CritAnswer fail(int16_t, int16_t, int16_t) { return dosfs::CritAnswer::kFail; }
}  // namespace

TEST_F(CriticalErrorHookTest, RegistrationsNestAndRestore) {
    zCEFunc outer_before = zCEHandler::current();
    {
        zCEHandler outer(retry);
        EXPECT_EQ(zCEHandler::current(), &retry);
        EXPECT_EQ(outer.previous(), outer_before);
        {
            zCEHandler inner(fail);
            EXPECT_EQ(zCEHandler::current(), &fail);
            EXPECT_EQ(inner.previous(), &retry);
        }
        EXPECT_EQ(zCEHandler::current(), &retry);
    }
    EXPECT_EQ(zCEHandler::current(), outer_before);
}
