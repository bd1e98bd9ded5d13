/*
 * Drives a scrolling list that shows 10 or 12 rows out of 39 or 104 items. The tests queue input
 * for select() or hand single events to process_event(), then check the result and the rows on
 * screen. The position is top_item(), the count of items above the window, plus current_row(), the
 * highlighted row counted from 1; their sum is the highlighted item. It outlives a call, so
 * select(0) goes on from it.
 */
#include <memory>
#include <string>
#include <vector>

#include "state/allRadioData.h"
#include "fixture.h"
#include "toolkit/colours.h"
#include "toolkit/zEventQueue.h"
#include "widgets/BigMenu.h"

using namespace pc::key;

namespace {
const zMenuData tones = {39, ctcss_tab, nullptr, nullptr};
const zMenuData codes = {104, dcs_tab, nullptr, nullptr};
// The list at row 9, column 45: items on screen rows 10.., text from column 47.
constexpr int kRow = 9, kCol = 45;
}  // namespace

class BigMenuTest : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        set_colors(0);
        zEQ.reset();
        for (int i = 0; i < 104; ++i) all.set(i);
    }
    void TearDown() override {
        menu.reset();  // it puts back what it covered, on this test's PC
        TalvoTest::TearDown();
    }
    BigMenu& open(const zMenuData& data, int16_t rows) {
        menu = std::make_unique<BigMenu>(kRow, kCol, rows, menu3_atr, all, data, nullptr, nullptr);
        return *menu;
    }
    // The item texts shown on the list's rows, and the highlighted row.
    std::vector<std::string> shown(const pc::Video& v, int rows, int len) const {
        std::vector<std::string> s;
        for (int r = 1; r <= rows; ++r) s.push_back(v.text(kRow + r, kCol + 2, len));
        return s;
    }
    int lit_row(const pc::Video& v, int rows) const {
        // 0 means that no row is highlighted and -1 that more than one is, so a highlight left
        // behind by scrolling fails the test.
        int lit = 0;
        for (int r = 1; r <= rows; ++r)
            if (v.at(kRow + r, kCol + 1).attr == menu3_atr[2]) lit = lit ? -1 : r;
        return lit;
    }
    static std::vector<std::string> items(const zMenuData& d, int first, int last) {
        std::vector<std::string> s;
        for (int i = first; i <= last; ++i) s.push_back(d.items[i - 1]);
        return s;
    }
    zBitVecX all{104};
    std::unique_ptr<BigMenu> menu;
};

TEST_F(BigMenuTest, TheStartItemIsCentredAndHighlighted) {
    struct Case {
        int16_t start;
        // With room on both sides the item goes on row 6 of 10: for item 20 the window starts at
        // 20 - 5 = 15. Near the ends it is held inside the list, so item 39 is shown with 30 to
        // 39, not 34 to 43.
        int first, last, lit;
    } cases[] = {{1, 1, 10, 1}, {39, 30, 39, 10}, {20, 15, 24, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        BigMenu& m = open(tones, 10);
        pc.keep_frames = true;
        pc.frames.clear();
        pc.key(Enter);
        EXPECT_EQ(m.select(c.start), c.start);
        const pc::Video& v = pc.frames[0];
        EXPECT_EQ(shown(v, 10, 5), items(tones, c.first, c.last));
        EXPECT_EQ(lit_row(v, 10), c.lit);
        // Closed before the next open(): assigning over a live list would build the new one first,
        // and the old one would then put its covered screen back on top.
        menu.reset();
    }
}

TEST_F(BigMenuTest, FrameTitleAndScrollBarSitAroundTheItems) {
    BigMenu& m = open(tones, 10);
    m.title("CTCSS");
    const pc::Video& v = pc.video;
    // The frame style of the set: single lines for 1, double for 0.
    EXPECT_EQ(v.at(kRow, kCol).ch, menu3_atr[0] ? 0xDA : 0xC9);
    // The tone texts are 5 characters, so the list is 5 + 4 = 9 columns wide and its right frame
    // line is at kCol + 8.
    EXPECT_EQ(v.at(kRow + 11, kCol + 8).ch, menu3_atr[0] ? 0xD9 : 0xBC);
    EXPECT_EQ(v.at(kRow, kCol).attr, menu3_atr[1]);
    EXPECT_EQ(v.text(kRow, kCol + 2, 5), "CTCSS");
    EXPECT_EQ(v.text(kRow + 1, kCol + 1, 7), "  67.0 ");
    EXPECT_EQ(v.at(kRow + 1, kCol + 8).ch, 0x18);   // up arrow on the right frame line
    EXPECT_EQ(v.at(kRow + 10, kCol + 8).ch, 0x19);  // down arrow
    EXPECT_EQ(v.at(kRow + 2, kCol + 8).ch, 0xFE);   // thumb at the top
    menu.reset();
    EXPECT_EQ(v.text(kRow, kCol, 9), std::string(9, ' '));
}

TEST_F(BigMenuTest, UpOnTheFirstAndDownOnTheLastItemChangeNothing) {
    BigMenu& m = open(tones, 10);
    zEvent up{pc::kKey, static_cast<int16_t>(Up), 0, 0, 0};
    zEvent down{pc::kKey, static_cast<int16_t>(Down), 0, 0, 0};
    EXPECT_EQ(m.process_event(up, 0), 0);
    EXPECT_EQ(m.top_item(), 0);
    EXPECT_EQ(m.current_row(), 1);
    // Esc ends select(39) at once; the call just puts the highlight on the last item, with 39 - 10
    // = 29 items above the window.
    pc.key(Esc);
    m.select(39);
    EXPECT_EQ(m.process_event(down, 0), 0);
    EXPECT_EQ(m.top_item(), 29);
    EXPECT_EQ(m.current_row(), 10);
    EXPECT_EQ(shown(pc.video, 10, 5), items(tones, 30, 39));
}

TEST_F(BigMenuTest, ArrowsScrollAtTheEdgesOfTheWindow) {
    BigMenu& m = open(tones, 10);
    // Nine Downs reach row 10 and the tenth scrolls by one, so the window starts at item 2. The
    // ten Ups mirror this.
    for (int i = 0; i < 10; ++i) pc.key(Down);
    pc.key(Enter);
    EXPECT_EQ(m.select(1), 11);
    EXPECT_EQ(shown(pc.video, 10, 5), items(tones, 2, 11));
    EXPECT_EQ(lit_row(pc.video, 10), 10);
    for (int i = 0; i < 10; ++i) pc.key(Up);
    pc.key(Enter);
    EXPECT_EQ(m.select(0), 1);
    EXPECT_EQ(shown(pc.video, 10, 5), items(tones, 1, 10));
    EXPECT_EQ(lit_row(pc.video, 10), 1);
}

TEST_F(BigMenuTest, PageDownStepsThroughThe104CodesThenHighlightsTheLastRow) {
    BigMenu& m = open(codes, 12);
    zEvent pgdn{pc::kKey, static_cast<int16_t>(PgDn), 0, 0, 0};
    std::vector<int> tops;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m.process_event(pgdn, 0), -4);
        tops.push_back(m.top_item());
    }
    // The top moves by 12 until 84 + 12 = 96 is cut to 104 - 12 = 92, the last start that still
    // fills the window. The highlight keeps to row 1 until there is nothing left to scroll.
    EXPECT_EQ(tops, (std::vector<int>{12, 24, 36, 48, 60, 72, 84, 92}));
    EXPECT_EQ(m.current_row(), 1);
    m.process_event(pgdn, 0);
    EXPECT_EQ(m.top_item(), 92);
    EXPECT_EQ(m.current_row(), 12);
    EXPECT_EQ(shown(pc.video, 12, 3), items(codes, 93, 104));
    EXPECT_EQ(lit_row(pc.video, 12), 12);
}

TEST_F(BigMenuTest, PageUpOnTheFirstPageOnlyMovesTheHighlightToRow1) {
    BigMenu& m = open(codes, 12);
    pc.key(Down);
    pc.key(Down);
    pc.key(PgUp);
    pc.key(Enter);
    EXPECT_EQ(m.select(0), 1);
    pc.key(PgUp);
    pc.key(Enter);
    EXPECT_EQ(m.select(50), 38);  // top 43 goes to 31, the highlight stays on row 7
}

TEST_F(BigMenuTest, TheScrollBarsDownArrowScrollsOneItemUnderTheHighlight) {
    BigMenu& m = open(tones, 10);
    pc.key(Down);
    pc.key(Down);
    pc.mouse(pc::kLeftDown, kCol + 8, kRow + 10);
    // Letting the button go on the arrow chooses nothing. The highlight stays on row 3 while the
    // list moves by one, so Enter gives 1 + 3 = 4.
    pc.mouse(pc::kLeftUp, kCol + 8, kRow + 10);
    pc.key(Enter);
    EXPECT_EQ(m.select(1), 4);
    EXPECT_EQ(shown(pc.video, 10, 5), items(tones, 2, 11));
    EXPECT_EQ(lit_row(pc.video, 10), 3);
    // And the up arrow back.
    pc.mouse(pc::kLeftDown, kCol + 8, kRow + 1);
    pc.key(Enter);
    EXPECT_EQ(m.select(0), 3);
}

TEST_F(BigMenuTest, TheThumbReleasedAtAPercentageMovesTheWindow) {
    BigMenu& m = open(codes, 12);
    // Drag the thumb from the top of the track to its bottom (the bar is on
    // column 51, the right frame line of this narrower list).
    pc.mouse(pc::kLeftDown, kCol + 6, kRow + 2);
    // The track lies between the arrows, on rows 2 to 11 of the list. Its bottom stands for the
    // last start, 104 - 12 = 92, and the highlight on row 1 makes that item 93.
    pc.mouse(pc::kMoved, kCol + 6, kRow + 11, 1);
    pc.mouse(pc::kLeftUp, kCol + 6, kRow + 11);
    pc.key(Enter);
    EXPECT_EQ(m.select(1), 93);
    EXPECT_EQ(m.top_item(), 92);
}

TEST_F(BigMenuTest, TheMouseHighlightsByDragAndChoosesOnRelease) {
    BigMenu& m = open(tones, 10);
    pc.mouse(pc::kLeftDown, kCol + 3, kRow + 2);
    pc.mouse(pc::kMoved, kCol + 3, kRow + 5, 1);
    pc.mouse(pc::kMoved, kCol + 3, kRow + 7, 0);  // button up: not a drag
    pc.mouse(pc::kLeftUp, kCol + 3, kRow + 5);
    EXPECT_EQ(m.select(1), 5);
}

TEST_F(BigMenuTest, AReleaseChoosesTheHighlightedItemNotTheRowUnderThePointer) {
    // The last code highlighted on row 12; a click on the up arrow scrolls it
    // to "743"; the button let go over row 4 ("662") still chooses "743".
    BigMenu& m = open(codes, 12);
    pc.mouse(pc::kLeftDown, kCol + 6, kRow + 1);
    pc.mouse(pc::kLeftUp, kCol + 3, kRow + 4);
    // The arrow takes the top from 92 to 91, so row 12 holds item 91 + 12 = 103.
    EXPECT_EQ(m.select(104), 103);
    EXPECT_EQ(lit_row(pc.video, 12), 12);
    EXPECT_EQ(pc.video.text(kRow + 12, kCol + 2, 3), "743");
}

TEST_F(BigMenuTest, AMoveWithBothButtonsHeldIsNoDrag) {
    BigMenu& m = open(tones, 10);
    pc.mouse(pc::kLeftDown, kCol + 3, kRow + 2);
    // A button state of 3 is both buttons down; the highlight stays on row 2, where the press put
    // it.
    pc.mouse(pc::kMoved, kCol + 3, kRow + 6, 3);
    pc.key(Esc);
    EXPECT_EQ(m.select(1), -2);
    EXPECT_EQ(lit_row(pc.video, 10), 2);
}

TEST_F(BigMenuTest, ARightClickAnywhereOrALeftClickOutsideCancels) {
    struct Case {
        const char* what;
        int16_t code;
        int col, row;
    } cases[] = {
        {"right on an item", pc::kRightDown, kCol + 3, kRow + 3},
        {"right far away", pc::kRightDown, 2, 2},
        {"left outside", pc::kLeftDown, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BigMenu& m = open(tones, 10);
        pc.mouse(c.code, c.col, c.row);
        EXPECT_EQ(m.select(5), -2);
        menu.reset();
    }
}

TEST_F(BigMenuTest, EscCancelsAndAClickOnTheFrameIsIgnored) {
    BigMenu& m = open(tones, 10);
    pc.mouse(pc::kLeftDown, kCol, kRow + 3);
    pc.key(Esc);
    EXPECT_EQ(m.select(1), -2);
    // The empty script shows that Esc closed the list, not the click before it.
    EXPECT_EQ(pc.script_left(), 0u);
}

TEST_F(BigMenuTest, TimerAndCtrlBreakNeitherCloseNorChangeTheList) {
    BigMenu& m = open(tones, 10);
    pc.ctrl_break();
    zEQ.set_timer(1);
    // Enter is due after the tick, so the list has met both events by then; a zMenu would have
    // ended with -3.
    pc.key(Enter, 50);
    EXPECT_EQ(m.select(7), 7);
    EXPECT_EQ(pc.script_left(), 0u);
}

TEST_F(BigMenuTest, ABarredItemIsSkippedAndCannotBeChosen) {
    // Bits count from 0, so this bars item 2. It comes before open() so that the list is drawn
    // with the item barred.
    all.clear(1);
    BigMenu& m = open(tones, 10);
    EXPECT_EQ(pc.video.at(kRow + 2, kCol + 2).attr, menu3_atr[3]);
    pc.key(Down);
    pc.key(Enter);
    EXPECT_EQ(m.select(1), 3);
    pc.mouse(pc::kLeftUp, kCol + 3, kRow + 2);
    pc.key(Enter);
    EXPECT_EQ(m.select(0), 3);
}
