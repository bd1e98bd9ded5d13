/*
 * Drives the file selection dialog with scripted keys and mouse events and checks the screens it
 * drew, its result and the name it gave. A test queues the whole input first, then run() shows one
 * dialog until an input ends it. A copy of the screen is kept as each input is taken, so frame(n)
 * shows the effect of the first n inputs and frame(-1) the dialog just before its last one.
 * Pattern, name, kept frames and the current directory carry over from one run to the next within
 * a test, so tests with several runs reset what they depend on.
 */
#include "files_fixture.h"

#include <chrono>
#include <ctime>
#include <cerrno>
#include <filesystem>

#include "shell/criterr.h"
#include "toolkit/zCEHandler.h"
#include "toolkit/zEventQueue.h"

namespace fs = std::filesystem;

namespace {
// The dialog's corner on the screen, as both commands place it.
constexpr int R = 5, C = 10;

void set_mtime(const std::string& name, int year, int month, int day, int hour, int minute) {
    // Fills in local time. The fields count years from 1900 and months from 0, and a negative
    // tm_isdst lets mktime work out daylight saving time, so the hour shown is the hour given.
    struct tm tm {};
    tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
    tm.tm_hour = hour, tm.tm_min = minute, tm.tm_isdst = -1;
    auto t = std::chrono::system_clock::from_time_t(mktime(&tm));
    fs::last_write_time(name, fs::file_time_type::clock::from_sys(t));
}

class FileDialog : public FilesTest {
protected:
    void SetUp() override {
        // Comes first: the base set-up prepares what the rest builds on, and the names below are
        // relative to the current directory.
        FilesTest::SetUp();
        fs::create_directory("beta");
        fs::create_directory("alpha");
        // Two of the four files fit *.adj, one of them in upper case. With "..", alpha and beta
        // that makes the five records many tests count on: "..", alpha, beta, A.ADJ, b.adj.
        for (const char* f : {"b.adj", "A.ADJ", "UHF_D.DEF", "notes"}) TempDir::write(f, std::string("x"));
        // Fills the screen with a character and colour that stand out, so that a cell the dialog
        // fails to put back shows up against the copy taken next.
        for (int r = 0; r < pc::kRows; ++r)
            for (int c = 0; c < pc::kCols; ++c) pc.video.put(r, c, ':', 0x1E);
        before = pc.video;
        pc.keep_frames = true;
    }
    // Runs one dialog over the scripted input: its result and the name it gave.
    int run(int open_mode = 0) {
        {
            // The inner block ends the dialog's life before run() returns, so pc.video then shows
            // the screen after the dialog has cleaned up. Mode 0 is for saving and 1 for opening.
            FileSelect dialog(R, C, save_atr, warning_atr, open_mode, pattern, 16, kPatternRoom);
            result = dialog.select(name);
        }
        return result;
    }
    void type_name(const std::string& text) {
        // Goes to the Name field, clears it from the start to the end and types. That is three
        // inputs plus one for each character, which matters when frames are counted; an empty text
        // just clears the field.
        pc.key(pc::key::AltN);
        pc.key(pc::key::Home);
        pc.key(pc::key::CtrlEnd);
        pc.keys(text);
    }
    // The screen as it stood when the i-th input was taken (negative: from the end).
    const pc::Video& frame(int i) const {
        // A negative index counts back from the last kept frame, so -1 is the screen on which the
        // final input was taken.
        return pc.frames[static_cast<size_t>(i < 0 ? static_cast<int>(pc.frames.size()) + i : i)];
    }
    // One row is 14 cells: the directory mark or a blank, 12 for the name and a blank after it.
    // The entry() function builds its expected text to the same width.
    static std::string list_row(const pc::Video& s, int row) { return s.text(R + 5 + row, C + 4, 14); }
    static std::string name_field(const pc::Video& s) { return s.text(R + 5, C + 27, 12); }
    static std::string count(const pc::Video& s) { return s.text(R + 4, C + 5, 12); }

    char pattern[kPatternRoom + 1] = "*.adj";
    char name[81] = "";
    // Neither 0 nor 1, the two results the tests expect, so a run that gave no result would be
    // noticed.
    int result = -9;
    pc::Video before;
};

// The name may have at most 13 characters, or the count of padding blanks would go below zero.
std::string entry(bool dir, const std::string& n) { return std::string(1, dir ? '\xFE' : ' ') + n + std::string(13 - n.size(), ' '); }
const std::string kEmptyRow = " " + std::string(12, '\xFA') + " ";
}  // namespace

TEST_F(FileDialog, LayoutAtTheCornerWithSubdirectoriesFirstThenFiles) {
    pc.key(pc::key::Esc);
    EXPECT_EQ(run(), 0);
    const auto& s = frame(-1);
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(s.text(R + 1, C + 5, 6), "<Path>");
    // The path must fit in the 35 cells of its field; a longer one is shortened, as a later test
    // shows.
    EXPECT_EQ(s.text(R + 2, C + 4, 35), cwd + std::string(35 - cwd.size(), ' '));
    EXPECT_EQ(count(s), "<Files -  5>");
    EXPECT_EQ(s.at(R + 4, C + 2).ch, 0xFE);
    EXPECT_EQ(list_row(s, 0), entry(true, ".."));
    EXPECT_EQ(list_row(s, 1), entry(true, "alpha"));
    EXPECT_EQ(list_row(s, 2), entry(true, "beta"));
    EXPECT_EQ(list_row(s, 3), entry(false, "A.ADJ"));
    EXPECT_EQ(list_row(s, 4), entry(false, "b.adj"));
    // Five records leave the last three of the eight rows unused; these show the filler character
    // in a colour of their own.
    for (int r = 5; r < 8; ++r) {
        EXPECT_EQ(list_row(s, r), kEmptyRow);
        EXPECT_EQ(s.at(R + 5 + r, C + 6).attr, save_atr[3]);
    }
    EXPECT_EQ(s.text(R + 4, C + 29, 6), "<Name>");
    EXPECT_EQ(name_field(s), "*.adj       ");
    EXPECT_EQ(s.text(R + 7, C + 26, 4), "Time");
    EXPECT_EQ(s.text(R + 8, C + 26, 4), "Date");
    EXPECT_EQ(s.text(R + 11, C + 22, 4), " OK ");
    EXPECT_EQ(s.text(R + 11, C + 31, 8), " Cancel ");
    // Row 0 highlighted; the list active, its letters in the active colour.
    EXPECT_EQ(s.at(R + 5, C + 4).attr, save_atr[2]);
    // The highlight stops before the row's last cell, which keeps the normal colour.
    EXPECT_EQ(s.at(R + 5, C + 17).attr, save_atr[1]);
    EXPECT_EQ(s.at(R + 6, C + 4).attr, save_atr[1]);
    EXPECT_EQ(s.at(R + 4, C + 3).attr, save_atr[4]);
    EXPECT_EQ(s.at(R + 1, C + 6).attr, save_atr[4]);
    EXPECT_EQ(s.at(R + 4, C + 30).attr, save_atr[4]);
    EXPECT_EQ(s.at(R + 5, C + 27).attr, save_atr[1]);
    EXPECT_FALSE(s.cursor_visible);
    // The scroll bar: arrows and track in the highlight, the thumb at the top.
    EXPECT_EQ(s.at(R + 5, C + 18).ch, 0x18);
    // Eight cells make up the bar: an arrow at each end and six of track between them, where the
    // thumb moves.
    EXPECT_EQ(s.at(R + 6, C + 18).ch, 0xFE);
    EXPECT_EQ(s.at(R + 12, C + 18).ch, 0x19);
    // Gone, it leaves the screen as it found it.
    EXPECT_EQ(pc.video.dump(), before.dump());
    EXPECT_EQ(pc.video.at(R + 5, C + 4).attr, 0x1E);
}

TEST_F(FileDialog, StarDotStarListsEveryFileAndBlanksTimeAndDate) {
    // A known time is given to the file first; 14:05 has to show as 2:05 pm.
    set_mtime("A.ADJ", 1995, 3, 3, 14, 5);
    for (int i = 0; i < 3; ++i) pc.key(pc::key::Down);  // onto A.ADJ: its time shows
    type_name("*.*");
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(frame(4).text(R + 7, C + 31, 8), " 2:05 pm");  // taken at Alt+N
    const auto& s = frame(-1);
    // Seven records: "..", two subdirectories and now all four files, whatever their ending.
    EXPECT_EQ(count(s), "<Files -  7>");
    EXPECT_EQ(list_row(s, 3), entry(false, "A.ADJ"));
    // Order is by character code, so upper-case names come before lower-case ones: U before b.
    // Matching a pattern ignores case, but sorting does not.
    EXPECT_EQ(list_row(s, 4), entry(false, "UHF_D.DEF"));
    EXPECT_EQ(list_row(s, 5), entry(false, "b.adj"));
    EXPECT_EQ(list_row(s, 6), entry(false, "notes"));
    EXPECT_EQ(name_field(s), "*.*         ");
    EXPECT_EQ(s.text(R + 7, C + 31, 8), std::string(8, ' '));
    EXPECT_EQ(s.text(R + 8, C + 31, 9), std::string(9, ' '));
    EXPECT_STREQ(pattern, "*.*");  // carried over to the next dialog
}

TEST_F(FileDialog, PatternMatchesWithoutRegardToCaseAndOneMatchingNothingShowsOnlyDirectories) {
    type_name("*.def");
    pc.key(pc::key::Enter);
    type_name("*.nomatch");
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    EXPECT_EQ(run(), 0);
    // Typing "*.def" takes eight inputs and Enter is the ninth, so frame 9 is the first to show
    // the new list.
    EXPECT_EQ(list_row(frame(9), 3), entry(false, "UHF_D.DEF"));
    const auto& s = frame(-1);
    EXPECT_EQ(count(s), "<Files -  3>");
    EXPECT_EQ(list_row(s, 2), entry(true, "beta"));
    EXPECT_EQ(list_row(s, 3), kEmptyRow);
    EXPECT_STREQ(pattern, "*.def");  // "*.nomatch" does not fit the command's pattern
}

TEST_F(FileDialog, TimeAndDateOfTheSelectedFile) {
    struct Case {
        int y, mo, d, h, mi;
        const char* time;
        const char* date;
    } cases[] = {
        {1995, 3, 3, 14, 5, " 2:05 pm", " 3 Mar 95"},
        {2026, 12, 25, 12, 30, "12:30 am", "25 Dec 26"},
        {2000, 1, 1, 0, 15, " 0:15 am", " 1 Jan 00"},
    };
    // A directory of its own holds just ".." and the one file, so a single Down reaches it.
    fs::create_directory("times");
    fs::current_path("times");
    for (auto& c : cases) {
        TempDir::write("t.adj", std::string("x"));
        // Has to come after the write, which sets the file's time to the present.
        set_mtime("t.adj", c.y, c.mo, c.d, c.h, c.mi);
        pc.frames.clear();
        pc.key(pc::key::Down);
        pc.key(pc::key::Esc);
        run();
        EXPECT_EQ(name_field(frame(-1)), "t.adj       ");
        EXPECT_EQ(frame(-1).text(R + 7, C + 31, 8), c.time);
        EXPECT_EQ(frame(-1).text(R + 8, C + 31, 9), c.date);
    }
}

TEST_F(FileDialog, UpOnTheFirstAndDownOnTheLastRecordChangeNothing) {
    pc.key(pc::key::Up);
    // Four of these reach the last of the five records. The last two have nowhere to go, so the
    // final frame equals the one two inputs earlier.
    for (int i = 0; i < 6; ++i) pc.key(pc::key::Down);
    pc.key(pc::key::Esc);
    run();
    EXPECT_EQ(frame(1).dump(), frame(0).dump());
    EXPECT_EQ(frame(1).at(R + 5, C + 4).attr, save_atr[2]);
    EXPECT_EQ(frame(-1).dump(), frame(-3).dump());
    EXPECT_EQ(frame(-1).at(R + 9, C + 4).attr, save_atr[2]);  // on b.adj, the last
    EXPECT_EQ(name_field(frame(-1)), "b.adj       ");
}

TEST_F(FileDialog, WithEightRecordsOrFewerPageKeysAndThumbChangeNothing) {
    // Five records fit in eight rows, so there is nothing to scroll to. Each frame has to equal
    // the first, the one after the press on the track included.
    pc.key(pc::key::PgDn);
    pc.key(pc::key::PgUp);
    pc.mouse(pc::kLeftDown, C + 18, R + 10, 1);  // the track near the bottom
    pc.mouse(pc::kLeftUp, C + 18, R + 10);
    pc.key(pc::key::Esc);
    run();
    for (size_t i = 1; i < pc.frames.size(); ++i) EXPECT_EQ(frame(static_cast<int>(i)).dump(), frame(0).dump()) << i;
}

TEST_F(FileDialog, ManyRecordsScrollByLinesAndPages) {
    for (int i = 0; i < 20; ++i) TempDir::write("f" + std::to_string(10 + i) + ".adj", std::string("x"));
    // 25 records: .., alpha, beta, A.ADJ, b.adj, f10..f29.
    for (int i = 0; i < 8; ++i) pc.key(pc::key::Down);
    // The top record moves by eight: from 1 to 9, then to 17, which is the last possible top
    // because 25 records less 8 rows is 17. The third press therefore changes nothing, Page Up
    // goes back to 9 and the arrow to 8.
    pc.key(pc::key::PgDn);
    pc.key(pc::key::PgDn);
    pc.key(pc::key::PgDn);
    pc.key(pc::key::PgUp);
    pc.mouse(pc::kLeftDown, C + 18, R + 5, 1);  // the up arrow
    pc.key(pc::key::Esc);
    run();
    const auto& scrolled = frame(8);  // after the eighth Down: one line on
    EXPECT_EQ(list_row(scrolled, 0), entry(true, "alpha"));
    EXPECT_EQ(list_row(scrolled, 7), entry(false, "f13.adj"));
    // The highlight has stayed on the bottom row while the list moved up under it.
    EXPECT_EQ(scrolled.at(R + 12, C + 4).attr, save_atr[2]);
    EXPECT_EQ(name_field(scrolled), "f13.adj     ");
    EXPECT_EQ(list_row(frame(9), 0), entry(false, "f14.adj"));  // top 9
    EXPECT_EQ(list_row(frame(10), 0), entry(false, "f22.adj"));  // top 17, the last page
    EXPECT_EQ(list_row(frame(10), 7), entry(false, "f29.adj"));
    EXPECT_EQ(frame(10).at(R + 11, C + 18).ch, 0xFE);  // thumb at the bottom
    EXPECT_EQ(frame(11).dump(), frame(10).dump());      // no further
    EXPECT_EQ(list_row(frame(12), 0), entry(false, "f14.adj"));  // back to top 9
    EXPECT_EQ(list_row(frame(13), 0), entry(false, "f13.adj"));  // up arrow: top 8
}

TEST_F(FileDialog, DoubleClickEntersADirectoryOrAcceptsAFile) {
    // Two clicks on "alpha" 10 hundredths apart: it is entered.
    pc.mouse(pc::kLeftDown, C + 6, R + 6, 1, 100);
    // Times are in hundredths of a second, and the gap between the two releases counts: 105 to 115
    // makes a double click.
    pc.mouse(pc::kLeftUp, C + 6, R + 6, 0, 105);
    pc.mouse(pc::kLeftDown, C + 6, R + 6, 1, 110);
    pc.mouse(pc::kLeftUp, C + 6, R + 6, 0, 115);
    pc.key(pc::key::Esc, 200);
    run();
    EXPECT_EQ(fs::current_path().filename(), "alpha");

    // The first run ended inside alpha. The frames are emptied as well, because their number is
    // checked at the end.
    fs::current_path("..");
    pc.frames.clear();
    // On b.adj: releases 30 hundredths apart are two single clicks ...
    pc.mouse(pc::kLeftDown, C + 6, R + 9, 1, 300);
    pc.mouse(pc::kLeftUp, C + 6, R + 9, 0, 301);
    pc.mouse(pc::kLeftDown, C + 6, R + 9, 1, 330);
    pc.mouse(pc::kLeftUp, C + 6, R + 9, 0, 331);
    // ... and a third within a quarter second of the second accepts it.
    pc.mouse(pc::kLeftDown, C + 6, R + 9, 1, 340);
    pc.mouse(pc::kLeftUp, C + 6, R + 9, 0, 345);
    EXPECT_EQ(run(), 1);
    EXPECT_STREQ(name, "b.adj");
    // One frame for each of the six events: the dialog ended on the last release and took no
    // further input.
    EXPECT_EQ(pc.frames.size(), 6u);
}

TEST_F(FileDialog, OpenModeWantsAnExistingFile) {
    type_name("zz.adj");
    pc.key(pc::key::Enter);
    pc.keys(" ");  // the notice
    type_name("");
    pc.key(pc::key::Enter);
    pc.keys(" ");
    // The file does not fit the pattern and so is not in the list, but in open mode it is enough
    // that it exists.
    type_name("notes");
    pc.key(pc::key::Enter);
    EXPECT_EQ(run(1), 1);
    EXPECT_STREQ(name, "notes");
    int notices = 0;
    for (auto& f : pc.frames)
        if (f.text(R + 6, C + 12, 15) == "Can't find file") ++notices;
    // A notice is on the screen when its dismissing key is taken, so each one gives exactly one
    // frame: one for the unknown name and one for the empty one.
    EXPECT_EQ(notices, 2);
}

TEST_F(FileDialog, EnterWithAnEmptyNameCancelsInSaveMode) {
    // An empty name has nothing to save to, so Enter ends the dialog with 0, where open mode would
    // show its notice.
    type_name("");
    pc.key(pc::key::Enter);
    EXPECT_EQ(run(0), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(FileDialog, OkReturnsTheNameAsItStandsAndCancelCancels) {
    // No Esc is needed, since the press itself ends the dialog. OK hands back whatever the Name
    // field holds, even a pattern, where Enter would list the files again.
    pc.mouse(pc::kLeftDown, C + 23, R + 11, 1);
    EXPECT_EQ(run(), 1);
    EXPECT_STREQ(name, "*.adj");
    pc.mouse(pc::kLeftDown, C + 35, R + 11, 1);
    EXPECT_EQ(run(), 0);
}

TEST_F(FileDialog, TimerCtrlBreakAndTheRightButtonLeaveTheDialogAsItIs) {
    zEQ.set_timer(1);
    pc.ctrl_break(pc.clock() + 50);             // after the timer's tick
    // A press with the right button on a list row must not move the highlight as a left one would.
    pc.mouse(pc::kRightDown, C + 8, R + 6, 2);  // on the second list row
    pc.mouse(pc::kRightUp, C + 8, R + 6);
    pc.mouse(pc::kLeftDown, C + 23, R + 11, 1);  // OK
    EXPECT_EQ(run(), 1);
    EXPECT_STREQ(name, "*.adj");
    // The last frame is taken at the press on OK, after all the other events, so equality shows
    // that none of them left a trace.
    EXPECT_EQ(frame(-1).dump(), frame(0).dump());
}

TEST_F(FileDialog, EnterOnAFileInTheListAccepts) {
    pc.key(pc::key::Down);
    pc.key(pc::key::Enter);  // on "alpha": entered
    pc.key(pc::key::Down);   // nothing there but ".."
    pc.key(pc::key::Enter);  // ".." again
    // Coming back from alpha puts the highlight on the top row again, so four steps lead to b.adj
    // at index 4.
    for (int i = 0; i < 4; ++i) pc.key(pc::key::Down);
    pc.key(pc::key::Enter);
    EXPECT_EQ(run(), 1);
    EXPECT_STREQ(name, "b.adj");
}

TEST_F(FileDialog, LongPathIsShortenedAndTheCursorStaysAfterTheDisplayStart) {
    std::string deep = fs::current_path().string() + "/directory_one/directory_two/three";
    fs::create_directories(deep);
    fs::current_path(deep);
    // The tail begins at the first slash at or after 29 characters before the end.
    size_t slash = deep.find('/', deep.size() - 29);
    std::string shown = "/..." + deep.substr(slash);
    pc.key(pc::key::AltP);
    pc.key(pc::key::Home);
    pc.key(pc::key::Left);
    pc.key(pc::key::Backspace);
    pc.key(pc::key::Esc);
    run();
    EXPECT_EQ(frame(0).text(R + 2, C + 4, 35), shown + std::string(35 - shown.size(), ' '));
    const auto& active = frame(1);
    EXPECT_TRUE(active.cursor_visible);
    EXPECT_EQ(active.cursor_col, C + 4 + static_cast<int>(shown.size()));
    EXPECT_EQ(active.at(R + 2, C + 4).attr, save_atr[4]);
    // The part before this column stands for directories that are not shown, so neither Home, Left
    // nor Backspace may get into it.
    int start_col = C + 4 + 5;  // just after "/.../"
    EXPECT_EQ(frame(2).cursor_col, start_col);
    EXPECT_EQ(frame(3).cursor_col, start_col);
    EXPECT_EQ(frame(4).cursor_col, start_col);
    EXPECT_EQ(frame(4).text(R + 2, C + 4, 35), frame(0).text(R + 2, C + 4, 35));
}

TEST_F(FileDialog, PathTypedAndEnteredChangesDirectoryAndAnUnknownOneBeeps) {
    std::string home = fs::current_path().string();
    pc.key(pc::key::AltP);
    // Alt+P leaves the cursor after the last character, so the typed text is added to the current
    // path and leads into the subdirectory.
    pc.keys("/alpha");
    pc.key(pc::key::Enter);
    pc.key(pc::key::AltP);
    pc.keys("/A:");
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    run();
    EXPECT_EQ(fs::current_path().string(), home + "/alpha");
    // A single chirp is recorded as two entries, so counts of 2 in these tests mean one chirp.
    EXPECT_EQ(pc.beeps.size(), 2u);  // one chirp, for "A:"
    std::string path = home + "/alpha";
    // After the failed change the field shows the real directory again and not the text typed.
    EXPECT_EQ(frame(-1).text(R + 2, C + 4, 35), path + std::string(35 - path.size(), ' '));
    EXPECT_EQ(count(frame(-1)), "<Files -  1>");
}

TEST_F(FileDialog, ParentMarkGoesUpAndInTheRootThereIsNoParent) {
    fs::current_path("alpha");
    // This cell holds the mark that goes to the parent directory.
    pc.mouse(pc::kLeftDown, C + 2, R + 4, 1);
    pc.key(pc::key::Esc);
    run();
    EXPECT_EQ(list_row(frame(-1), 1), entry(true, "alpha"));
    EXPECT_TRUE(pc.beeps.empty());

    fs::current_path("/");
    // The pattern is kept between runs, so it is replaced here by one meant to fit no file in the
    // root.
    std::strcpy(pattern, "*.zq");
    pc.frames.clear();
    pc.mouse(pc::kLeftDown, C + 2, R + 4, 1);
    pc.key(pc::key::Esc);
    run();
    EXPECT_NE(list_row(frame(0), 0), entry(true, ".."));
    EXPECT_EQ(frame(-1).text(R + 2, C + 4, 2), "/ ");
    EXPECT_EQ(pc.beeps.size(), 2u);
}

TEST_F(FileDialog, PressOnTheNameTextPutsTheCursorThere) {
    // The field starts at C + 27, so this cell is the character at index 2. Typing there inserts:
    // "*.adj" becomes "*.xadj".
    pc.mouse(pc::kLeftDown, C + 29, R + 5, 1);  // on the "a" of "*.adj"
    pc.keys("x");
    // The text now ends after six characters, and a press further right puts the cursor straight
    // behind them.
    pc.mouse(pc::kLeftDown, C + 38, R + 5, 1);  // beyond the end
    pc.keys("y");
    // The text still holds a star, so Enter reads the list again instead of ending the dialog, and
    // Esc is needed to leave it.
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(name_field(frame(-1)), "*.xadjy     ");
}

TEST_F(FileDialog, DraggingWithTheLeftButtonMovesTheHighlight) {
    pc.key(pc::key::AltN);
    // The argument after the position is the button state: 1 for left held and 0 for none. A move
    // drags just while the left button is held.
    pc.mouse(pc::kLeftDown, C + 6, R + 5, 1);
    pc.mouse(pc::kMoved, C + 6, R + 7, 1);
    pc.mouse(pc::kMoved, C + 6, R + 8, 1);
    pc.mouse(pc::kMoved, C + 6, R + 6, 0);  // button up: no longer dragging
    pc.mouse(pc::kLeftUp, C + 6, R + 8);
    pc.key(pc::key::Esc);
    run();
    EXPECT_EQ(frame(2).at(R + 5, C + 4).attr, save_atr[2]);
    EXPECT_FALSE(frame(2).cursor_visible);  // the list took the keyboard
    EXPECT_EQ(frame(4).at(R + 8, C + 4).attr, save_atr[2]);
    EXPECT_EQ(frame(4).at(R + 5, C + 4).attr, save_atr[1]);
    // The move without a button pointed at another row, yet the highlight stays on the row reached
    // before.
    EXPECT_EQ(frame(5).dump(), frame(4).dump());
    EXPECT_EQ(name_field(frame(-1)), "A.ADJ       ");  // the release took the file
}

TEST_F(FileDialog, PressOnThePathTextEditsThereNotBeyondItsEnd) {
    std::string cwd = fs::current_path().string();
    // The path starts at C + 4, so this is index 1 and the "#" goes in behind the first slash.
    pc.mouse(pc::kLeftDown, C + 5, R + 2, 1);  // on the second character
    pc.keys("#");
    pc.mouse(pc::kLeftDown, C + 38, R + 2, 1);  // far right
    pc.keys("!");
    // Leaves without Enter, so the edited path is never used to change the directory.
    pc.key(pc::key::Esc);
    run();
    EXPECT_TRUE(frame(1).cursor_visible);
    EXPECT_EQ(frame(1).cursor_col, C + 5);
    std::string want = cwd.substr(0, 1) + "#" + cwd.substr(1) + "!";
    EXPECT_EQ(frame(-1).text(R + 2, C + 4, static_cast<int>(want.size())), want);
}

// Each place the mouse can press answers to its first and last cell and not
// to the cells beside it.  The Name field is active with its cursor on its
// third character, so that each place's answer shows.
TEST_F(FileDialog, EachPlaceAnswersAPressUpToItsEdgesAndNotBeyond) {
    // Rows and columns below are counted from the dialog's corner. They give the list rows 5 to 12
    // and columns 3 to 16, the path columns 4 to 38 of row 2, and the name columns 27 to 38 of row
    // 5.
    enum What { kNothing, kParent, kList, kPath, kName };
    const struct {
        int row, col;
        What what;
    } cases[] = {
        {4, 2, kParent},  {4, 1, kNothing},  {4, 3, kNothing},  {3, 2, kNothing},
        {5, 3, kList},    {12, 3, kList},    {5, 16, kList},    {12, 16, kList},
        {5, 2, kNothing}, {5, 17, kNothing}, {13, 3, kNothing}, {13, 16, kNothing},
        {2, 4, kPath},    {2, 38, kPath},    {2, 3, kNothing},  {2, 39, kNothing},
        {1, 4, kNothing}, {3, 38, kNothing}, {5, 27, kName},    {5, 38, kName},
        {5, 26, kNothing}, {5, 39, kNothing}, {4, 27, kNothing}, {6, 38, kNothing},
    };
    const fs::path start = fs::current_path();
    for (const auto& k : cases) {
        // Each case starts in alpha again, because a press on the parent mark leaves it. The start
        // path is absolute, so this works wherever the case before ended.
        fs::current_path(start / "alpha");
        pc.frames.clear();
        pc.key(pc::key::AltN);
        pc.key(pc::key::Right);
        pc.key(pc::key::Right);
        pc.mouse(pc::kLeftDown, C + k.col, R + k.row, 1);
        pc.key(pc::key::Esc);
        run();
        const pc::Video &before = frame(3), &after = frame(4);
        std::string at = "press at row " + std::to_string(k.row) + ", column " + std::to_string(k.col);
        // Alt+N puts the cursor on the first character at C + 27, and two steps right make C + 29.
        // If this does not hold, the comparison with the next frame means nothing.
        ASSERT_EQ(before.cursor_col, C + 29) << at;
        switch (k.what) {
            case kNothing: {
                // The cursor is compared as well as the cells, since a press that just moved it
                // might leave the cells alike.
                bool same = before.cursor_visible == after.cursor_visible &&
                            before.cursor_row == after.cursor_row && before.cursor_col == after.cursor_col;
                for (int r = 0; r < pc::kRows; ++r)
                    for (int c = 0; c < pc::kCols; ++c) same = same && before.at(r, c) == after.at(r, c);
                EXPECT_TRUE(same) << at << " changed the dialog";
                break;
            }
            case kParent:
                EXPECT_NE(after.text(R + 2, C + 4, 35), before.text(R + 2, C + 4, 35)) << at;
                EXPECT_EQ(list_row(after, 1), entry(true, "alpha")) << at;
                break;
            case kList:
                EXPECT_FALSE(after.cursor_visible) << at << ": the list takes the keyboard";
                break;
            case kPath:
                EXPECT_TRUE(after.cursor_visible) << at;
                EXPECT_EQ(after.cursor_row, R + 2) << at;
                break;
            case kName:
                EXPECT_EQ(after.cursor_row, R + 5) << at;
                // The text has five characters, so the furthest cursor place is column 32; a press
                // at column 38 ends up there and one at 27 stays at 27.
                EXPECT_EQ(after.cursor_col, C + std::min(k.col, 27 + 5)) << at << ": not beyond \"*.adj\"";
                break;
        }
    }
    fs::current_path(start);
}

TEST_F(FileDialog, ListingHoldsAtMost250RecordsSubdirectoriesFirst) {
    // With "..", alpha and beta this makes 13 directories, and the loop below brings the files to
    // 262. Of these 275 records 250 are kept, and the directories come first, so the limit cuts
    // off files.
    for (int i = 0; i < 10; ++i) fs::create_directory("d" + std::to_string(100 + i));
    for (int i = 0; i < 260; ++i) TempDir::write("f" + std::to_string(1000 + i) + ".adj", std::string("x"));
    pc.key(pc::key::End);  // ignored in the list
    pc.key(pc::key::Esc);
    run();
    EXPECT_EQ(count(frame(-1)), "<Files -250>");
    EXPECT_EQ(list_row(frame(-1), 3), entry(true, "d100"));
}

TEST_F(FileDialog, UnreadableDirectoryShowsAnEmptyListAndTheDialogStillWorks) {
    // The directory cannot be searched, so not even ".." is listed. Down and Enter then act on an
    // empty list and must do no harm.
    dosfs::inject_fault(dosfs::Op::Find, EACCES);
    pc.key(pc::key::Down);
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(count(frame(0)), "<Files -  0>");
    EXPECT_EQ(list_row(frame(0), 0), kEmptyRow);
}

TEST_F(FileDialog, DirectoryOnAMediumNotReadyAsksAndCancelLeavesTheDialogAsItWas) {
    // The handler is in force while this object lives. Without it there is no box to ask with, as
    // the next test shows.
    zCEHandler registration(crit_err_handler);
    std::string home = fs::current_path().string();
    // The 1 makes the fault strike once, which is why the retry in the second half of this test
    // succeeds.
    dosfs::inject_fault(dosfs::Op::Chdir, ENOMEDIUM, 1);
    pc.key(pc::key::Down);
    pc.key(pc::key::Enter);  // into "alpha": not ready
    pc.keys("c");
    pc.key(pc::key::Esc);
    run();
    EXPECT_EQ(frame(2).text(10, 27, 25), "        Not ready        ");
    // Frame 1 was taken at Enter and frame 3 after the box was answered. Their being equal means
    // the cancel neither moved the highlight nor read the list again.
    EXPECT_EQ(frame(3).dump(), frame(1).dump());  // the box gone, the dialog as it was
    EXPECT_EQ(fs::current_path().string(), home);
    EXPECT_EQ(pc.beeps.size(), 2u);  // the box's chirp, no beep for a failed change

    pc.frames.clear();
    dosfs::inject_fault(dosfs::Op::Chdir, ENOMEDIUM, 1);
    pc.key(pc::key::Down);
    pc.key(pc::key::Enter);
    pc.keys("r");  // the medium is back
    pc.key(pc::key::Esc);
    run();
    EXPECT_EQ(fs::current_path().string(), home + "/alpha");
}

TEST_F(FileDialog, DirectoryOnAMediumNotReadyWithNoBoxRegisteredIsAFailedChange) {
    std::string home = fs::current_path().string();
    dosfs::inject_fault(dosfs::Op::Chdir, ENOMEDIUM, 1);
    pc.key(pc::key::Down);
    pc.key(pc::key::Enter);  // into "alpha": not ready, and nothing to ask
    pc.key(pc::key::Esc);
    run();
    EXPECT_EQ(pc.beeps.size(), 2u) << "the failed change's chirp";
    // Each kept frame is searched, since a box could have come and gone between the first and the
    // last.
    for (const auto& v : pc.frames) EXPECT_EQ(v.dump().find("Not ready"), std::string::npos) << "no box";
    EXPECT_EQ(fs::current_path().string(), home);
}

TEST_F(FileDialog, FailedChangeBeepsAndRereadsDespiteAnEarlierCancel) {
    {
        // A read on a missing medium, cancelled before the dialog.
        zCEHandler registration(crit_err_handler);
        // This cancel happens outside the dialog. If it were still remembered later, the failed
        // change below could pass for a cancelled one, which neither beeps nor reads the list
        // again.
        dosfs::inject_fault(dosfs::Op::Stat, ENOMEDIUM, 1);
        pc.keys("c");
        EXPECT_EQ(dosfs::file_size("A.ADJ"), -1);
        // The box chirps and leaves a frame of its own; both are thrown away so that the counts
        // below belong to the dialog.
        pc.beeps.clear();
        pc.frames.clear();
    }
    std::string home = fs::current_path().string();
    pc.key(pc::key::Down);
    pc.key(pc::key::Down);
    pc.key(pc::key::Down);  // A.ADJ into the Name field
    pc.key(pc::key::AltP);
    pc.keys("/nowhere");
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    run();
    // The second frame from the end was taken at Enter, before the change was tried, so the chosen
    // file is still in the field.
    EXPECT_EQ(name_field(frame(-2)), "A.ADJ       ");
    EXPECT_EQ(pc.beeps.size(), 2u);  // the chirp
    // Read again: the path as it is, the pattern back in the Name field.
    const auto& s = frame(-1);
    EXPECT_EQ(s.text(R + 2, C + 4, 35), home + std::string(35 - home.size(), ' '));
    EXPECT_EQ(name_field(s), "*.adj       ");
    EXPECT_EQ(list_row(s, 3), entry(false, "A.ADJ"));
    EXPECT_EQ(fs::current_path().string(), home);
}

namespace {
// A directory of long names: shortened in the list with the mark, in name order.
class LongNames : public FileDialog {
protected:
    void SetUp() override {
        FileDialog::SetUp();
        fs::create_directory("long");
        // The files made by the base class stay one level up, so the listing here holds just the
        // names made below.
        fs::current_path("long");
        fs::create_directory("a_long_directory_name");
        for (const char* f : {"twelve_c.adj", "ABCDEFGHIJKL.adj", "thirteen1.adj", ".hidden_and_long.adj"})
            TempDir::write(f, std::string("x"));
        // With the ending this is 81 characters, while name has room for 80 and the closing zero,
        // so the file is left out of the list.
        TempDir::write(std::string(77, 'n') + ".adj", std::string("x"));  // 81: more than a name can hold
    }
    static constexpr const char* kLong = "ABCDEFGHIJKL.adj";
    // Eleven characters and the mark fill the 12 columns of a list name.
    const std::string kShort = std::string("ABCDEFGHIJK") + kMoreMark;
};
}  // namespace

TEST_F(LongNames, AreListedShortenedWithTheMarkInNameOrder) {
    pc.key(pc::key::Down);
    pc.key(pc::key::Down);
    pc.key(pc::key::Esc);
    run();
    const auto& s = frame(-1);
    // "..", one directory and three files. The name beginning with a dot is not listed, nor is the
    // one of 81 characters.
    EXPECT_EQ(count(s), "<Files -  5>");
    EXPECT_EQ(list_row(s, 0), entry(true, ".."));
    EXPECT_EQ(list_row(s, 1), entry(true, std::string("a_long_dire") + kMoreMark));
    EXPECT_EQ(list_row(s, 2), entry(false, kShort));
    // Its 13 characters are one too many, so 11 are kept and the mark follows. The next name has
    // exactly 12 and is shown whole.
    EXPECT_EQ(list_row(s, 3), entry(false, std::string("thirteen1.a") + kMoreMark));
    EXPECT_EQ(list_row(s, 4), entry(false, "twelve_c.adj"));
    EXPECT_EQ(list_row(s, 5), kEmptyRow);
    EXPECT_EQ(name_field(s), kShort);
    EXPECT_EQ(s.text(R + 5, C + 39, 1), " ");  // nothing beyond the field's 12 columns
}

TEST_F(LongNames, AChosenLongNameComesBackWhole) {
    // Enter in open mode: the file exists under its whole name.
    pc.key(pc::key::Down);
    pc.key(pc::key::Down);
    pc.key(pc::key::Enter);
    // The shortened text names no file, so open mode can accept it only if the whole name is kept
    // behind the field.
    EXPECT_EQ(run(1), 1);
    EXPECT_STREQ(name, kLong);
    for (auto& f : pc.frames) EXPECT_NE(f.text(R + 6, C + 12, 15), "Can't find file");
    // OK in save mode.
    std::strcpy(name, "");
    pc.key(pc::key::Down);
    pc.key(pc::key::Down);
    pc.mouse(pc::kLeftDown, C + 23, R + 11, 1);
    // The name was emptied after the first run, so the long name found here must come from this
    // one.
    EXPECT_EQ(run(0), 1);
    EXPECT_STREQ(name, kLong);
}

TEST_F(LongNames, StaysWholeWhileTheKeysOnlyMoveTheCursorAndIsCutByTheFirstChange) {
    struct Case {
        std::vector<uint16_t> keys;  // in the Name field, after Down, Down onto the long name
        std::string field;           // the Name field before Enter
        const char* want;
    } cases[] = {
        {{pc::key::Home, pc::key::Right, pc::key::End, pc::key::of_char('x')}, kShort, kLong},  // x refused
        {{pc::key::End, pc::key::Backspace}, "ABCDEFGHIJK ", "ABCDEFGHIJK"},
        {{pc::key::Home, pc::key::Ins, pc::key::of_char('Z')}, "ZBCDEFGHIJKL", "ZBCDEFGHIJKL"},
    };
    // The first change cuts the name to its first 12 characters, "ABCDEFGHIJKL". Backspace at the
    // end then takes the L away, and typing Z over the A gives "ZBCDEFGHIJKL", with a real L where
    // the mark stood. An x at the end finds the field full and changes nothing, so the whole name
    // survives.
    for (const auto& c : cases) {
        pc.frames.clear();
        pc.key(pc::key::Down);
        pc.key(pc::key::Down);
        pc.key(pc::key::AltN);
        for (uint16_t k : c.keys) pc.key(k);
        pc.key(pc::key::Enter);
        // Save mode, so the cut names are accepted although no such files exist.
        EXPECT_EQ(run(), 1) << c.want;
        // The last frame is taken at Enter, so it shows the field as the keys left it.
        EXPECT_EQ(name_field(frame(-1)), c.field) << c.want;
        EXPECT_STREQ(name, c.want);
    }
}
