/*
 * Checks two pop-up boxes, a notice and a yes/no decision, by reading the screen once they are
 * built and by feeding input to the calls that wait on them. Construction draws a box and
 * destruction puts the covered screen back, so a block marks how long it is up. The last test
 * covers word wrapping alone, without a screen.
 */
#include "toolkit/zNotice.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

class NoticeTest : public TalvoTest {};

TEST_F(NoticeTest, NoticeIsFramedAroundItsLinesWithOneBlankColumnEachSide) {
    zNotice n(3, 3, kSingleSet, "ab\ncdef");
    EXPECT_EQ(pc.video.at(3, 3).ch, 0xDA);
    EXPECT_EQ(pc.video.at(3, 10).ch, 0xBF);  // width: longest line + 4
    EXPECT_EQ(pc.video.at(6, 3).ch, 0xC0);   // height: lines + 2
    EXPECT_EQ(pc.video.at(6, 10).ch, 0xD9);
    EXPECT_EQ(row_text(4, 3, 8), "\xB3 ab   \xB3");
    EXPECT_EQ(row_text(5, 3, 8), "\xB3 cdef \xB3");
    EXPECT_EQ(attr_at(4, 5), 0x2F);
    // Nothing, not even a shadow, is drawn below the frame.
    EXPECT_EQ(row_text(7, 3, 8), std::string(8, ' '));
}

TEST_F(NoticeTest, NoticeRestoresTheScreenWhenDestroyed) {
    fill_pattern(pc.video);
    pc::Video before = pc.video;
    { zNotice n(10, 25, kSet, "   Don't do that, ..\nIt might do some damage!"); }
    EXPECT_TRUE(same_screen(before, pc.video));
}

TEST_F(NoticeTest, WaitEndsOnKeyPressBreakOrTimerButNotOnMovesOrReleases) {
    struct Case {
        const char* what;
        pc::Input end;
    } cases[] = {{"key", {pc::kKey, static_cast<int16_t>(pc::key::Space), 0, 0, 0}},
                 {"left press", {pc::kMouse, pc::kLeftDown, 5, 5, 1}},
                 {"right press", {pc::kMouse, pc::kRightDown, 5, 5, 2}},
                 {"Ctrl-Break", {pc::kBreak, 0, 0, 0, 0}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The move and the release come first: if either ended the wait, the wrong event would
        // come back and input would be left in the script.
        pc.mouse(pc::kMoved, 4, 4);
        pc.mouse(pc::kLeftUp, 4, 4);
        pc.push(k.end);
        zNotice n(3, 3, kSet, "Problem opening file");
        zEvent ev = n.wait();
        EXPECT_EQ(ev.type, k.end.type);
        EXPECT_EQ(ev.code, k.end.code);
        EXPECT_EQ(pc.script_left(), 0u);
    }
}

TEST_F(NoticeTest, NoticeWithATimerGoesByItselfAfterTheTicks) {
    zNotice n(10, 25, kSet, "Saved OK");
    int32_t start = pc.clock();
    // The PC timer ticks about 18.2 times a second, so 18 ticks take about 99 hundredths, under
    // the limit of 110. Enter stays in the script because the wait ends before it is due.
    zEQ.set_timer(18);
    pc.key(pc::key::Enter, start + 500);  // would come much later
    EXPECT_EQ(n.wait().type, pc::kTimer);
    EXPECT_LT(pc.clock() - start, 110);
    EXPECT_EQ(pc.script_left(), 1u);
}

TEST_F(NoticeTest, DecisionShowsTextAndBothButtonsWithTheFocusOnOk) {
    zDecision d(8, 25, "Quit and Save data to Radio?", kSet);
    // 28 characters of text: 32 wide, 1 line + 4 high.
    EXPECT_EQ(pc.video.at(8, 25).ch, 0xC9);
    EXPECT_EQ(pc.video.at(12, 56).ch, 0xBC);
    EXPECT_EQ(row_text(9, 27, 28), "Quit and Save data to Radio?");
    EXPECT_EQ(row_text(10, 26, 30), std::string(30, ' '));
    std::string buttons = row_text(11, 26, 30);
    EXPECT_EQ(buttons, "        OK     CANCEL         ");
    // The buttons and their gap take 4 + 3 + 8 = 15 of the 30 columns inside the frame; the 7
    // columns left of them put OK at 26 + 7 = 33.
    EXPECT_EQ(d.ok().col(), 33);
    EXPECT_EQ(attr_at(11, 33), 0x70);  // focus
    EXPECT_EQ(attr_at(11, 40), 0x1F);
}

TEST_F(NoticeTest, DecisionAnswers) {
    struct Case {
        const char* what;
        pc::Input ev;
        bool answer;
    };
    auto keyev = [](uint16_t w) { return pc::Input{pc::kKey, static_cast<int16_t>(w), 0, 0, 0}; };
    // Buttons of a box at (8, 25) with a one-line 28-character text: OK at
    // columns 33..36, CANCEL at 40..47, both on row 11.
    const Case cases[] = {
        {"Enter", keyev(pc::key::Enter), true},
        {"y", keyev(pc::key::of_char('y')), true},
        {"Y", keyev(pc::key::of_char('Y')), true},
        {"click on OK", {pc::kMouse, pc::kLeftDown, 34, 11, 1}, true},
        {"Esc", keyev(pc::key::Esc), false},
        {"n", keyev(pc::key::of_char('n')), false},
        {"N", keyev(pc::key::of_char('N')), false},
        {"click on CANCEL", {pc::kMouse, pc::kLeftDown, 47, 11, 1}, false},
        {"right button", {pc::kMouse, pc::kRightDown, 0, 0, 2}, false},
        {"Ctrl-Break", {pc::kBreak, 0, 0, 0, 0}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Ignored on the way: another key, a click beside the buttons, a move.
        pc.key(pc::key::of_char('x'));
        // Column 38 lies in the gap between the buttons, columns 37 to 39, and the move crosses OK
        // without a press.
        pc.mouse(pc::kLeftDown, 38, 11);
        pc.mouse(pc::kMoved, 34, 11);
        pc.push(k.ev);
        zDecision d(8, 25, "Quit and Save data to Radio?", kSet);
        EXPECT_EQ(d.choice(), k.answer);
        EXPECT_EQ(pc.script_left(), 0u);
    }
}

TEST_F(NoticeTest, DecisionIsNotAnsweredByTheTimer) {
    zDecision d(8, 25, "Quit and Save data to Radio?", kSet);
    int32_t start = pc.clock();
    // One tick falls due long before the Enter, so an elapsed time of at least 50 shows that the
    // timer did not answer.
    zEQ.set_timer(1);
    pc.key(pc::key::Enter, start + 50);
    EXPECT_TRUE(d.choice());
    EXPECT_GE(pc.clock() - start, 50);
}

TEST(NoticeWrap, BreaksAtBlanksAndCutsAWordLongerThanALine) {
    // The first two lines of the first case are exactly 30 characters, so a line may fill the
    // width. The long path starts on a new line rather than after "device", is cut into pieces of
    // 20, and its rest shares a line with the next word. The double blank becomes one.
    struct Case {
        const char* text;
        size_t width;
        const char* lines;
    } cases[] = {
        {"TX Power, Wide: the instrument closed the connection, back at 100", 30,
         "TX Power, Wide: the instrument\nclosed the connection, back at\n100"},
        {"device /dev/serial/by-id/usb-FTDI_FT232R_USB_UART-if00 gone", 20,
         "device\n/dev/serial/by-id/us\nb-FTDI_FT232R_USB_UA\nRT-if00 gone"},
        {"two  blanks", 20, "two blanks"},
        {"", 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap_words(c.text, c.width), c.lines) << c.text;
}
