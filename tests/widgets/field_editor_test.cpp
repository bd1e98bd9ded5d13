/*
 * Runs the text, integer and double field editors against scripted input and checks what they
 * leave in the value, on the screen row, at the cursor and in the list of beeps. Input is queued
 * on pc before edit is called, because edit itself consumes the script until some event ends it.
 * The return codes tie the tests together: 0 for Esc and whatever counts as Esc, 1 for Enter, 2
 * for Up, 3 for Down, and 4 when a single given key was applied without ending the edit.
 */
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "toolkit/display.h"
#include "toolkit/zEventQueue.h"
#include "toolkit/zStringEditor.h"
#include "widgets/Double_editor.h"
#include "widgets/Number_editor.h"

using namespace pc::key;

namespace {
constexpr int kRow = 7, kCol = 39;
}

class FieldEditorTest : public TalvoTest {
protected:
    // The event queue is shared by the tests, so it is reset in case an earlier one left something
    // in it, such as a set timer. Attribute 0x1E is the colour that the drawing test later expects
    // in the field's cells.
    void SetUp() override {
        TalvoTest::SetUp();
        zEQ.reset();
        display::set_attr(0x1E);
    }
    // Only queues the keys; nothing is handled until edit runs, so a script has to contain a key
    // that ends the edit.
    void script(const std::vector<uint16_t>& ks) {
        for (uint16_t k : ks) pc.key(k);
    }
};

// The key table, on a 16-character field edited from the keyboard.
TEST_F(FieldEditorTest, StringEditorKeyTable) {
    struct Case {
        const char* what;
        const char* text;
        // 1 starts the editor in insert mode, 0 in overwrite mode.
        int insert;
        int start;
        std::vector<uint16_t> keys;
        const char* after;
        int result;
        int pos;
    };
    const uint16_t a = of_char('a'), x = of_char('x');
    // The Esc row, traced: from "abc" with the cursor at 1, x gives "axbc", Del gives "axc",
    // Backspace gives "ac" with the cursor back at 1, and Esc restores "abc" without moving the
    // cursor. In the all-blank row the cursor starts at 2 but ends at 0, since it cannot stay
    // beyond the stripped text.
    const Case cases[] = {
        {"insert puts the character before the cursor", "abc", 1, 1, {x, Enter}, "axbc", 1, 2},
        {"overwrite replaces the character under the cursor", "abc", 0, 1, {x, Enter}, "axc", 1, 2},
        {"overwrite appends after the last character", "abc", 0, 3, {x, Enter}, "abcx", 1, 4},
        {"backspace in insert mode removes", "abc", 1, 2, {Backspace, Enter}, "ac", 1, 1},
        {"backspace in overwrite mode blanks", "abc", 0, 2, {Backspace, Enter}, "a c", 1, 1},
        {"ASCII backspace as well", "abc", 1, 3, {0x0008, Enter}, "ab", 1, 2},
        {"backspace at the start does nothing", "abc", 1, 0, {Backspace, Enter}, "abc", 1, 0},
        {"Del in insert mode removes under the cursor", "abc", 1, 0, {Del, Enter}, "bc", 1, 0},
        {"Del in overwrite mode types a blank", "abc", 0, 0, {Del, Enter}, " bc", 1, 1},
        {"Left and Right stop at the ends", "ab", 1, 0, {Left, Right, Right, Right, x, Enter}, "abx", 1, 3},
        {"Ctrl+Left to the previous word start", "one two three", 1, 8, {CtrlLeft, x, Enter}, "one xtwo three", 1, 5},
        {"Ctrl+Left twice", "one two three", 1, 8, {CtrlLeft, CtrlLeft, x, Enter}, "xone two three", 1, 1},
        {"Ctrl+Left inside a word goes to its start", "one two three", 1, 10, {CtrlLeft, x, Enter}, "one two xthree", 1, 9},
        {"Ctrl+Right to the next word start", "one two three", 1, 1, {CtrlRight, x, Enter}, "one xtwo three", 1, 5},
        {"Ctrl+Right past the last word goes to the end", "one two", 1, 5, {CtrlRight, x, Enter}, "one twox", 1, 8},
        {"Home and End", "abc", 1, 1, {End, x, Home, a, Enter}, "aabcx", 1, 1},
        {"Ins switches to overwrite", "abc", 1, 0, {Ins, x, Enter}, "xbc", 1, 1},
        {"Ctrl+End erases to the end", "abcdef", 1, 2, {CtrlEnd, Enter}, "ab", 1, 2},
        {"Ctrl+Home erases up to the cursor", "abcdef", 1, 2, {CtrlHome, Enter}, "cdef", 1, 0},
        {"Esc puts the text back", "abc", 1, 1, {x, Del, Backspace, Esc}, "abc", 0, 1},
        {"Enter strips trailing blanks", "ab   ", 0, 0, {Enter}, "ab", 1, 0},
        {"a text of blanks becomes empty", "   ", 0, 2, {Up}, "", 2, 0},
        {"Down ends as 3", "abc", 0, 0, {Down}, "abc", 3, 0},
        {"a key outside the characters beeps", "abc", 1, 0, {F2, Enter}, "abc", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh editor per case, so the mode switched by Ins in one row cannot carry over into
        // the next.
        zStringEditor ed(16, static_cast<int16_t>(c.insert));
        char text[32];
        std::strcpy(text, c.text);
        script(c.keys);
        // The 1 makes edit read keys from the script, and the final 0 means that no first key is
        // handed in.
        EXPECT_EQ(ed.edit(kRow, kCol, text, 1, c.start, 0), c.result);
        EXPECT_STREQ(text, c.after);
        EXPECT_EQ(ed.last_pos(), c.pos);
        // Padding to the full 16 cells also catches old characters left on screen after the text
        // got shorter.
        EXPECT_EQ(row_text(kRow, kCol, 16), (std::string(c.after) + std::string(16, ' ')).substr(0, 16));
        EXPECT_EQ(pc.video.cursor_col, kCol + c.pos);
    }
}

TEST_F(FieldEditorTest, TheTextNeverGrowsPastTheWidth) {
    zStringEditor ed(3, 1);
    char text[8] = "abc";
    pc.keys("xy");
    pc.key(Enter);
    EXPECT_EQ(ed.edit(kRow, kCol, text, 1, 1, 0), 1);
    EXPECT_STREQ(text, "abc");
    // The field is already full, so x and y are each refused with a beep.
    EXPECT_EQ(pc.beeps.size(), 2u);

    // Overwrite mode can still grow the text when the cursor stands behind the last character, so
    // that position needs its own check. The beeps add up to three.
    zStringEditor over(3, 0);
    pc.keys("x");
    pc.key(Enter);
    over.edit(kRow, kCol, text, 1, 3, 0);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(pc.beeps.size(), 3u);
}

TEST_F(FieldEditorTest, OneGivenKeyIsAppliedAndReturns4) {
    zStringEditor ed(5, 0);
    char text[8] = "12";
    // With 0 in place of the 1, edit handles just the key passed last and returns, so nothing is
    // queued here. The 9 replaces the 1 and the cursor moves to 1.
    EXPECT_EQ(ed.edit(kRow, kCol, text, 0, 0, of_char('9')), 4);
    EXPECT_STREQ(text, "92");
    EXPECT_EQ(ed.last_pos(), 1);
    EXPECT_EQ(row_text(kRow, kCol, 5), "92   ");
    EXPECT_EQ(ed.edit(kRow, kCol, text, 0, 2, Esc), 0);
    EXPECT_STREQ(text, "92");
}

TEST_F(FieldEditorTest, ShowDrawsTheFieldInTheCurrentAttribute) {
    zStringEditor ed(4, 0);
    char text[8] = "";
    pc.key(Esc);
    ed.edit(kRow, kCol, text, 1, 0, 0);
    EXPECT_EQ(row_text(kRow, kCol, 4), "    ");
    for (int c = kCol; c < kCol + 4; ++c) EXPECT_EQ(attr_at(kRow, c), 0x1E);
    // The cell right after the field must keep another attribute, which shows that exactly four
    // cells were painted.
    EXPECT_NE(attr_at(kRow, kCol + 4), 0x1E);
}

TEST_F(FieldEditorTest, NumberEditorWidth3Value7TypedOver) {
    Number_editor ed(3);
    int16_t v = 7;
    // Frames are kept because the opening display is gone by the time edit returns.
    pc.keep_frames = true;
    pc.keys("12");
    pc.key(Enter);
    EXPECT_EQ(ed.edit(kRow, kCol, &v, 0), 1);
    // The field starts in overwrite mode: 1 replaces the 7 and 2 is appended. Inserting would have
    // given 127.
    EXPECT_EQ(v, 12);
    // What showed when the first key was pressed: 7 and two blanks, cursor on the 7.
    const pc::Video& first = pc.frames.front();
    EXPECT_EQ(first.text(kRow, kCol, 3), "7  ");
    EXPECT_EQ(first.cursor_row, kRow);
    EXPECT_EQ(first.cursor_col, kCol);
    EXPECT_TRUE(first.cursor_visible);
    EXPECT_FALSE(pc.video.cursor_visible);
}

TEST_F(FieldEditorTest, NumberEditorStoresWhatTheTextSays) {
    struct Case {
        const char* what;
        int16_t width;
        int16_t value;
        std::vector<uint16_t> keys;
        int16_t stored;
        size_t beeps;
    };
    // Without a range, whatever number the text starts with is stored: "1-2" gives 1 and an empty
    // field gives 0. In the last row 9 replaces the 4 of 45, giving 95.
    const Case cases[] = {
        {"Esc after typing stores the old value", 3, 255, {of_char('1'), of_char('0'), Esc}, 255, 0},
        {"a letter beeps and changes nothing", 3, 42, {of_char('a'), Enter}, 42, 1},
        {"signs are accepted anywhere, conversion stops at the second", 3, 0,
         {of_char('1'), of_char('-'), of_char('2'), Enter}, 1, 0},
        {"a leading minus gives a negative number", 3, 0, {of_char('-'), of_char('5'), Enter}, -5, 0},
        {"Ctrl+Home at the end empties the field", 3, 123, {End, CtrlHome, Enter}, 0, 0},
        {"typing 300", 3, 12, {of_char('3'), of_char('0'), of_char('0'), Enter}, 300, 0},
        {"Up ends the edit with the number too", 2, 45, {of_char('9'), Up}, 95, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Beeps accumulate within a test, so each case starts its count from zero.
        pc.beeps.clear();
        Number_editor ed(c.width);
        int16_t v = c.value;
        script(c.keys);
        ed.edit(kRow, kCol, &v, 0);
        EXPECT_EQ(v, c.stored);
        EXPECT_EQ(pc.beeps.size(), c.beeps);
    }
}

// With a range, only a whole number inside it ends the edit; anything else
// rings the bell at Enter (Up, Down) and the edit goes on, so Esc is the way out.
TEST_F(FieldEditorTest, ARangedNumberEditorEndsOnlyOnANumberInItsRange) {
    struct Case {
        const char* typed;
        uint16_t end;
        bool taken;
        int16_t stored;
    };
    const Case cases[] = {
        {"255", Enter, true, 255}, {"256", Enter, false, 9}, {"0", Enter, true, 0},   {"-1", Enter, false, 9},
        {"+7", Enter, true, 7},    {" 8", Down, true, 8},    {"1-2", Enter, false, 9}, {"", Enter, false, 9},
        {"-", Enter, false, 9},    {"300", Up, false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pc.beeps.clear();
        Number_editor ed(3, 0, 255);
        int16_t v = 9;
        // The cursor starts at the first character, so Ctrl+End clears the 9 before the case's
        // text is typed.
        pc.key(CtrlEnd);
        pc.keys(c.typed);
        pc.key(c.end);
        // A refused number keeps the edit open, so Esc must follow to end it and bring back the 9.
        // If the number were wrongly accepted, this Esc would remain in the script and the last
        // check would fail.
        if (!c.taken) pc.key(Esc);
        int16_t result = ed.edit(kRow, kCol, &v, 0);
        EXPECT_EQ(result, c.taken ? (c.end == Enter ? 1 : c.end == Up ? 2 : 3) : 0);
        EXPECT_EQ(v, c.stored);
        EXPECT_EQ(pc.beeps.size(), c.taken ? 0u : 1u);
        EXPECT_EQ(pc.script_left(), 0u);
    }
}

TEST_F(FieldEditorTest, NumberEditorFirstKeyThenInteractive) {
    Number_editor ed(3);
    int16_t v = 200;
    pc.keys("5");
    pc.key(Enter);
    // The given 4 replaces the 2, the typed 5 follows it.
    ed.edit(kRow, kCol, &v, of_char('4'));
    // The third digit of 200 is never typed over, hence 450 and not 45.
    EXPECT_EQ(v, 450);
}

TEST_F(FieldEditorTest, AValueWiderThanTheFieldStaysInsideIt) {
    Number_editor ed(2);
    int16_t v = -32000;
    // The bar stands in the first cell behind the field and would be overwritten if the value
    // spilled out.
    display::move(kRow, kCol + 2);
    display::puts("|");
    pc.key(Enter);
    ed.edit(kRow, kCol, &v, 0);
    EXPECT_EQ(row_text(kRow, kCol, 3), "-3|");
    // Enter stores what the field's text says, so the cut-off "-3" replaces -32000.
    EXPECT_EQ(v, -3);

    Double_editor de(6);
    double d = 1e300;
    pc.key(Enter);
    de.edit(kRow, kCol, &d, 1, 0);
    // The first six characters of 1e300 written out are 100000, and that is what is read back.
    EXPECT_EQ(d, 100000.0);
}

TEST_F(FieldEditorTest, MouseMovesAreIgnoredAndTheRightReleaseEndsAsEsc) {
    Number_editor ed(3);
    int16_t v = 99;
    pc.keys("1");
    pc.mouse(pc::kMoved, 10, 10);
    pc.mouse(pc::kLeftDown, 10, 10);
    pc.mouse(pc::kLeftUp, 10, 10);
    pc.mouse(pc::kRightDown, 10, 10);
    pc.keys("2");
    pc.mouse(pc::kRightUp, 10, 10);
    EXPECT_EQ(ed.edit(kRow, kCol, &v, 0), 0);
    EXPECT_EQ(v, 99);
    // An empty script proves that the moves, the left click and the right press did not end the
    // edit early.
    EXPECT_EQ(pc.script_left(), 0u);
}

TEST_F(FieldEditorTest, TimerAndCtrlBreakEndAsEsc) {
    for (int type : {pc::kBreak, pc::kTimer}) {
        SCOPED_TRACE(type);
        Number_editor ed(3);
        int16_t v = 17;
        pc.keys("3");
        if (type == pc::kBreak)
            pc.ctrl_break();
        else
            zEQ.set_timer(1);
        EXPECT_EQ(ed.edit(kRow, kCol, &v, 0), 0);
        // The 3 typed beforehand is discarded, as with a real Esc.
        EXPECT_EQ(v, 17);
    }
}

TEST_F(FieldEditorTest, DoubleEditorShowsSixCharactersWithOneDecimal) {
    struct Case {
        double value;
        // 1000.0 fills the six cells exactly, while 337.5 leaves one to be blanked.
        const char* shown;
    } cases[] = {{1000.0, "1000.0"}, {337.5, "337.5 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Double_editor ed(6);
        double d = c.value;
        pc.key(Esc);
        ed.edit(kRow, kCol, &d, 1, 0);
        EXPECT_EQ(row_text(kRow, kCol, 6), c.shown);
        EXPECT_EQ(d, c.value);
    }
}

TEST_F(FieldEditorTest, DoubleEditorTakesAPointAndRefusesLetters) {
    Double_editor ed(6);
    double d = 1000.0;
    pc.key(CtrlEnd);
    pc.keys("2e5.25");
    pc.key(Enter);
    ed.edit(kRow, kCol, &d, 1, 0);
    // Only the e is refused, leaving "25.25". The second decimal typed by the user survives,
    // although the value was shown with one.
    EXPECT_DOUBLE_EQ(d, 25.25);
    EXPECT_EQ(pc.beeps.size(), 1u);
}
