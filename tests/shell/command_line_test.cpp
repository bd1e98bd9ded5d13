/*
 * Runs the program with various arguments on a scripted PC without a real screen and checks the
 * exit status, what was drawn, the port or device chosen and the files left behind. The keys a run
 * will ask for are queued before it starts, since nobody is there to press them. Globals and the
 * current directory belong to the whole process, so tests that run the program several times or
 * swap the PC must put such state right themselves.
 */
#include "bench_fixture.h"
#include "tempdir.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "state/globals.h"
#include "shell/talvo.h"

namespace {
const char kUsage0[] = "talvo [-h/?] [-c<n>] ";
const char kBadCom[] = "                 ***   Bad COM port   ***";
const char kBadOption[] = "                  ***   Bad Option   ***";
}  // namespace

class CommandLine : public BenchTest {
protected:
    // The fixture is built anew for each test, so a configuration or trace file written by one is
    // not found by the next.
    TempDir dir;
};

struct UsageCase {
    std::vector<std::string> args;
    const char* first_line;  // the box's first text line
};

TEST_F(CommandLine, UsageAndErrorBoxesAtRow3Column3EndWithStatus1AfterAKey) {
    // A value must be joined to its letter, so "-c" followed by "2" is a bad port. A plain word
    // such as "junk" is passed over and the option after it is still judged.
    const UsageCase cases[] = {
        {{"-h"}, kUsage0},       {{"-H"}, kUsage0},       {{"-?"}, kUsage0},      {{"/?"}, kUsage0},
        {{"-c3"}, kBadCom},      {{"-c4"}, kBadCom},      {{"-c"}, kBadCom},      {{"-c", "2"}, kBadCom},
        {{"-x"}, kBadOption},    {{"-"}, kBadOption},     {{"junk", "-x"}, kBadOption},
        {{"/h"}, kUsage0},       {{"/"}, kBadOption},     {{"-t"}, kBadOption},   {{"-d"}, kBadOption},   {{"-i"}, kBadOption},
        // The trace option is one option among the others.
        {{"-h", "-ttrace.txt"}, kUsage0},                 {{"-ttrace.txt", "-x"}, kBadOption},
        {{"-x", "-t/no-such-dir/trace.txt"}, kBadOption}, {{"-ttrace.txt", "-c3"}, kBadCom},
    };
    for (const auto& c : cases) {
        // A new bench for each case, so that keys, frames and cursor do not carry over from the
        // case before.
        testing_talvo::Bench bench;
        pc::HeadlessPc& box_pc = bench.pc;
        box_pc.key(pc::key::Space);
        EXPECT_EQ(run(c.args), 1) << c.args[0];
        // The notice's frame is at row 3, column 3; its text starts inside it.
        const pc::Video& seen = box_pc.last_frame();
        // The width compared is that of the expected text, trailing blanks included.
        EXPECT_EQ(seen.text(4, 5, static_cast<int>(std::string(c.first_line).size())), c.first_line)
            << c.args[0];
        EXPECT_EQ(seen.at(3, 3).ch, 0xDA) << "single-line frame corner of warning_atr";
        EXPECT_EQ(seen.at(4, 5).attr, 0x70) << "warning_atr normal, Mono";
        EXPECT_EQ(box_pc.video.cursor_row, 0);
        EXPECT_EQ(box_pc.video.cursor_col, 22);
        EXPECT_EQ(box_pc.script_left(), 0u) << "the box waits for one key";
    }
}

TEST_F(CommandLine, TheUsageTextIsShownLineByLine) {
    pc.keep_frames = true;
    pc.key(pc::key::Enter);
    // A bad port shows its own line with the usage text below it, so one run covers both.
    run({"-c9"});
    auto row_text = [this](int r, int c, int n) { return pc.last_frame().text(r, c, n); };
    EXPECT_EQ(row_text(4, 5, 41), kBadCom);
    EXPECT_EQ(row_text(6, 5, 21), "talvo [-h/?] [-c<n>] ");
    EXPECT_EQ(row_text(8, 5, 32), "     -? or -h: Gets this message");
    EXPECT_EQ(row_text(9, 5, 33), "     -c : Specify COM port to use");
    EXPECT_EQ(row_text(10, 5, 29), "                Press any key");
}

TEST_F(CommandLine, ComPortsOneAndTwoAreTakenAndPlainArgumentsIgnored) {
    struct Case {
        std::vector<std::string> args;
        // Counted from 0: -c1 gives 0 and /C2 gives 1.
        int16_t port;
    } cases[] = {{{"-c1"}, 0}, {{"/C2"}, 1}, {{"junk", "-C2", "more"}, 1}, {{"-v3", "-c2"}, 1}};
    for (const auto& c : cases) {
        pc.key(pc::key::Esc);  // the band box: end
        // No case expects 3, so a run that left the port alone would fail the check.
        com_port = 3;
        EXPECT_EQ(run(c.args), 0) << c.args[0];
        EXPECT_EQ(com_port, c.port) << c.args[0];
    }
}

TEST_F(CommandLine, TheCommandLinePortIsNotWrittenToTheConfiguration) {
    pc.key(pc::key::Esc);
    run({"-c2"});
    // COM1 is stored as 0; a 1 here would mean that the option had reached the file.
    EXPECT_EQ(TempDir::read("TALVO.CFG")[62], 0) << "the file was created with COM1 before -c2 was seen";
}

TEST_F(CommandLine, ADeviceOptionNamesTheSerialLine) {
    // The option letter is followed directly by the device. In "/d/dev/ttyUSB7" the first slash
    // marks the option and the rest is the path; the bare name in "/dttyUSB7" gets /dev/ put in
    // front.
    for (const char* arg : {"-d/dev/ttyUSB7", "/d/dev/ttyUSB7", "/dttyUSB7"}) {
        pc.key(pc::key::Esc);
        EXPECT_EQ(run({arg}), 0) << arg;
        EXPECT_EQ(serial_device_path(), "/dev/ttyUSB7") << arg;
    }
}

TEST_F(CommandLine, AnExistingPathIsNotAnOptionAndIsExplainedWithoutAScreen) {
    TempDir::write("trace.txt", std::string("kept\n"));
    const std::string file = dir.path() + "/trace.txt";
    // A slash can begin an option or a path: "/dev/null" could also be read as option d with the
    // value "ev/null". Because the path exists, the user gets an explanation instead.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"/dev/null"}, "talvo: /dev/null is a device, not an option: a serial device is given as -d/dev/null\n"},
        {{"-c2", file}, "talvo: " + file + " is a file, not an option: a trace file is given as -t" + file + "\n"},
        {{dir.path()}, "talvo: " + dir.path() + " is a directory, not an option (-d<device>, -t<file>)\n"},
    };
    for (const auto& c : cases) {
        testing_talvo::Bench bench;
        pc::HeadlessPc& quiet = bench.pc;
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(c.args), 1) << c.args.back();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.says);
        EXPECT_TRUE(quiet.frames.empty()) << "nothing drawn";
        // Other runs create this file at the start, so its absence shows that the program stopped
        // before that.
        EXPECT_FALSE(std::filesystem::exists("TALVO.CFG")) << "nothing written";
    }
    // "kept" and its newline are 5 bytes: the file named by mistake was not emptied as a new trace
    // would be.
    EXPECT_EQ(TempDir::read("trace.txt").size(), 5u);
}

TEST_F(CommandLine, ARememberedLeadIsUsedUnlessTheCommandLineNamesAPort) {
    struct Case {
        std::vector<std::string> args;
        std::string device;
    } cases[] = {{{}, "/dev/serial/by-id/usb-TALVO_Lead_42-if00-port0"},
                 {{"-c2"}, "/dev/ttyS1"},
                 {{"-d/dev/ttyUSB7"}, "/dev/ttyUSB7"}};
    for (const auto& c : cases) {
        // The port and device chosen by the case before are globals and could otherwise decide
        // this one.
        reset_globals();
        TempDir::write("TALVO.DEV", std::string("/dev/serial/by-id/usb-TALVO_Lead_42-if00-port0\n"));
        pc.key(pc::key::Esc);
        EXPECT_EQ(run(c.args), 0);
        EXPECT_EQ(serial_device_path(), c.device);
        EXPECT_TRUE(std::filesystem::exists("TALVO.DEV")) << "the file stays for the next start";
    }
}

namespace {
// A PC on which, at the first look at the keyboard, something changes the
// directory (as the file dialog does) and may remove the one the program started in.
class DirectoryChangingPc : public pc::HeadlessPc {
public:
    explicit DirectoryChangingPc(std::function<void()> change) : change_(std::move(change)) {}
    bool read_input(pc::Input& ev) override {
        // The exchange empties change_ before the call, so the change happens once, at the first
        // read, and later reads go straight to the base class.
        if (change_) std::exchange(change_, nullptr)();
        return HeadlessPc::read_input(ev);
    }

private:
    std::function<void()> change_;
};
}  // namespace

TEST_F(CommandLine, TheProgramEndsInTheDirectoryItStartedIn) {
    std::filesystem::create_directory("elsewhere");
    const std::string start = std::filesystem::current_path().string();
    DirectoryChangingPc moving([] { std::filesystem::current_path("elsewhere"); });
    // Replaces the fixture's PC for this run; the fixture's own must be set again before the test
    // returns, because this one is a local that ends with it.
    pc::set_pc(&moving);
    moving.key(pc::key::Esc);  // the band box: end
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(std::filesystem::current_path().string(), start);
    pc::set_pc(&pc);
}

TEST_F(CommandLine, AStartDirectoryThatHasGoneGivesTheFailedChangeAsExitStatus) {
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    const std::string parent = dir.path();
    DirectoryChangingPc removing([parent] {
        // Moves out before removing the directory, so the process is left in one that still exists
        // when the run ends.
        std::filesystem::current_path(parent);
        std::filesystem::remove_all(parent + "/gone");
    });
    pc::set_pc(&removing);
    removing.key(pc::key::Esc);
    // Esc would normally end the run with 0; the -1 comes from the failed return to the removed
    // directory.
    EXPECT_EQ(run({}), -1);
    pc::set_pc(&pc);
}
