/*
 * Draws through rectangular screen areas and a titled box, then reads the cells back from pc.video
 * to check clipping, colours, clearing, frames, cursor and restoring. Positions given to an area
 * count from its own top left corner, so each check adds the area's origin to get the screen cell.
 * Tests that look for untouched cells first fill the screen with letters, which makes a blank a
 * sure sign of clearing.
 */
#include "toolkit/zBox.h"
#include "toolkit/zScreenArea.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

class ScreenAreaTest : public TalvoTest {};

TEST_F(ScreenAreaTest, SavedAreaLeavesTheScreenExactlyAsBefore) {
    fill_pattern(pc.video);
    // The comparison covers the cursor's position, visibility and shape as well as the cells, so
    // the area has to undo its cursor() call too, not just its text and frame.
    pc::Video before = pc.video;
    {
        zScreenArea area(3, 10, 6, 30, kSet, 1, 1);
        area.rowcol(2, 3);
        area.printf("value %d", 42);
        area.box();
        area.cursor();
        EXPECT_FALSE(same_screen(before, pc.video));
    }
    EXPECT_TRUE(same_screen(before, pc.video));
}

TEST_F(ScreenAreaTest, SavedAreaOpensBlankInItsNormalAttribute) {
    fill_pattern(pc.video);
    zScreenArea area(3, 10, 2, 4, kSet, 1);
    EXPECT_EQ(row_text(3, 10, 4), "    ");
    EXPECT_EQ(row_text(4, 10, 4), "    ");
    EXPECT_EQ(attr_at(4, 13), 0x1F);
    // Column 14 is the first one right of the area. The pattern there is (21 + 14) % 26 = 9, a
    // 'J'.
    EXPECT_EQ(pc.video.at(3, 14).ch, 'A' + (3 * 7 + 14) % 26);  // beside the area: untouched
}

TEST_F(ScreenAreaTest, UnsavedAreaLeavesTheScreenAsItFindsIt) {
    fill_pattern(pc.video);
    pc::Video before = pc.video;
    { zScreenArea area(3, 10, 2, 4, kSet, 0); }
    EXPECT_TRUE(same_screen(before, pc.video));
}

TEST_F(ScreenAreaTest, WritingIsClippedToTheAreaAndTheScreen) {
    zScreenArea area(5, 10, 2, 5, kSet);
    area.rowcol(0, 0);
    // Five of the eight characters fit; the sixth cell read below is column 15, outside the area.
    area.puts("abcdefgh");
    EXPECT_EQ(row_text(5, 10, 6), "abcde ");
    area.rowcol(1, 3);
    // Nine repeats from column 3 of a five-column area leave two on the screen.
    area.putch('x', 9);
    EXPECT_EQ(row_text(6, 10, 6), "   xx ");
    area.rowcol(2, 0);  // below the area
    area.puts("zz");
    EXPECT_EQ(row_text(7, 10, 2), "  ");
    // Starting two columns left of the area, '1' and '2' are dropped but still advance the cursor,
    // so "345" lands on columns 0 to 2 and the old 'd' survives.
    area.rowcol(0, -2);
    area.puts("12345");
    EXPECT_EQ(row_text(5, 8, 6), "  345d");

    // Of the 4 by 10 cells asked for, just rows 23 and 24 and columns 75 to 79 exist, so five
    // characters of each string show.
    zScreenArea edge(23, 75, 4, 10, kSet, 1);  // runs off the screen's corner
    edge.printf("%s", "0123456789");
    edge.rowcol(1, 0);
    edge.puts("ABCDEFGHIJ");
    EXPECT_EQ(row_text(23, 75), "01234");
    EXPECT_EQ(row_text(24, 75), "ABCDE");
}

TEST_F(ScreenAreaTest, NewlineGoesToColumnZeroOfTheNextRow) {
    zScreenArea area(2, 4, 3, 10, kSet);
    area.rowcol(0, 5);
    area.puts("ab\ncd");
    EXPECT_EQ(row_text(2, 9, 2), "ab");
    EXPECT_EQ(row_text(3, 4, 2), "cd");
    EXPECT_EQ(area.row(), 1);
    // The newline reset the column to 0, and "cd" then moved it on by two.
    EXPECT_EQ(area.col(), 2);
}

TEST_F(ScreenAreaTest, TextTakesTheCurrentAttribute) {
    zScreenArea area(0, 0, 2, 20, kSet);
    area.puts("n");
    area.hilite();
    area.puts("h");
    area.tmpattr(0x4E);
    area.puts("t");
    area.normal();
    area.puts("n");
    EXPECT_EQ(attr_at(0, 0), 0x1F);
    EXPECT_EQ(attr_at(0, 1), 0x70);
    EXPECT_EQ(attr_at(0, 2), 0x4E);
    EXPECT_EQ(attr_at(0, 3), 0x1F);
}

TEST_F(ScreenAreaTest, ChatRecoloursCellsWithoutChangingTextOrCursor) {
    zScreenArea area(1, 5, 2, 8, kSet);
    area.puts("abcdefgh");
    area.rowcol(0, 2);
    // Ten cells are asked for but six remain from column 2, so the recolouring ends at screen
    // column 12.
    area.chat(10, 0x4E);
    EXPECT_EQ(row_text(1, 5, 8), "abcdefgh");
    EXPECT_EQ(attr_at(1, 6), 0x1F);
    EXPECT_EQ(attr_at(1, 7), 0x4E);
    EXPECT_EQ(attr_at(1, 12), 0x4E);
    EXPECT_EQ(attr_at(1, 13), 0x07);  // outside the area
    EXPECT_EQ(area.col(), 2);
}

TEST_F(ScreenAreaTest, CleareolAndCleareopBlankOnlyFromTheCursorInsideTheArea) {
    fill_pattern(pc.video);
    zScreenArea area(2, 10, 3, 6, kSet);
    // Area position (1, 2) is screen row 3, column 12; clearing must stop at column 15, the area's
    // last.
    area.rowcol(1, 2);
    area.cleareol();
    EXPECT_EQ(row_text(3, 10, 2), pc.video.text(3, 10, 2));
    EXPECT_EQ(row_text(3, 12, 4), "    ");
    EXPECT_NE(row_text(3, 16, 1), " ");
    area.rowcol(1, 4);
    area.tmpattr(0x30);
    // Clears the rest of the cursor's row and the whole row below it, in the temporary attribute
    // rather than the normal one.
    area.cleareop();
    EXPECT_EQ(row_text(4, 10, 6), "      ");
    EXPECT_EQ(attr_at(4, 15), 0x30);
    EXPECT_NE(row_text(2, 10, 6), "      ");  // above the cursor row: untouched
    EXPECT_NE(row_text(5, 10, 1), " ");      // below the area: untouched
}

TEST_F(ScreenAreaTest, BoxFramesWithDoubleOrSingleLinesByTheSetsFrameStyle) {
    struct Case {
        // Byte 0 of a colour set picks the frame: 0 gives double lines, 1 single. Byte 1 colours
        // it.
        const uint8_t* set;
        uint8_t tl, tr, bl, br, h, v;
    } cases[] = {{kSet, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}, {kSingleSet, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3}};
    for (const auto& k : cases) {
        zScreenArea area(2, 3, 4, 6, k.set, 1);
        area.box();
        auto ch = [&](int r, int c) { return pc.video.at(r, c).ch; };
        EXPECT_EQ(ch(2, 3), k.tl);
        EXPECT_EQ(ch(2, 8), k.tr);
        EXPECT_EQ(ch(5, 3), k.bl);
        EXPECT_EQ(ch(5, 8), k.br);
        EXPECT_EQ(ch(2, 5), k.h);
        EXPECT_EQ(ch(5, 7), k.h);
        EXPECT_EQ(ch(3, 3), k.v);
        EXPECT_EQ(ch(4, 8), k.v);
        EXPECT_EQ(ch(3, 5), ' ');
        EXPECT_EQ(attr_at(2, 3), k.set[1]);
    }
}

TEST_F(ScreenAreaTest, CursorShowsTheAreasCursorAndCursoffParksItBelowTheScreen) {
    zScreenArea area(1, 0, 23, 79, kSet);
    area.rowcol(4, 9);
    area.cursor();
    EXPECT_EQ(pc.video.cursor_row, 5);
    EXPECT_EQ(pc.video.cursor_col, 9);
    EXPECT_TRUE(pc.video.cursor_visible);
    area.cursoff();
    // Row 25 is one past the last screen row, 24.
    EXPECT_EQ(pc.video.cursor_row, 25);
    EXPECT_FALSE(pc.video.cursor_visible);
}

TEST_F(ScreenAreaTest, BoxTitleIsCentredOnTheTopFrameLine) {
    zBox box(4, 10, 5, 20, kSet);
    box.title("Tone");
    // Centring puts the title (20 - 4) / 2 = 8 columns in from the box's left edge at 10.
    EXPECT_EQ(row_text(4, 18, 4), "Tone");
    EXPECT_EQ(pc.video.at(4, 17).ch, 0xCD);
    EXPECT_EQ(pc.video.at(4, 22).ch, 0xCD);
    // These 27 characters exceed the 20-column box, so the title is refused whole and the old one
    // stays.
    box.title("a title far too long for it");
    EXPECT_EQ(row_text(4, 18, 4), "Tone");
}
