/*
 * Feeds terminal bytes to a key decoder and checks the events that come out: BIOS key words,
 * breaks and mouse events. Time is passed in by the tests, never slept, so the delay that tells a
 * lone Esc from the start of a sequence can be checked to the millisecond. The pattern is feed,
 * then tick where a sequence may be unfinished, then pop until empty. Fixed tables cover known
 * sequences, and a seeded random run covers broken ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/keydecoder.h"

namespace {

using pc::Input;
using pc::KeyDecoder;

// Empties the decoder, so a later drain on the same decoder returns just the events fed since.
std::vector<Input> drain(KeyDecoder& d) {
    std::vector<Input> out;
    Input ev;
    while (d.pop(ev)) out.push_back(ev);
    return out;
}

// The key words the bytes give once the terminal has gone quiet.
std::vector<uint16_t> words_of(const std::string& bytes) {
    KeyDecoder d;
    d.feed(bytes, 0);
    // Far past the Esc delay, so an unfinished sequence such as a bare ESC is resolved before the
    // events are read.
    d.tick(1000);
    std::vector<uint16_t> out;
    // Any event that is not a key shows up as 0xFFFF, so a stray one breaks the comparison instead
    // of vanishing from it.
    for (const Input& ev : drain(d)) out.push_back(ev.type == pc::kKey ? static_cast<uint16_t>(ev.code) : 0xFFFF);
    return out;
}

struct KeyCase {
    const char* bytes;
    std::vector<uint16_t> words;
};

TEST(KeyDecoder, TerminalKeysBecomeBiosWords) {
    // Literals such as "\x1b" "f" are split because a hex escape takes every hex digit after it:
    // "\x1bf" would be one oversized character.
    const KeyCase cases[] = {
        {"a", {0x1E61}},
        {"Z", {0x2C5A}},
        {"7", {0x0837}},
        {" ", {pc::key::Space}},
        {"\r", {pc::key::Enter}},
        {"\n", {pc::key::Enter}},
        {"\x7f", {pc::key::Backspace}},
        {"\x08", {pc::key::Backspace}},
        {"\t", {pc::key::Tab}},
        {"\x1b[Z", {pc::key::ShiftTab}},
        {"\x1b[A", {pc::key::Up}},
        {"\x1b[B", {pc::key::Down}},
        {"\x1b[C", {pc::key::Right}},
        {"\x1b[D", {pc::key::Left}},
        {"\x1bOA", {pc::key::Up}},
        {"\x1bOD", {pc::key::Left}},
        {"\x1b[5~", {pc::key::PgUp}},
        {"\x1b[6~", {pc::key::PgDn}},
        {"\x1b[1~", {pc::key::Home}},
        {"\x1b[4~", {pc::key::End}},
        {"\x1b[7~", {pc::key::Home}},
        {"\x1b[8~", {pc::key::End}},
        {"\x1b[H", {pc::key::Home}},
        {"\x1b[F", {pc::key::End}},
        {"\x1bOH", {pc::key::Home}},
        {"\x1bOF", {pc::key::End}},
        {"\x1b[2~", {pc::key::Ins}},
        {"\x1b[3~", {pc::key::Del}},
        {"\x1bOP", {pc::key::F1}},
        {"\x1bOS", {pc::key::F4}},
        {"\x1b[11~", {pc::key::F1}},
        {"\x1b[15~", {pc::key::F5}},
        {"\x1b[17~", {pc::key::F6}},
        {"\x1b[21~", {pc::key::F10}},
        {"\x1b[[A", {pc::key::F1}},
        {"\x1b[1;5D", {pc::key::CtrlLeft}},
        {"\x1b[1;5C", {pc::key::CtrlRight}},
        {"\x1b[1;5H", {pc::key::CtrlHome}},
        {"\x1b[1;5F", {pc::key::CtrlEnd}},
        {"\x1b[7^", {pc::key::CtrlHome}},
        {"\x1b[5;5~", {pc::key::CtrlPgUp}},
        {"\x1b[1;2A", {pc::key::Up}},
        {"\x1b[1;2P", {0x5400}},  // Shift+F1
        {"\x1b[21;5~", {0x6700}},  // Ctrl+F10
        {"\x1b" "f", {pc::key::AltF}},
        {"\x1b" "X", {pc::key::AltX}},
        {"\x1b" "1", {0x7800}},  // Alt+1
        {"\x1b", {pc::key::Esc}},
        {"\x1b\x1b", {pc::key::Esc, pc::key::Esc}},
        {"\x1b\r", {pc::key::Esc, pc::key::Enter}},
        {"\x1bO", {pc::key::AltO}},  // nothing followed: Alt+O, not half an F key
        {"\x1b[A\x1b[Bq", {pc::key::Up, pc::key::Down, 0x1071}},
        {"\xc3\xa9", {0x0082}},  // é is CP437 0x82
        {"\xe2\x82\xac", {}},    // the euro sign: none in CP437
        {"\x1b[I\x1b[O", {}},    // focus reports mean nothing here
        {"\x1b[99~", {}},
        {"\x1b[?1;2c" "a", {0x1E61}},  // a terminal's answer is skipped, the key after it kept
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(words_of(c.bytes), c.words);
    }
}

TEST(KeyDecoder, ModifiersReachTheShiftState) {
    KeyDecoder d;
    // Three complete sequences, so no tick is needed before the events are there.
    d.feed("\x1b[1;5D\x1b" "a\x1b[1;2B", 0);
    auto ev = drain(d);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].buttons, 0x04);  // Ctrl
    EXPECT_EQ(ev[1].buttons, 0x08);  // Alt
    EXPECT_EQ(ev[2].buttons, 0x02);  // Shift
}

TEST(KeyDecoder, CtrlCIsCtrlBreak) {
    KeyDecoder d;
    d.feed("\x03", 0);
    auto ev = drain(d);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].type, pc::kBreak);
}

TEST(KeyDecoder, LoneEscWaitsFiftyMillisecondsThenComes) {
    KeyDecoder d;
    d.feed("\x1b", 1000);
    EXPECT_TRUE(d.empty());
    // Fed at 1000 with a delay of 50. A deadline of -1, as at the end of this test, means nothing
    // is pending.
    EXPECT_EQ(d.deadline_ms(), 1050);
    d.tick(1049);
    EXPECT_TRUE(d.empty());
    d.tick(1050);
    auto ev = drain(d);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(static_cast<uint16_t>(ev[0].code), pc::key::Esc);
    EXPECT_EQ(d.deadline_ms(), -1);
}

TEST(KeyDecoder, SequenceArrivingInPiecesIsOneKey) {
    KeyDecoder d;
    d.feed("\x1b", 0);
    d.tick(30);
    d.feed("[", 30);
    // Each piece restarts the delay: the one fed at 30 moves the deadline to 80, so a tick at 70
    // must not break the sequence up.
    d.tick(70);  // 40 ms after the last piece: still waiting
    d.feed("1;5", 70);
    d.feed("C", 75);
    d.tick(500);
    auto ev = drain(d);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(static_cast<uint16_t>(ev[0].code), pc::key::CtrlRight);
}

TEST(KeyDecoder, EscThenLetterLongAfterIsEscAndTheLetter) {
    KeyDecoder d;
    d.feed("\x1b", 0);
    // Past the deadline of 50, so the Esc is given out alone and the later 'f' cannot turn it into
    // Alt+F.
    d.tick(60);
    d.feed("f", 200);
    auto ev = drain(d);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(static_cast<uint16_t>(ev[0].code), pc::key::Esc);
    EXPECT_EQ(static_cast<uint16_t>(ev[1].code), 0x2166);
}

TEST(KeyDecoder, OverlongSequenceIsDroppedAndKeysAfterItSurvive) {
    // The '~' still belongs to the overlong sequence and goes with it; just the 'a' comes through.
    std::string babble = "\x1b[" + std::string(100, '1') + "~a";
    EXPECT_EQ(words_of(babble), std::vector<uint16_t>{0x1E61});
}

struct MouseCase {
    const char* bytes;
    // Reports count cells from 1 and events from 0, so 20;7 becomes column 19, row 6. The buttons
    // are those held after the event: 1 for left, 2 for right.
    int16_t code, col, row, buttons;
};

TEST(KeyDecoder, SgrMouseReportsBecomeMouseEvents) {
    // One decoder runs through the whole list, so the buttons held carry over from a press to the
    // drag and release after it.
    KeyDecoder d;
    const MouseCase steps[] = {
        {"\x1b[<35;20;7M", pc::kMoved, 19, 6, 0},     // motion, no button
        {"\x1b[<0;11;6M", pc::kLeftDown, 10, 5, 1},
        {"\x1b[<32;12;6M", pc::kMoved, 11, 5, 1},     // dragging with the left button
        {"\x1b[<0;12;6m", pc::kLeftUp, 11, 5, 0},
        {"\x1b[<2;1;1M", pc::kRightDown, 0, 0, 2},
        {"\x1b[<2;80;25m", pc::kRightUp, 79, 24, 0},
    };
    for (const MouseCase& s : steps) {
        SCOPED_TRACE(testing::PrintToString(std::string(s.bytes)));
        d.feed(s.bytes, 0);
        auto ev = drain(d);
        // Draining after each report also keeps a move from merging with a later one.
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].type, pc::kMouse);
        EXPECT_EQ(ev[0].code, s.code);
        EXPECT_EQ(ev[0].col, s.col);
        EXPECT_EQ(ev[0].row, s.row);
        EXPECT_EQ(ev[0].buttons, s.buttons);
    }
}

TEST(KeyDecoder, MovesNotYetTakenCollapseIntoTheLastPosition) {
    KeyDecoder d;
    // Columns 2, 3 and 4 merge into column 3 counted from 0. The press stands between the moves,
    // so the two after it merge separately, into column 5, row 2 with the button still held.
    d.feed("\x1b[<35;2;2M\x1b[<35;3;2M\x1b[<35;4;2M\x1b[<0;4;2M\x1b[<32;5;2M\x1b[<32;6;3M", 0);
    auto ev = drain(d);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].code, pc::kMoved);
    EXPECT_EQ(ev[0].col, 3);
    EXPECT_EQ(ev[1].code, pc::kLeftDown);
    EXPECT_EQ(ev[2].code, pc::kMoved);
    EXPECT_EQ(ev[2].col, 5);
    EXPECT_EQ(ev[2].row, 2);
    EXPECT_EQ(ev[2].buttons, 1);
}

TEST(KeyDecoder, MouseOutsideTheScreenWheelAndMiddleButtonAreLeftOut) {
    KeyDecoder d;
    d.feed("\x1b[<35;81;5M"     // moved right of column 79
           "\x1b[<0;5;26M"      // pressed below row 24
           "\x1b[<0;5;26m"      // ... and its release
           "\x1b[<64;5;5M"      // wheel
           "\x1b[<1;5;5M\x1b[<1;5;5m",  // middle button
           0);
    // A release whose press was left out is left out too, so the program never sees half a click.
    EXPECT_TRUE(drain(d).empty());
}

TEST(KeyDecoder, ReleaseOutsideTheScreenOfAHeldButtonStillComes) {
    KeyDecoder d;
    // The press at 10;10 was reported, so its release must be as well or the button would seem
    // stuck. Cell 120;40 is pulled in to the last column and row, 79 and 24.
    d.feed("\x1b[<0;10;10M\x1b[<0;120;40m", 0);
    auto ev = drain(d);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1].code, pc::kLeftUp);
    EXPECT_EQ(ev[1].col, 79);
    EXPECT_EQ(ev[1].row, 24);
    EXPECT_EQ(ev[1].buttons, 0);
}

TEST(KeyDecoder, MouseReportSplitAcrossReadsIsOneEvent) {
    KeyDecoder d;
    // The split falls inside a number: "3" and "3;4" must join to 33;4, which is column 32, row 3.
    d.feed("\x1b[<0;3", 0);
    d.feed("3;4", 5);
    EXPECT_TRUE(d.empty());
    d.feed("M", 10);
    auto ev = drain(d);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, pc::kLeftDown);
    EXPECT_EQ(ev[0].col, 32);
    EXPECT_EQ(ev[0].row, 3);
}

TEST(KeyDecoder, HighBytesAreDroppedWhenTheTerminalIsNotUtf8) {
    KeyDecoder d;
    d.set_utf8(false);
    // Read as UTF-8, 0xE9 would begin a longer character and could take the 'x' with it. Here it
    // is dropped alone.
    d.feed("\xe9x", 0);
    auto ev = drain(d);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(static_cast<uint16_t>(ev[0].code), 0x2D78);
}

}  // namespace

namespace {

// Whatever the terminal babbles, in whatever pieces, the decoder neither
// sticks nor holds bytes back once the line has gone quiet, and every mouse
// event it makes lies on the screen.
TEST(KeyDecoder, RandomBytesInRandomPiecesNeverStickOrLeaveTheScreen) {
    uint32_t seed = 12345;
    // A fixed seed makes each run repeat the same bytes. The low bits of such a generator repeat
    // quickly, so they are shifted away before the remainder is taken.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    // Made of the characters sequences are built from, so whole and nearly whole ones turn up
    // often; about one byte in four is arbitrary instead. The space after \x94 keeps the 'a' out
    // of the hex escape.
    const std::string alphabet = "\x1b[O<;0123456789~^MmABCDHFPZ\x03\r\x7f\xc3\xa9\xe2\x94 aq";
    for (int round = 0; round < 2000; ++round) {
        KeyDecoder d;
        std::string bytes;
        size_t len = next(60);
        for (size_t i = 0; i < len; ++i)
            bytes += next(4) == 0 ? static_cast<char>(next(256)) : alphabet[next(static_cast<uint32_t>(alphabet.size()))];
        int64_t t = 0;
        for (size_t i = 0; i < bytes.size();) {
            size_t n = 1 + next(5);
            d.feed(bytes.substr(i, n), t);
            i += n;
            // Gaps run from 0 to 79 ms, on both sides of the Esc delay, so sequences are sometimes
            // continued and sometimes timed out halfway.
            t += next(80);
            d.tick(t);
        }
        // The last piece was fed no later than t, so any wait it started has run out by now.
        d.tick(t + KeyDecoder::kEscDelayMs);
        ASSERT_EQ(d.deadline_ms(), -1) << testing::PrintToString(bytes);
        pc::Input ev;
        while (d.pop(ev)) {
            if (ev.type != pc::kMouse) continue;
            ASSERT_TRUE(ev.col >= 0 && ev.col < pc::kCols && ev.row >= 0 && ev.row < pc::kRows)
                << testing::PrintToString(bytes);
        }
    }
}

}  // namespace
