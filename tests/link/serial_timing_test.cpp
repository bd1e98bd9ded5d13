/*
 * Checks how long the link's waits last and how its input routines tell a byte, a line error and
 * an Esc apart, on a simulated PC whose clock moves only as the code under test waits. A test
 * scripts keys, mouse events or radio faults first, then makes the call and compares pc.clock(),
 * in hundredths of a second, or pc.now_ms() before and after. Events can carry a clock time, so
 * the order of scripted times decides what a wait meets first.
 */
#include "link_fixture.h"
#include "state/globals.h"
#include "toolkit/zEventQueue.h"
#include "toolkit/zModal.h"

using SerialTimingTest = LinkTest;

TEST_F(SerialTimingTest, DelayWaitsWholeHundredthsTruncated) {
    // Milliseconds are divided by ten and the rest is dropped: 165 gives 16 hundredths, and 9
    // gives 0, which must not wait at all.
    struct Case {
        int16_t ms;
        int32_t hundredths;
    } cases[] = {{110, 11}, {165, 16}, {275, 27}, {9, 0}, {0, 0}, {10, 1}};
    for (const Case& c : cases) {
        int waits = pc.waits;
        int32_t t0 = pc.clock();
        delay(c.ms);
        int32_t t1 = pc.clock();
        EXPECT_GE(t1 - t0, c.hundredths) << c.ms;
        EXPECT_LE(t1 - t0, c.hundredths + 1) << c.ms;
        if (c.hundredths == 0) {
            EXPECT_EQ(pc.waits, waits) << c.ms;  // returns at once
        }
    }
}

TEST_F(SerialTimingTest, DelaySleepsInsteadOfReadingTheClockOverAndOver) {
    int waits = pc.waits;
    int32_t before = pc.now_ms();
    delay(2000);
    // 2000 ms are 200 hundredths, so a loop that woke at every tick would go far past two waits.
    EXPECT_LE(pc.waits - waits, 2);
    EXPECT_GE(pc.now_ms() - before, 2000);
}

TEST_F(SerialTimingTest, TheBusyPauseCountsWithoutReadingTheClock) {
    count_10ms = 100000;
    int32_t before = pc.now_ms();
    busy_pause(30);
    EXPECT_EQ(pc.now_ms(), before);
}

TEST_F(SerialTimingTest, SetupRefusesALineThatReportsErrorsAtOnce) {
    struct Case {
        uint8_t bits;
        int result;
    } cases[] = {{0, 1},
                 {pc::lsr::Overrun, -1},
                 {pc::lsr::Framing, -1},
                 {pc::lsr::Parity, -1},
                 {pc::lsr::Break, -1},
                 {pc::lsr::Timeout, -1}};
    for (const Case& c : cases) {
        radio.setup_errors = c.bits;
        int32_t t0 = pc.clock();
        EXPECT_EQ(radio_link.setup_port(), c.result) << int(c.bits);
        EXPECT_NEAR(pc.clock() - t0, 11, 1);  // the line settles for 110 ms
    }
}

TEST_F(SerialTimingTest, EachSetupAppliesTheLineAgain) {
    int before = pc.serial_line.setups;
    // The set-ups the line saw are what is looked at.
    (void)radio_link.setup_port();
    (void)radio_link.setup_port();
    EXPECT_EQ(pc.serial_line.setups - before, 2);
}

TEST_F(SerialTimingTest, ReceivingReportsLineErrorsAndEsc) {
    engine.faults.noack = true;  // nothing but what the test asks for
    radio.next_byte_errors = pc::lsr::Framing;
    radio_link.commTransData[0] = 0xD4;  // not used; a byte for the radio to answer
    engine.power_on(pc.now_ms());
    engine.announce_delay_ms = 0;
    // 0xEE is neither of the values expected below, so the 0 after the error shows that wait_byte
    // overwrote b.
    uint8_t b = 0xEE;
    EXPECT_EQ(wait_byte(b), -1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(wait_byte(b), 0);
    EXPECT_EQ(b, 0x21);
    pc.key(pc::key::Esc);
    EXPECT_EQ(wait_byte(b), 2);
}

TEST_F(SerialTimingTest, PollingForTheRadioGivesUpAfterAboutASecond) {
    engine.faults.silent = true;
    uint8_t b = 0;
    int32_t t0 = pc.clock();
    EXPECT_EQ(poll_byte(b), 1);
    EXPECT_NEAR(pc.clock() - t0, 100, 2);
    pc.key(pc::key::of_char('x'), pc.clock() + 20);
    pc.key(pc::key::Esc, pc.clock() + 40);
    EXPECT_EQ(poll_byte(b), 1);  // the x ends the receive early ...
    EXPECT_EQ(poll_byte(b), 1);  // ... and is dropped
    EXPECT_EQ(poll_byte(b), 2);
    // The first poll takes about 100 and the Esc comes 40 later, so the total is near 140; one
    // more full poll would pass 200.
    EXPECT_LT(pc.clock() - t0, 200);
}

TEST_F(SerialTimingTest, EscIsFoundBehindOtherInput) {
    pc.mouse(pc::kMoved, 1, 1);
    pc.key(pc::key::of_char('q'));
    pc.ctrl_break();
    EXPECT_EQ(chk_ESC_Key(), 0);
    // No Esc was there, yet the search used up the mouse movement, the q and the break.
    EXPECT_EQ(pc.script_left(), 0u);
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    pc.key(pc::key::F1);
    EXPECT_EQ(chk_ESC_Key(), 1);
    EXPECT_EQ(pc.script_left(), 1u);  // what came after the Esc stays
}

TEST_F(SerialTimingTest, WaitIgnoresMouseMovementsOnly) {
    pc.mouse(pc::kMoved, 5, 5, 0, 10);
    pc.mouse(pc::kMoved, 6, 5, 0, 20);
    pc.mouse(pc::kRightDown, 6, 5, 2, 30);
    pc.key(pc::key::Enter, 40);
    wait();
    EXPECT_EQ(pc.script_left(), 1u);
    EXPECT_GE(pc.clock(), 30);
}

TEST_F(SerialTimingTest, TheChirpIsTwoBurstsTheSecondAQuarterHigher) {
    chirp();
    ASSERT_EQ(pc.beeps.size(), 2u);
    // The two recorded values stand as 5 to 4, say 500 and 400; multiplying crosswise avoids a
    // rounded division.
    EXPECT_EQ(pc.beeps[0] * 4, pc.beeps[1] * 5);
}

TEST(SerialDeviceNames, ABareNameIsInDevAndAPathStaysAsGiven) {
    EXPECT_EQ(resolve_serial_device("/dev/ttyUSB3"), "/dev/ttyUSB3");
    EXPECT_EQ(resolve_serial_device("ttyTALVO-none"), "/dev/ttyTALVO-none");
    EXPECT_EQ(resolve_serial_device(""), "");
    std::string rel = resolve_serial_device("some/radio");
    EXPECT_EQ(rel.front(), '/');
    // 11 is the length of "/some/radio"; what precedes it is left open.
    EXPECT_EQ(rel.substr(rel.size() - 11), "/some/radio");
}
