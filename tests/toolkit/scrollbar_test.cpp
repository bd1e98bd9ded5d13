/*
 * Feeds hand-made events straight to scroll bars and buttons and checks both the code returned and
 * the cells drawn. No event queue takes part, so each test sets the event's button state itself. A
 * bar's handle() either ignores an event with 0, reports an arrow or a percentage, or answers
 * kUsed while the thumb is being dragged. Buttons answer 1 for a left press on one of their cells
 * and 0 otherwise.
 */
#include <algorithm>

#include "toolkit/zButton.h"
#include "toolkit/zScrollbar.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

class ScrollbarTest : public TalvoTest {
protected:
    // Takes column before row, like the event, while the drawing checks use row before column.
    // held is the button state, stored in shift; a drag needs 1 there.
    static zEvent mouse(int16_t code, int col, int row, int16_t held = 0) {
        zEvent ev;
        ev.type = pc::kMouse;
        ev.code = code;
        ev.col = static_cast<int16_t>(col);
        ev.row = static_cast<int16_t>(row);
        ev.shift = held;
        return ev;
    }
    // The column of cells of a vertical bar as text.
    std::string column(int col, int row, int len) const {
        // Index 0 is the bar's first arrow, so an index in this string is also the cell number
        // along the bar.
        std::string s;
        for (int r = row; r < row + len; ++r) s += static_cast<char>(pc.video.at(r, col).ch);
        return s;
    }
};

TEST_F(ScrollbarTest, VerticalBarHasArrowsTrackAndThumbAtTheTop) {
    // Eight cells from row 5: arrows at rows 5 and 12, track at rows 6 to 11. The thumb takes the
    // highlight colour, the rest the normal one.
    zScrollbar bar(zScrollSpec{5, 18, 8, kSet}, 1, 1);
    EXPECT_EQ(column(18, 5, 8), "\x18\xFE\xB1\xB1\xB1\xB1\xB1\x19");
    EXPECT_EQ(attr_at(5, 18), kSet[1]);
    EXPECT_EQ(attr_at(6, 18), kSet[2]);
    EXPECT_EQ(attr_at(7, 18), kSet[1]);
}

TEST_F(ScrollbarTest, HorizontalBarUsesLeftAndRightArrows) {
    zScrollbar bar(zScrollSpec{20, 10, 5, kSet}, 0, 1);
    EXPECT_EQ(row_text(20, 10, 5), "\x1B\xFE\xB1\xB1\x1A");
    bar.set(100);
    // With three track cells, 100 percent is cell 3, next to the right arrow.
    EXPECT_EQ(row_text(20, 10, 5), "\x1B\xB1\xB1\xFE\x1A");
}

TEST_F(ScrollbarTest, SetMovesTheThumbAlongTheTrack) {
    zScrollbar bar(zScrollSpec{5, 18, 8, kSet}, 1, 1);  // six track cells
    struct Case {
        // Six cells make five steps of 20 percent: 20 gives 1 + 1 = cell 2, and 50 falls at 3.5
        // and goes up to 4. Values outside 0 to 100 are held to the ends.
        int percent, cell;
    } cases[] = {{0, 1}, {20, 2}, {50, 4}, {100, 6}, {150, 6}, {-5, 1}};
    for (const auto& c : cases) {
        bar.set(c.percent);
        std::string col = column(18, 5, 8);
        EXPECT_EQ(col.find('\xFE'), static_cast<size_t>(c.cell)) << c.percent;
        EXPECT_EQ(std::count(col.begin(), col.end(), '\xFE'), 1);
    }
}

TEST_F(ScrollbarTest, HandleCodes) {
    zScrollbar bar(zScrollSpec{5, 18, 8, kSet}, 1, 0);
    struct Case {
        const char* what;
        zEvent ev;
        // Arrow presses give 0x2000 and 0x2001; a press on the track off the thumb gives 0x2200
        // plus the percentage. Row 7 is cell 2, hence (2 - 1) * 20 = 20.
        int code;
    } cases[] = {
        {"press on the up arrow", mouse(pc::kLeftDown, 18, 5), 0x2000},
        {"press on the down arrow", mouse(pc::kLeftDown, 18, 12), 0x2001},
        {"release on an arrow", mouse(pc::kLeftUp, 18, 5), 0},
        {"right press on the bar", mouse(pc::kRightDown, 18, 8), 0},
        {"press beside the bar", mouse(pc::kLeftDown, 19, 5), 0},
        {"press below the bar", mouse(pc::kLeftDown, 18, 13), 0},
        {"move over the bar", mouse(pc::kMoved, 18, 8), 0},
        {"press on the track's last cell", mouse(pc::kLeftDown, 18, 11), 0x2200 + 100},
        {"press on the track's second cell", mouse(pc::kLeftDown, 18, 7), 0x2200 + 20},
    };
    for (const auto& c : cases) EXPECT_EQ(bar.handle(c.ev), c.code) << c.what;
    zEvent key;
    key.type = pc::kKey;
    key.code = static_cast<int16_t>(pc::key::Up);
    EXPECT_EQ(bar.handle(key), 0);
}

TEST_F(ScrollbarTest, DraggedThumbReportsWhereItIsReleased) {
    zScrollbar bar(zScrollSpec{5, 18, 8, kSet}, 1, 0);
    // Row 6 holds the thumb, so this press starts a drag instead of reporting a percentage.
    EXPECT_EQ(bar.handle(mouse(pc::kLeftDown, 18, 6)), zScrollbar::kUsed);
    EXPECT_EQ(bar.handle(mouse(pc::kMoved, 18, 8, 1)), zScrollbar::kUsed);
    EXPECT_EQ(column(18, 5, 8).find('\xFE'), 3u);
    EXPECT_EQ(bar.handle(mouse(pc::kMoved, 25, 20, 1)), zScrollbar::kUsed);  // off the bar: to the end
    EXPECT_EQ(column(18, 5, 8).find('\xFE'), 6u);
    // Once dragging, the column no longer matters. Row 9 is cell 4, and (4 - 1) * 20 = 60; the
    // percentage is reported at release, not during the moves.
    EXPECT_EQ(bar.handle(mouse(pc::kLeftUp, 30, 9)), 0x2200 + 60);
    EXPECT_EQ(bar.handle(mouse(pc::kMoved, 18, 6, 0)), 0);  // the drag is over
    EXPECT_EQ(bar.percent(), 60);
}

TEST_F(ScrollbarTest, ThumbDraggedBeyondTheTopGivesZero) {
    zScrollbar bar(zScrollSpec{5, 18, 8, kSet}, 1, 0);
    bar.set(100);
    EXPECT_EQ(bar.handle(mouse(pc::kLeftDown, 18, 11)), zScrollbar::kUsed);
    // Row 0 is above the bar, so the thumb is held to the first track cell and the code carries 0
    // percent.
    EXPECT_EQ(bar.handle(mouse(pc::kLeftUp, 18, 0)), 0x2200);
}

TEST_F(ScrollbarTest, SavingBarPutsBackWhatItCovered) {
    fill_pattern(pc.video);
    pc::Video before = pc.video;
    {
        zScrollbar bar(zScrollSpec{5, 18, 8, kSet}, 1, 1);
        bar.set(50);
    }
    EXPECT_TRUE(same_screen(before, pc.video));
}

TEST_F(ScrollbarTest, ButtonIsDrawnRelativeToItsParentAndHighlightedWithTheFocus) {
    zScreenArea dialog(5, 10, 15, 44, kSingleSet, 1);
    // Positions are relative to the dialog at (5, 10), which puts OK at row 16, columns 32 to 35,
    // and Cancel at columns 41 to 48.
    zButton ok(11, 22, "OK", kSingleSet, &dialog);
    zButton cancel(11, 31, "Cancel", kSingleSet, &dialog, 0, 0);
    EXPECT_EQ(row_text(16, 32, 4), " OK ");
    EXPECT_EQ(row_text(16, 41, 8), " Cancel ");
    EXPECT_EQ(attr_at(16, 32), kSingleSet[1]);
    ok.focus(true);
    for (int c = 32; c < 36; ++c) EXPECT_EQ(attr_at(16, c), kSingleSet[2]) << c;
    EXPECT_EQ(attr_at(16, 41), kSingleSet[1]);
    struct Case {
        zEvent ev;
        // The presses try the first and last cell of OK, the column just past it, the last cell of
        // Cancel, then a release and the row above.
        int ok, cancel;
    } cases[] = {{mouse(pc::kLeftDown, 32, 16), 1, 0}, {mouse(pc::kLeftDown, 35, 16), 1, 0},
                 {mouse(pc::kLeftDown, 36, 16), 0, 0}, {mouse(pc::kLeftDown, 48, 16), 0, 1},
                 {mouse(pc::kLeftUp, 33, 16), 0, 0},   {mouse(pc::kLeftDown, 33, 15), 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ok.handle(c.ev), c.ok) << c.ev.col << "," << c.ev.row << " " << c.ev.code;
        EXPECT_EQ(cancel.handle(c.ev), c.cancel) << c.ev.col << "," << c.ev.row << " " << c.ev.code;
    }
    // Without a parent the position counts from the screen's corner.
    zButton screen_placed(2, 3, "Go", kSet);
    EXPECT_EQ(row_text(2, 3, 4), " Go ");
}
