/*
 * Runs the whole text interface, with its menu bar, main window and message line, against scripted
 * input. The fixture's source() helper waits for one result and leaves the event that ended the
 * wait in ev. A choice comes back as a positive command code; -3 means that a menu was closed or
 * that a timer or Ctrl-Break came, and -4 hands the event to the caller. Pull-downs are gone from
 * the screen when source() returns, so tests of an open one read a kept frame instead.
 */
#include "shell/menus.h"
#include "toolkit/colours.h"
#include "toolkit/zTUI.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {
const char kStatus[] = "  <Space> for change Test Parameters   F10 for menus ";

// Fills s up to a full row. It must not be longer than 80 characters: the subtraction is unsigned
// and would wrap round to a huge count.
std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }
}  // namespace

class TuiTest : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        // The colours are set first because the constructor draws with them at once.
        set_colors(0);
        tui_ = std::make_unique<zTUI>(scr_spec, msg_spec, menu_spec, kStatus);
    }
    void TearDown() override {
        tui_.reset();
        TalvoTest::TearDown();
    }
    // redraw asks for the status line to be put back on entry; 0 leaves the last item's comment
    // standing.
    int source(int16_t redraw = 1) {
        int16_t out = 0;
        return tui_->source(ev, out, redraw);
    }
    std::unique_ptr<zTUI> tui_;
    zEvent ev;
};

TEST_F(TuiTest, BuildsTheBarTheMainWindowAndTheStatusLine) {
    EXPECT_EQ(row_text(0), padded(" Files  General  Advanced  Help"));
    for (int c = 0; c < 80; ++c) {
        // Titles begin with a blank, so the hot letter stands one column right of title_col(): F
        // at 1 for the title at 0, A at 17 for the title at 16.
        bool hot = c == 1 || c == 8 || c == 17 || c == 27;
        EXPECT_EQ(attr_at(0, c), hot ? menu_atr[4] : menu_atr[1]) << c;
    }
    EXPECT_EQ(row_text(12), std::string(80, ' '));
    EXPECT_EQ(attr_at(12, 40), main_atr[1]);
    EXPECT_EQ(row_text(24), padded(kStatus));
    EXPECT_EQ(attr_at(24, 79), msg_atr[1]);
    EXPECT_EQ(tui_->title_col(1), 0);
    EXPECT_EQ(tui_->title_col(2), 7);
    EXPECT_EQ(tui_->title_col(3), 16);
    EXPECT_EQ(tui_->title_col(4), 26);
    EXPECT_EQ(tui_->area(0).top(), 1);
    EXPECT_EQ(tui_->area(1).top(), 24);
}

TEST_F(TuiTest, DestroyingItClearsTheScreen) {
    tui_.reset();
    pc::Video blank;
    blank.clear();
    for (int r = 0; r < pc::kRows; ++r) EXPECT_EQ(row_text(r), blank.text(r)) << r;
    EXPECT_EQ(attr_at(0, 0), 0x07);
}

TEST_F(TuiTest, SourceCodes) {
    using namespace pc::key;
    struct Case {
        const char* what;
        std::vector<pc::Input> script;
        int code;
        int16_t ev_type;
    };
    auto k = [](uint16_t w) { return pc::Input{pc::kKey, static_cast<int16_t>(w), 0, 0, 0}; };
    auto m = [](int16_t code, int col, int row, int16_t b = 0) {
        return pc::Input{pc::kMouse, code, static_cast<int16_t>(col), static_cast<int16_t>(row), b};
    };
    const pc::Input brk{pc::kBreak, 0, 0, 0, 0}, timer{pc::kTimer, 0, 0, 0, 0};
    // The item codes work out as menu number * 256 + place in the menu, separators counted: TX
    // Deviation is 3 * 256 + 2 = 770 and EXit is 256 + 6 = 262. For the mouse, item n is on screen
    // row n + 1, so row 4 of the third menu gives 771.
    const Case cases[] = {
        {"F10 Enter: Open", {k(F10), k(Enter)}, 257, pc::kKey},
        {"Save", {k(F10), k(Down), k(Enter)}, 258, pc::kKey},
        {"Down skips the separator to Configure", {k(F10), k(Down), k(Down), k(Enter)}, 260, pc::kKey},
        {"Up wraps to EXit", {k(F10), k(Up), k(Enter)}, 262, pc::kKey},
        {"hot letter X of EXit", {k(F10), k(of_char('x'))}, 262, pc::kKey},
        {"Alt+G, Tone Deviation", {k(AltG), k(Down), k(Enter)}, 514, pc::kKey},
        {"Alt+A, hot D of TX Deviation", {k(AltA), k(of_char('d'))}, 770, pc::kKey},
        {"Alt+H, About", {k(AltH), k(Enter)}, 1025, pc::kKey},
        {"Alt+F, Open", {k(AltF), k(of_char('o'))}, 257, pc::kKey},
        {"Right to General", {k(F10), k(Right), k(Enter)}, 513, pc::kKey},
        {"Left wraps to Help", {k(F10), k(Left), k(Enter)}, 1025, pc::kKey},
        {"Right wraps from Help to Files", {k(AltH), k(Right), k(Enter)}, 257, pc::kKey},
        {"Receive by arrows", {k(F10), k(Right), k(Right), k(Down), k(Down), k(Enter)}, 771, pc::kKey},
        {"an opening key switches menus", {k(F10), k(AltA), k(Enter)}, 769, pc::kKey},
        {"Space, PgUp, PgDn, F1 do nothing in a pull-down",
         {k(F10), k(Space), k(PgUp), k(PgDn), k(F1), k(Enter)}, 257, pc::kKey},
        {"click on a title, release, click on an item",
         {m(pc::kLeftDown, 18, 0), m(pc::kLeftUp, 18, 0), m(pc::kLeftDown, 20, 4), m(pc::kLeftUp, 20, 4)},
         771, pc::kMouse},
        {"drag from a title onto an item",
         {m(pc::kLeftDown, 28, 0), m(pc::kMoved, 28, 1, 1), m(pc::kMoved, 28, 2, 1), m(pc::kLeftUp, 28, 2)},
         1025, pc::kMouse},
        {"click on another title while a menu is open", {k(F10), m(pc::kLeftDown, 30, 0), k(Enter)}, 1025,
         pc::kKey},
        {"Esc closes", {k(F10), k(Esc)}, -3, pc::kKey},
        {"right button closes", {k(F10), m(pc::kRightDown, 50, 12, 2)}, -3, pc::kMouse},
        {"left press off the menu closes", {k(F10), m(pc::kLeftDown, 50, 12)}, -3, pc::kMouse},
        {"click on the open title closes", {k(AltG), m(pc::kLeftDown, 9, 0)}, -3, pc::kMouse},
        {"F10 in a menu closes", {k(AltG), k(F10)}, -3, pc::kKey},
        {"Ctrl-Break in a menu", {k(F10), k(Down), brk}, -3, pc::kBreak},
        {"timer in a menu", {k(AltA), timer}, -3, pc::kTimer},
        {"Ctrl-Break outside", {brk}, -3, pc::kBreak},
        {"timer outside", {timer}, -3, pc::kTimer},
        {"Space is the caller's", {k(Space)}, -4, pc::kKey},
        {"a click in the main window is the caller's", {m(pc::kLeftDown, 40, 10)}, -4, pc::kMouse},
        {"a click on the bar off the titles is the caller's", {m(pc::kLeftDown, 60, 0)}, -4, pc::kMouse},
        {"a move is the caller's", {m(pc::kMoved, 3, 0)}, -4, pc::kMouse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one tui_, so a pull-down left open by one of them would upset the next.
        for (const auto& e : c.script) pc.push(e);
        EXPECT_EQ(source(), c.code);
        EXPECT_EQ(ev.type, c.ev_type);
        EXPECT_EQ(pc.script_left(), 0u);
    }
}

TEST_F(TuiTest, CallersEventComesBackWhole) {
    pc.mouse(pc::kLeftDown, 40, 10);
    EXPECT_EQ(source(), -4);
    EXPECT_EQ(ev.code, pc::kLeftDown);
    EXPECT_EQ(ev.col, 40);
    EXPECT_EQ(ev.row, 10);
    pc.key(pc::key::Space);
    EXPECT_EQ(source(), -4);
    EXPECT_EQ(static_cast<uint16_t>(ev.code), pc::key::Space);
}

TEST_F(TuiTest, OpenPullDownHangsBelowItsHighlightedTitle) {
    // Keeps the screen as it stood at each input, since the pull-down is closed again when
    // source() returns: frame 0 belongs to Alt+A, frame 1 to Esc.
    pc.keep_frames = true;
    pc.key(pc::key::AltA);
    pc.key(pc::key::Esc);
    EXPECT_EQ(source(), -3);
    const pc::Video& snap = pc.frames.at(1);  // as it stood when Esc was pressed
    // " Advanced" at columns 16..24 in the highlight, the others as before.
    for (int c = 16; c < 25; ++c) EXPECT_EQ(snap.at(0, c).attr, menu_atr[2]) << c;
    EXPECT_EQ(snap.at(0, 25).attr, menu_atr[1]);
    EXPECT_EQ(snap.at(0, 1).attr, menu_atr[4]);
    // A single-line frame (menu_atr byte 0 is 1) from row 1, column 16: the
    // 12-character widest item + 4 wide, 3 items + 2 high.
    EXPECT_EQ(snap.at(1, 16).ch, 0xDA);
    EXPECT_EQ(snap.at(1, 31).ch, 0xBF);
    EXPECT_EQ(snap.at(5, 16).ch, 0xC0);
    EXPECT_EQ(snap.text(2, 17, 14), " TX Power     ");
    EXPECT_EQ(snap.at(2, 17).attr, menu_atr[2]);
    // Item text starts at column 16 + 2 = 18 and the D is at index 3, hence column 21.
    EXPECT_EQ(snap.at(3, 21).attr, menu_atr[4]);  // D of "TX Deviation"
    EXPECT_EQ(snap.text(24), padded("Adjust TX Power (High, Mid, Low)"));
    // Closed: the bar as it was.
    EXPECT_EQ(attr_at(0, 16), menu_atr[1]);
    EXPECT_EQ(attr_at(0, 17), menu_atr[4]);
}

TEST_F(TuiTest, SeparatorsOfTheFilesMenuAreBarredAndNeverHighlighted) {
    pc.keep_frames = true;
    pc.key(pc::key::F10);
    pc.key(pc::key::Esc);
    source();
    const pc::Video& snap = pc.frames.at(1);
    EXPECT_EQ(snap.text(4, 2, 9), std::string(9, '\xC4'));
    EXPECT_EQ(snap.at(4, 2).attr, menu_atr[3]);
    EXPECT_EQ(snap.at(7, 3).attr, menu_atr[4]);  // X of "EXit" at position 1
    for (uint16_t key : {pc::key::Down, pc::key::Up}) {
        pc.key(pc::key::F10);
        // The pull-down opens on item 1, and items 1, 2, 4 and 6 are allowed. Of seven steps four
        // make a full round, and the other three end on item 6 going down (262) or item 2 going up
        // (258).
        for (int i = 0; i < 7; ++i) pc.key(key);  // four allowed items: round once and three more
        pc.key(pc::key::Enter);
        EXPECT_EQ(source(), key == pc::key::Down ? 262 : 258);
    }
}

TEST_F(TuiTest, ClosedMenuLeavesTheScreenBeneathAsItWas) {
    auto& main = tui_->area(0);
    // The main window is filled with text so that a cell the menus failed to put back would show.
    for (int r = 0; r < 23; ++r) {
        main.rowcol(r, 0);
        main.printf("row %02d of the main window, with some text to be covered", r);
    }
    pc.video.cursor_row = 5;
    pc.video.cursor_col = 9;
    pc::Video before = pc.video;
    // Files, General and Advanced open one after another, so closing one menu to open the next is
    // covered too.
    pc.key(pc::key::F10);
    pc.key(pc::key::Right);
    pc.key(pc::key::Right);
    pc.key(pc::key::Down);
    pc.key(pc::key::Enter);
    EXPECT_EQ(source(), 770);
    // Row 24 is left out: the item's comment stays there after the menu closes.
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 80; ++c) ASSERT_EQ(pc.video.at(r, c), before.at(r, c)) << r << "," << c;
    EXPECT_EQ(pc.video.cursor_row, 5);
    EXPECT_EQ(pc.video.cursor_col, 9);
}

TEST_F(TuiTest, CommentStaysOnTheMessageLineUntilTheStatusIsAskedFor) {
    pc.key(pc::key::F10);
    pc.key(pc::key::Down);
    pc.key(pc::key::Down);
    pc.key(pc::key::Esc);
    // The status is redrawn on entry, before the menu writes its comment; drawn on exit, it would
    // wipe out the comment expected below.
    EXPECT_EQ(source(), -3);
    EXPECT_EQ(row_text(24), padded("Configure PC diplay, COM Port."));
    pc.mouse(pc::kMoved, 10, 10);
    EXPECT_EQ(source(0), -4);
    EXPECT_EQ(row_text(24), padded("Configure PC diplay, COM Port."));
    pc.mouse(pc::kMoved, 10, 11);
    EXPECT_EQ(source(1), -4);
    EXPECT_EQ(row_text(24), padded(kStatus));
}

TEST_F(TuiTest, ItemsWithoutCommentLeaveAnEmptyMessageLine) {
    pc.key(pc::key::AltG);
    // Down goes to Tone Deviation, which has no comment: the line must be blanked, not left with
    // what it showed before.
    pc.key(pc::key::Down);
    pc.key(pc::key::Esc);
    source();
    EXPECT_EQ(row_text(24), std::string(80, ' '));
    EXPECT_EQ(attr_at(24, 0), msg_atr[1]);
}

// A menu set whose items carry their commands: an item put in before another
// changes the other's place but not its command.
TEST_F(TuiTest, AnItemsCommandIsItsOwnWhereverItStands) {
    const char* const items[] = {"New", "Open", "Save"};
    const int16_t hot[] = {'N', 'O', 'S'};
    const zMenuData pulldown = {3, items, nullptr, hot};
    const char* const title[] = {" Files"};
    const int16_t tlab[] = {'F'};
    const zBitVec16 all(0x0007);
    const zBitVec* const accept[] = {&all};
    const uint16_t keys[] = {pc::key::AltF};
    // "New" pushes Open and Save to places 2 and 3, yet they must still give their own commands.
    // The 9 shows that a command is returned as it stands, not worked out from menu and place,
    // which would give 257.
    const int cmds[] = {9, kCmdOpen, kCmdSave};
    const int* const commands[] = {cmds};
    const zMenSysSpec spec = {{1, title, nullptr, tlab}, menu_atr, accept, &pulldown, keys, commands};
    // The old interface has to go first: it clears the screen when destroyed and would otherwise
    // wipe out what the new one has drawn.
    tui_.reset();
    tui_ = std::make_unique<zTUI>(scr_spec, msg_spec, spec, kStatus);
    for (auto [key, code] : {std::pair{'o', int(kCmdOpen)}, {'s', int(kCmdSave)}, {'n', 9}}) {
        pc.key(pc::key::AltF);
        pc.key(pc::key::of_char(static_cast<uint8_t>(key)));
        EXPECT_EQ(source(), code) << key;
    }
}
