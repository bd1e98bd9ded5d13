/*
 * Drives a pop-up menu with scripted keys, mouse input and timer ticks, then checks the code it
 * returns and the cells it draws. The fixture builds a four-item menu whose comments go to a
 * message area on the bottom row. The highlight stays in the menu between calls: select(0) goes on
 * from it, while another number asks for that item.
 */
#include "shell/menus.h"
#include "toolkit/colours.h"
#include "toolkit/zMenu.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {
// Four rows, the third barred.
const char* const items[] = {"TX Power", "Max. Deviation", "Barred", "SQ Narrow"};
const char* const comments[] = {"Press PTT", "Inject 1KHz", "never", ""};
// The low byte is the letter and the high byte its position in the text: 0x0300 | 'N' marks the N
// at index 3 of "SQ Narrow".
const int16_t hot[] = {'T', 'M', 'B', 0x0300 | 'N'};
const zMenuData rows = {4, items, comments, hot};
// Bit 0 stands for item 1: 0x000B is binary 1011, which allows items 1, 2 and 4 and bars item 3.
const zBitVec16 allowed(0x000B);
}  // namespace

class MenuTest : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        msg_ = std::make_unique<zScreenArea>(24, 0, 1, 80, kSingleSet);
        menu_ = std::make_unique<zMenu>(5, 20, kSet, allowed, rows, msg_.get(), nullptr, 1);
    }
    void TearDown() override {
        // The menu was given a bare pointer to the message area, so it goes first; both must be
        // gone before the base class tears down.
        menu_.reset();
        msg_.reset();
        TalvoTest::TearDown();
    }
    std::unique_ptr<zScreenArea> msg_;
    // The menu at (5, 20): items on screen rows 6..9, item text from column 22.
    std::unique_ptr<zMenu> menu_;
};

TEST_F(MenuTest, SelectCodes) {
    struct Case {
        const char* what;
        std::vector<pc::Input> script;
        int code;
    };
    auto k = [](uint16_t w) { return pc::Input{pc::kKey, static_cast<int16_t>(w), 0, 0, 0}; };
    auto m = [](int16_t code, int col, int row, int16_t b = 0) { return pc::Input{pc::kMouse, code, static_cast<int16_t>(col), static_cast<int16_t>(row), b}; };
    // A plain choice returns the item number, and some keys add an offset to it: 20 for Space, 40
    // for PgUp, 60 for PgDn, 128 for F1. PgDn gives 64 because Up has first wrapped from item 1 to
    // item 4. Negative codes mean that nothing was chosen.
    const Case cases[] = {
        {"Enter on the first item", {k(pc::key::Enter)}, 1},
        {"Enter after Down", {k(pc::key::Down), k(pc::key::Enter)}, 2},
        {"hot letter", {k(pc::key::of_char('m'))}, 2},
        {"hot letter upper case", {k(pc::key::of_char('N'))}, 4},
        {"hot letter of a barred item", {k(pc::key::of_char('b')), k(pc::key::Enter)}, 1},
        {"left release on an item", {m(pc::kLeftDown, 25, 7), m(pc::kLeftUp, 25, 7)}, 2},
        {"left release on a barred item", {m(pc::kLeftUp, 25, 8), k(pc::key::Enter)}, 1},
        {"Space", {k(pc::key::Down), k(pc::key::Space)}, 22},
        {"PgUp", {k(pc::key::PgUp)}, 41},
        {"PgDn", {k(pc::key::Up), k(pc::key::PgDn)}, 64},
        {"F1", {k(pc::key::Down), k(pc::key::F1)}, 2 + 128},
        {"Esc", {k(pc::key::Esc)}, -2},
        {"right button", {m(pc::kRightDown, 70, 20, 2)}, -2},
        {"timer", {{pc::kTimer, 0, 0, 0, 0}}, -3},
        {"Ctrl-Break", {{pc::kBreak, 0, 0, 0, 0}}, -3},
        {"unused key and left press outside are ignored",
         {k(pc::key::of_char('z')), m(pc::kLeftDown, 70, 20), k(pc::key::Enter)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& ev : c.script) pc.push(ev);
        // The same menu serves all the cases, so select(1) puts the highlight back on item 1
        // before the script is read.
        EXPECT_EQ(menu_->select(1), c.code);
        EXPECT_EQ(pc.script_left(), 0u);
    }
}

TEST_F(MenuTest, TimerSetOnTheQueueEndsSelectWithMinus3) {
    zEQ.set_timer(2);
    EXPECT_EQ(menu_->select(0), -3);
    EXPECT_EQ(menu_->last_event.type, pc::kTimer);
}

TEST_F(MenuTest, UpAndDownWrapAndSkipTheBarredItem) {
    struct Case {
        int start;
        uint16_t key;
        int lands;
    } cases[] = {{2, pc::key::Down, 4}, {4, pc::key::Up, 2}, {4, pc::key::Down, 1},
                 {1, pc::key::Up, 4},   {2, pc::key::End, 4}, {4, pc::key::Home, 1}};
    for (const auto& c : cases) {
        pc.key(c.key);
        pc.key(pc::key::Enter);
        EXPECT_EQ(menu_->select(c.start), c.lands) << "from " << c.start << " key " << std::hex << c.key;
    }
}

TEST_F(MenuTest, SelectZeroKeepsTheHighlightWhereItWas) {
    // Down moves to item 2 and PgUp returns 2 + 40 = 42; the two calls after it still find the
    // highlight on 2.
    pc.key(pc::key::Down);
    pc.key(pc::key::PgUp);
    EXPECT_EQ(menu_->select(0), 42);
    pc.key(pc::key::Enter);
    EXPECT_EQ(menu_->select(0), 2);
    pc.key(pc::key::Enter);
    EXPECT_EQ(menu_->select(3), 2);  // a barred start item presets nothing
}

TEST_F(MenuTest, ItemsAreDrawnInTheSetsAttributes) {
    pc.key(pc::key::Down);
    pc.key(pc::key::Esc);
    menu_->select(1);
    // Frame: 14-character widest text + 4 columns, 4 items + 2 rows.
    EXPECT_EQ(pc.video.at(5, 20).ch, 0xC9);
    EXPECT_EQ(pc.video.at(10, 37).ch, 0xBC);
    EXPECT_EQ(row_text(6, 21, 16), " TX Power       ");
    EXPECT_EQ(row_text(7, 21, 16), " Max. Deviation ");
    EXPECT_EQ(attr_at(6, 21), 0x1F);   // normal
    EXPECT_EQ(attr_at(6, 22), 0x1E);   // hot letter T
    EXPECT_EQ(attr_at(6, 23), 0x1F);
    for (int c = 21; c < 37; ++c) EXPECT_EQ(attr_at(7, c), 0x70) << c;  // highlight, hot letter too
    EXPECT_EQ(attr_at(8, 22), 0x18);   // barred: no hot letter
    EXPECT_EQ(attr_at(9, 25), 0x1E);   // N at position 3 of "SQ Narrow"
}

TEST_F(MenuTest, HighlightedItemsCommentIsOnTheCommentAreasFirstRow) {
    msg_->puts("  <Space> for change Test Parameters   F10 for menus ");
    pc.key(pc::key::Esc);
    menu_->select(2);
    // The 11-character comment is followed by 69 blanks, which wipe out the longer status text
    // written before.
    EXPECT_EQ(row_text(24), std::string("Inject 1KHz") + std::string(69, ' '));
    EXPECT_EQ(attr_at(24, 79), 0x2F);
    pc.key(pc::key::Up);
    pc.key(pc::key::Up);  // wraps past the barred item onto the empty comment
    pc.key(pc::key::Esc);
    menu_->select(0);
    EXPECT_EQ(row_text(24), std::string(80, ' '));
}

TEST_F(MenuTest, LeftPressAndDragHighlightAndReleaseChooses) {
    pc.mouse(pc::kLeftDown, 30, 6);
    pc.mouse(pc::kMoved, 30, 7, 1);
    pc.mouse(pc::kMoved, 30, 8, 1);  // barred: the highlight stays on item 2
    pc.mouse(pc::kMoved, 60, 8, 1);  // outside
    pc.key(pc::key::Space);
    EXPECT_EQ(menu_->select(1), 22);
    EXPECT_EQ(attr_at(7, 30), 0x70);
    EXPECT_EQ(row_text(24, 0, 11), "Inject 1KHz");
    pc.mouse(pc::kMoved, 30, 9);     // no button held: no move
    // Columns 21 to 36 of an item's row take the mouse. The release picks the item under the
    // pointer, 1, although the highlight was still on 2.
    pc.mouse(pc::kLeftUp, 36, 6);    // last column of item 1's row
    EXPECT_EQ(menu_->select(0), 1);
    pc.mouse(pc::kLeftUp, 37, 6);    // on the frame
    pc.key(pc::key::Enter);
    EXPECT_EQ(menu_->select(0), 1);
}

TEST_F(MenuTest, RefreshRedrawsChangedTextsKeepingTheHighlight) {
    static char text[] = "TX Power    12";
    const char* const changing[] = {text, "Max. Deviation"};
    const zMenuData data = {2, changing, nullptr, nullptr};
    zBitVec16 all(0x3);
    zMenu m(12, 0, kSet, all, data, nullptr, nullptr, 1);
    pc.key(pc::key::Down);
    pc.key(pc::key::Up);
    pc.key(pc::key::PgUp);
    EXPECT_EQ(m.select(0), 41);
    // The menu reads the texts through its pointers again on refresh(), so a change in the buffer
    // shows. Index 13 is the last digit: 12 becomes 13.
    text[13] = '3';
    m.refresh();
    EXPECT_EQ(row_text(13, 1, 16), " TX Power    13 ");
    EXPECT_EQ(attr_at(13, 1), 0x70);
}

TEST_F(MenuTest, ClosingTheMenuRestoresTheScreen) {
    fill_pattern(pc.video);
    // Taken after the pattern has covered the fixture's menu and before m opens, since this is the
    // state m must give back.
    pc::Video before = pc.video;
    {
        zMenu m(5, 20, kSet, allowed, rows, nullptr, nullptr, 1);
        m.title("General Alignment");
        pc.key(pc::key::Esc);
        m.select(0);
    }
    EXPECT_TRUE(same_screen(before, pc.video));
}

TEST_F(MenuTest, SeparatorsOfTheFilesMenuAreNeverHighlighted) {
    set_colors(0);
    zMenu files(1, 0, menu_atr, file_act, file_menu, msg_.get(), nullptr, 1);
    // Items 3 and 5 are separators: four Downs visit 2, 4, 6 and then wrap to 1, and Up goes back
    // to 6. Space adds 20 and leaves the highlight in place for the next select(0).
    const uint16_t path[] = {pc::key::Down, pc::key::Down, pc::key::Down, pc::key::Down, pc::key::Up};
    const int expect[] = {2, 4, 6, 1, 6};
    for (int i = 0; i < 5; ++i) {
        pc.key(path[i]);
        pc.key(pc::key::Space);
        EXPECT_EQ(files.select(0), expect[i] + 20) << i;
    }
    pc.key(pc::key::of_char('x'));
    EXPECT_EQ(files.select(1), 6);
    EXPECT_EQ(attr_at(7, 2), menu_atr[2]);
}
