/*
 * Drives a Path text field with key codes on a headless PC and checks its text, its cursor and the
 * screen. gen_path loads the text with the cursor at its end, edit takes one key and redraws the
 * field, and disp draws it without a key. The field is 35 columns wide, so longer paths are
 * shortened, and the last tests check how columns of that form map back to offsets in the full
 * text.
 */
#include "fixture.h"

#include "files/Path.h"

namespace {
constexpr int kRow = 7, kCol = 14;
constexpr uint8_t kActive = 0x4F, kNormal = 0x17;

class PathField : public TalvoTest {
protected:
    // Applies keys to a field holding `text` with the cursor at its end.
    Path edited(const std::string& text, std::initializer_list<uint16_t> keys) {
        Path p(kActive, kNormal);
        p.gen_path(text);
        // -1 goes where the last test passes a pressed column, so here only the key acts.
        for (uint16_t k : keys) p.edit(kRow, kCol, -1, k);
        return p;
    }
    static uint16_t ch(char c) { return pc::key::of_char(static_cast<uint8_t>(c)); }
};
}  // namespace

TEST_F(PathField, KeysEditTheTextAsTheTableSays) {
    using namespace pc::key;
    // Two Lefts take the cursor from 4 to 2, so 'x' goes in before 'b' and leaves it at 3. After
    // Ins the same place is typed over: x and y replace b and c, z is appended, and the cursor
    // ends at 5.
    struct Case {
        std::string text;
        std::vector<uint16_t> keys;
        std::string want;
        int cursor;
    } cases[] = {
        {"/abc", {Backspace}, "/ab", 3},
        {"/abc", {Home, Backspace}, "/abc", 0},
        {"/abc", {Home, Del, Del}, "bc", 0},
        {"/abc", {Del}, "/abc", 4},
        {"/abc", {Left, Left, ch('x')}, "/axbc", 3},
        {"/abc", {Left, Left, Ins, ch('x'), ch('y'), ch('z')}, "/axyz", 5},
        {"/abc", {Home, Right, End, Left}, "/abc", 3},
        {"/abc", {CtrlLeft, CtrlRight}, "/abc", 4},
        {"/abc", {Enter, Up, Down, CtrlHome, CtrlEnd, Esc}, "/abc", 4},
        {"/abc", {uint16_t(0x2308)}, "/ab", 3},  // Ctrl+H
    };
    for (auto& c : cases) {
        Path p(kActive, kNormal);
        p.gen_path(c.text);
        for (uint16_t k : c.keys) p.edit(kRow, kCol, -1, k);
        EXPECT_EQ(p.text(), c.want) << c.text;
        EXPECT_EQ(p.cursor(), c.cursor) << c.text;
    }
    EXPECT_TRUE(pc.beeps.empty());
}

TEST_F(PathField, FieldIsRedrawnActiveWithTheCursorAtTheEditingPlace) {
    edited("/usr", {pc::key::Left});
    EXPECT_EQ(row_text(kRow, kCol, 35), "/usr" + std::string(31, ' '));
    EXPECT_EQ(attr_at(kRow, kCol), kActive);
    EXPECT_EQ(attr_at(kRow, kCol + 34), kActive);
    EXPECT_EQ(pc.video.cursor_col, kCol + 3);
    EXPECT_TRUE(pc.video.cursor_visible);
}

TEST_F(PathField, EightyCharactersAtMostAndOtherKeysBeep) {
    Path p = edited(std::string(79, 'a'), {ch('b'), ch('c')});
    EXPECT_EQ(p.text().size(), 79u + 1);
    EXPECT_EQ(pc.beeps.size(), 1u);
    edited("/x", {pc::key::F1, pc::key::Tab});
    // The count runs on over both calls: one beep for the 81st character, then one each for F1 and
    // Tab.
    EXPECT_EQ(pc.beeps.size(), 3u);
}

TEST_F(PathField, LongTextIsShownWithItsHeadThenDotsThenItsTail) {
    // The second path has 39 characters. Its last 29 begin at offset 10 and the first slash among
    // them is at 16, so the tail starts there and the display start is 17.
    struct Case {
        std::string dir, shown;
        int start;
    } cases[] = {
        {std::string(34, 'p'), std::string(34, 'p'), 0},
        {"/home/technician/alignments/qm4400/2026", "/.../alignments/qm4400/2026", 17},
        // No slash in the last 29 characters: the last 29 as they are.
        {"/x/" + std::string(40, 'd'), "/..." + std::string(29, 'd'), 15},  // the display start: the tail's second character
    };
    for (auto& c : cases) {
        Path p(kActive, kNormal);
        p.gen_path(c.dir);
        p.disp(kRow, kCol, false);
        EXPECT_EQ(row_text(kRow, kCol, 35), c.shown + std::string(35 - c.shown.size(), ' ')) << c.dir;
        EXPECT_EQ(p.display_start(), c.start) << c.dir;
        EXPECT_EQ(attr_at(kRow, kCol), kNormal);
    }
}

TEST_F(PathField, CursorNeverGoesBeforeTheDisplayStartOfAShortenedPath) {
    Path p = edited("/home/technician/alignments/qm4400/2026", {pc::key::Home, pc::key::Left, pc::key::Backspace});
    EXPECT_EQ(p.cursor(), 17);
    EXPECT_EQ(p.text(), "/home/technician/alignments/qm4400/2026");
    EXPECT_EQ(pc.video.cursor_col, kCol + 5);  // after "/.../"
    p.edit(kRow, kCol, 3, pc::key::Enter);     // a press on the dots
    EXPECT_EQ(p.cursor(), 17);
    // Column 4 shows offset 16, so a column in the tail maps to itself plus 12: column 6 gives 18.
    // Column 30 would give 42 and is held to the length, 39.
    EXPECT_EQ(p.offset_at(30), static_cast<int>(p.text().size()));
    EXPECT_EQ(p.offset_at(6), 18);
}
