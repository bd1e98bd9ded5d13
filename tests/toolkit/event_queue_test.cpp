/*
 * Exercises the global event queue against scripted input and a virtual clock, so waits of many
 * seconds cost no real time. Each test scripts keys, mouse events or a timer, then calls zEQ.get
 * with a type mask and a wait flag and checks what comes out first.
 */
#include "toolkit_fixture.h"

class EventQueueTest : public TalvoTest {};

TEST_F(EventQueueTest, TimerEventComesWhenItsTicksHavePassed) {
    zEQ.set_timer(182);  // ten seconds of 18.2 Hz ticks
    int32_t start = pc.clock();
    zEvent ev = zEQ.get(255, 1);
    EXPECT_EQ(ev.type, pc::kTimer);
    EXPECT_GE(pc.clock() - start, 1000);
    // The clock counts hundredths and one tick lasts about 5.5 of them, so the margin of 10 allows
    // for rounding to a tick.
    EXPECT_LT(pc.clock() - start, 1010);
}

TEST_F(EventQueueTest, InputBeforeTheTimerComesFirstAndTheTimerStillFollows) {
    // 18 ticks are about 99 hundredths, so the Esc at 50 is due first.
    zEQ.set_timer(18);
    pc.key(pc::key::Esc, 50);
    EXPECT_EQ(zEQ.get(255, 1).type, pc::kKey);
    EXPECT_EQ(zEQ.get(255, 1).type, pc::kTimer);
}

TEST_F(EventQueueTest, CancelledTimerNeverComes) {
    zEQ.set_timer(5);
    // Zero cancels. The 5 ticks would otherwise run out near 27, long before the key at 500.
    zEQ.set_timer(0);
    pc.key(pc::key::Enter, 500);
    zEvent ev = zEQ.get(255, 1);
    EXPECT_EQ(ev.type, pc::kKey);
    EXPECT_EQ(static_cast<uint16_t>(ev.code), pc::key::Enter);
}

TEST_F(EventQueueTest, CtrlBreakBecomesEventType8) {
    pc.ctrl_break();
    EXPECT_EQ(zEQ.get(255, 1).type, 8);
}

TEST_F(EventQueueTest, UngetEventComesBackFirst) {
    pc.key(pc::key::Down);
    zEvent back;
    back.type = pc::kKey;
    back.code = static_cast<int16_t>(pc::key::F10);
    zEQ.unget(back);
    EXPECT_EQ(static_cast<uint16_t>(zEQ.get().code), pc::key::F10);
    EXPECT_EQ(static_cast<uint16_t>(zEQ.get().code), pc::key::Down);
}

TEST_F(EventQueueTest, WithoutWaitAnEmptyQueueGivesType0) {
    EXPECT_EQ(zEQ.get(255, 0).type, 0);
    EXPECT_EQ(pc.waits, 0);
}

TEST_F(EventQueueTest, MaskDropsOtherTypes) {
    pc.mouse(pc::kMoved, 3, 3);
    pc.key(pc::key::Enter);
    zEvent ev = zEQ.get(pc::kKey, 1);
    EXPECT_EQ(ev.type, pc::kKey);
    // The mouse move was consumed and discarded on the way to the key, not kept for a later get.
    EXPECT_EQ(pc.script_left(), 0u);
}

TEST_F(EventQueueTest, MouseEventsCarryTheButtonsHeld) {
    pc.mouse(pc::kLeftDown, 10, 4);
    pc.mouse(pc::kMoved, 11, 4, 1);
    pc.mouse(pc::kLeftUp, 11, 4);
    zEvent a = zEQ.get(), b = zEQ.get();
    EXPECT_EQ(a.shift, 1);
    EXPECT_EQ(b.shift, 1);
    EXPECT_EQ(b.col, 11);
    EXPECT_EQ(b.row, 4);
    // The release is still queued here, so buttons() reflects the last event fetched, not the last
    // one scripted.
    EXPECT_EQ(zEQ.buttons(), 1);
    EXPECT_EQ(zEQ.get().shift, 0);
    EXPECT_EQ(zEQ.buttons(), 0);
}
