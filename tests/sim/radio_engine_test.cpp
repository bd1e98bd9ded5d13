/*
 * Bytes are fed to a simulated radio at times the tests choose; what it sends back, when it is
 * next ready to send and what it logs are then checked. No real time passes: the engine goes by
 * the time handed to it, so a wait is just a larger number. No engine is carried over from one
 * test to another.
 */
#include <gtest/gtest.h>

#include <string>

#include "RadioEngine.h"

namespace {
// The bytes go in as written, with no checksum added, so that a test can send a wrong sum or half
// a frame.
void send(sim::RadioEngine& e, std::initializer_list<uint8_t> bytes, int64_t at) {
    for (uint8_t b : bytes) e.from_pc(b, at);
}
// Takes out what is ready by `now`, so bytes due later stay for another call; the status that
// comes with a byte is dropped.
std::vector<uint8_t> drain(sim::RadioEngine& e, int64_t now) {
    std::vector<uint8_t> out;
    uint8_t b, st;
    while (e.take(b, st, now)) out.push_back(b);
    return out;
}
}  // namespace

TEST(RadioEngine, AnnouncesAfterItsDelayAndRepeatsUntilSpokenTo) {
    sim::RadioEngine e;
    e.announce_delay_ms = 1000;
    e.announce_every_ms = 300;
    e.power_on(0);
    EXPECT_EQ(e.next_ready(0), 1000);
    EXPECT_TRUE(drain(e, 999).empty());
    EXPECT_EQ(drain(e, 1000), std::vector<uint8_t>{0x21});
    EXPECT_EQ(e.next_ready(1000), 1300);
    // The last byte is the low eight bits of the sum of the others: 0x21 + 0x02 + 0x2A = 0x4D.
    // After this frame the next announcement waits the full delay again, 1310 + 1000 = 2310, and
    // not the 300 ms of a repeat.
    send(e, {0x21, 0x00, 0x02, 0x2A, 0x4D}, 1310);
    drain(e, 1310);
    EXPECT_EQ(e.next_ready(1310), 2310);  // quiet while the program talks
}

TEST(RadioEngine, OnceItsSerialNumberIsReadItAnnouncesNoMoreUntilAlignmentEnds) {
    sim::RadioEngine e;
    e.power_on(0);
    send(e, {0xB5, 0x00, 0x02, 0x81, 0x38}, 1600);
    drain(e, 1600);
    EXPECT_EQ(e.next_ready(1600), -1);
    // This frame ends alignment. Announcements were off (-1) and now start afresh at 5000 + 1500,
    // the delay an engine has when a test sets none.
    send(e, {0xD4, 0x00, 0x01, 0xD5}, 5000);
    drain(e, 5000);
    EXPECT_EQ(e.next_ready(5000), 6500);  // switched on again for the next radio
}

TEST(RadioEngine, AnswersTheSerialNumberRequestAndAcknowledgesCommands) {
    sim::RadioEngine e("AB123456");
    send(e, {0xB5, 0x00, 0x02, 0x81, 0x38}, 10);
    std::vector<uint8_t> want = {0xB5, 0x00, 0x09, 'A', 'B', '1', '2', '3', '4', '5', '6'};
    unsigned s = 0;
    for (uint8_t b : want) s += b;
    want.push_back(static_cast<uint8_t>(s));
    EXPECT_EQ(drain(e, 10), want);
    send(e, {0xB4, 0x00, 0x03, 0x4D, 0xB7, 0xBB}, 20);
    EXPECT_EQ(drain(e, 20), (std::vector<uint8_t>{0x06, 0x17}));
    EXPECT_EQ(e.state.values[1].at(0x4D), 0xB7);
}

TEST(RadioEngine, AFrameWithABadChecksumIsIgnoredAndLoggedSo) {
    sim::RadioEngine e;
    send(e, {0xB4, 0x00, 0x03, 0x02, 0x01, 0xBB}, 5);
    EXPECT_TRUE(drain(e, 5).empty());
    ASSERT_FALSE(e.log().empty());
    EXPECT_NE(e.log().back().note.find("bad checksum (should be BA)"), std::string::npos);
}

TEST(RadioEngine, TheLogSaysWhatTheRadioMadeOfEachFrame) {
    sim::RadioEngine e;
    send(e, {0xB4, 0x00, 0x03, 0x02, 0x01, 0xBA}, 1234);
    ASSERT_EQ(e.log().size(), 2u);
    EXPECT_EQ(sim::RadioEngine::format(e.log()[0]),
              "     1234 ms  > B4 00 03 02 01 BA                 test channel 2 wide");
    EXPECT_EQ(sim::RadioEngine::format(e.log()[1]).substr(0, 22), "     1234 ms  < 06 17 ");
}

TEST(RadioEngine, ABrokenOffFrameIsDroppedAndTheNextOneUnderstood) {
    sim::RadioEngine e;
    send(e, {0xB4, 0x00, 0x03}, 0);
    send(e, {0x37}, 10);  // noise inside is taken as the frame's byte...
    // This comes 1990 ms after the stray byte, and the unfinished frame is thrown away. Were it
    // still open, 0xD4 would be taken as part of it.
    send(e, {0xD4, 0x00, 0x01, 0xD5}, 2000);  // ... but a long pause starts afresh
    EXPECT_TRUE(e.state.ended);
    EXPECT_EQ(drain(e, 2000), (std::vector<uint8_t>{0x06, 0x17}));
}

TEST(RadioEngine, FaultSwitchesAreNamedAsOnTheCommandLine) {
    // All the good names go into this one object, so a later switch must not undo an earlier one;
    // the values are checked together afterwards.
    sim::Faults f;
    for (const char* name :
         {"noack", "noise", "badsum", "minus1", "silent", "late=250", "hangup-after=3", "mute-after=6"})
        EXPECT_TRUE(sim::parse_fault(name, f)) << name;
    EXPECT_TRUE(f.noack && f.noise && f.badsum && f.minus1 && f.silent);
    EXPECT_EQ(f.late_ms, 250);
    EXPECT_EQ(f.hangup_after, 3);
    EXPECT_EQ(f.mute_after, 6);
    for (const char* bad : {"late=", "late=x", "loud", "hangup-after=-1", ""})
        EXPECT_FALSE(sim::parse_fault(bad, f)) << bad;
}

TEST(RadioEngine, ALateAcknowledgementIsReadyOnlyAfterItsDelay) {
    sim::RadioEngine e;
    e.faults.late_ms = 700;
    send(e, {0xD4, 0x00, 0x01, 0xD5}, 100);
    EXPECT_EQ(e.next_ready(100), 800);
    EXPECT_TRUE(drain(e, 799).empty());
    EXPECT_EQ(drain(e, 800).size(), 2u);
}

TEST(RadioEngine, ARadioThatDiesAnswersItsFirstFramesThenNothingNotEvenAnAnnouncement) {
    sim::RadioEngine e;
    e.faults.mute_after = 2;
    e.power_on(0);
    send(e, {0x21, 0x00, 0x02, 0x2A, 0x4D}, 1600);
    EXPECT_FALSE(drain(e, 1600).empty());
    send(e, {0xB4, 0x00, 0x03, 0x02, 0x01, 0xBA}, 2000);
    EXPECT_EQ(drain(e, 2000), (std::vector<uint8_t>{0x06, 0x17}));
    // The third frame is past mute_after = 2: it is neither answered nor obeyed, so `ended` stays
    // false. No announcement is due either, although power_on had started them.
    send(e, {0xD4, 0x00, 0x01, 0xD5}, 3000);
    EXPECT_EQ(e.next_ready(3000), -1);
    EXPECT_TRUE(drain(e, 60000).empty());
    EXPECT_FALSE(e.state.ended);
    EXPECT_FALSE(e.hung_up()) << "the line stays; only the radio is gone";
    EXPECT_EQ(e.log().back().note, "no answer: the radio has died");
}

TEST(RadioEngine, TheLogNamesTheFskRateAndDecodesTheDtmfOrFiveToneCode) {
    // The mode decides how a code is read: 13 80 04 is key 5 after mode 0 and stays undecoded with
    // no mode set. In mode 2 the first two bytes form the count, high byte first: 02 B2 is 2 * 256
    // + 178 = 690.
    struct Case {
        std::vector<uint8_t> mode;  // a signalling mode frame before, if any
        std::vector<uint8_t> frame;
        const char* note;
    } cases[] = {
        {{}, {0xB4, 0x00, 0x03, 0x83, 0x00}, "FSK rate 0 (1200)"},
        {{}, {0xB4, 0x00, 0x03, 0x83, 0x01}, "FSK rate 1 (2400)"},
        {{}, {0xB4, 0x00, 0x03, 0x83, 0x02}, "FSK rate 2 (off)"},
        {{0xB4, 0x00, 0x03, 0x84, 0x00}, {0xB4, 0x00, 0x05, 0x85, 0x13, 0x80, 0x04}, "code loaded 13 80 04: DTMF key 5"},
        {{0xB4, 0x00, 0x03, 0x84, 0x00}, {0xB4, 0x00, 0x05, 0x85, 0x0A, 0xDD, 0xD2}, "code loaded 0A DD D2: DTMF key #"},
        {{0xB4, 0x00, 0x03, 0x84, 0x02},
         {0xB4, 0x00, 0x05, 0x85, 0x02, 0xB2, 0x00},
         "code loaded 02 B2 00: five-tone count 690 (1000.3 Hz)"},
        {{0xB4, 0x00, 0x03, 0x84, 0x02},
         {0xB4, 0x00, 0x05, 0x85, 0x03, 0xFF, 0x00},
         "code loaded 03 FF 00: five-tone count 1023 (675.0 Hz)"},
        {{}, {0xB4, 0x00, 0x05, 0x85, 0x13, 0x80, 0x04}, "code loaded 13 80 04: no DTMF or five-tone mode set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        sim::RadioEngine e;
        auto with_sum = [](std::vector<uint8_t> f) {
            unsigned s = 0;
            for (uint8_t b : f) s += b;
            f.push_back(static_cast<uint8_t>(s));
            return f;
        };
        if (!c.mode.empty())
            for (uint8_t b : with_sum(c.mode)) e.from_pc(b, 10);
        for (uint8_t b : with_sum(c.frame)) e.from_pc(b, 20);
        // The last entry towards the radio is wanted: the mode frame comes before it, and an
        // acknowledgement after it is of another kind.
        const sim::LogEntry* entry = nullptr;
        for (const auto& l : e.log())
            if (l.kind == sim::LogEntry::kToRadio) entry = &l;
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->note, c.note);
    }
}

// The program's cycle starts again in the middle of a session (a Configure
// change): it sets its line up and waits for an announcement.  The radio
// takes the silence for the technician switching it off and on.
TEST(RadioEngine, InAlignmentModeALineSetUpFollowedBySilenceSwitchesTheRadioOffAndOn) {
    for (int64_t after : {int64_t{2000}, int64_t{-1}}) {
        SCOPED_TRACE(after);
        sim::RadioEngine e;
        e.announce_delay_ms = 300;
        e.reannounce_after_ms = after;
        e.power_on(0);
        send(e, {0xB5, 0x00, 0x02, 0x81, 0x38}, 400);
        drain(e, 400);
        // An exchange: its set-up and at once its frame.
        e.line_setup(1000);
        // The frame follows its set-up by 110 ms, and that calls the switching off: nothing is due
        // afterwards.
        send(e, {0xB4, 0x00, 0x03, 0x02, 0x01, 0xBA}, 1110);
        drain(e, 1110);
        EXPECT_EQ(e.next_ready(1110), -1);
        // The connection prompt: a set-up, then nothing.
        e.line_setup(5000);
        if (after < 0) {
            EXPECT_EQ(e.next_ready(5000), -1);
            EXPECT_TRUE(drain(e, 60000).empty());
            continue;
        }
        // The silence runs out at 5000 + 2000 = 7000, when the radio is switched off and on; its
        // own delay of 300 then puts the announcement at 7300.
        EXPECT_EQ(e.next_ready(5000), 7000);
        EXPECT_TRUE(drain(e, 6999).empty());
        EXPECT_TRUE(drain(e, 7000).empty());  // switched on: it announces after its delay
        EXPECT_EQ(e.next_ready(7000), 7300);
        EXPECT_EQ(drain(e, 7300), std::vector<uint8_t>{0x21});
        EXPECT_FALSE(e.in_session());
        // The last entry is the announcement at 7300, so the one before it records the switching
        // at 7000.
        EXPECT_EQ(sim::RadioEngine::format(e.log()[e.log().size() - 2]).substr(0, 15), "     7000 ms  *");
    }
}
