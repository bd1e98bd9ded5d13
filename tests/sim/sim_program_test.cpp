// The qm4400-sim program as TALVO and the end-to-end tests use it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "PollPc.h"
#include "state/allRadioData.h"
#include "fixture.h"
#include "link/radio.h"
#include "pc/serial_termios.h"
#include "toolkit/colours.h"

// Runs the simulator as a child process and judges it from outside, by its output, its log, its
// exit status and the serial exchange. The exchange tests spawn it with start(), open the link
// dir/radio as a serial line, install a PollPc on that line and then drive radio_link through
// tuneStart() and tuneEnd(). The refusal tests run it through a shell and look at the exit status.
// Whoever reaps the spawned child sets pid back to -1, which tells TearDown() that nothing is left
// to kill.
extern char** environ;

namespace {
namespace fs = std::filesystem;

fs::path sim_program() { return fs::read_symlink("/proc/self/exe").parent_path() / "qm4400-sim"; }

class SimProgramRealtime : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(sim_program())) GTEST_SKIP() << "qm4400-sim is not built beside the tests";
        set_link(&radio_link);
        testing_talvo::reset_program_state();
        set_colors(0);
        dir = fs::temp_directory_path() / ("talvo-sim-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The PollPc was a local of the test body and is gone by now, so the global pointer must
        // not outlive the test.
        pc::set_pc(nullptr);
        set_link(nullptr);
        // The guard matters: kill() with -1 would signal every process this user may signal.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void start(std::vector<std::string> args) {
        args.insert(args.begin(), sim_program().string());
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change from here until the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        std::string out = (dir / "stdout").string();
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int r = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        ASSERT_EQ(r, 0);
        // Waits up to 100 x 20 ms = 2 s for the child to make its link; symlink_status looks at
        // the link itself, not at its target.
        for (int i = 0; i < 100 && !fs::exists(fs::symlink_status(dir / "radio")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(fs::symlink_status(dir / "radio")));
    }
    int stop() {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
    std::string log() const {
        std::ifstream f(dir / "sim.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    fs::path dir;
    pid_t pid = -1;
    RadioLink radio_link;
};

}  // namespace

TEST_F(SimProgramRealtime, AnswersOnItsLinkWithItsSerialNumberAndLogsEveryFrame) {
    start({"--link", (dir / "radio").string(), "--log", (dir / "sim.log").string(), "--serial", "QM4400E2",
           "--announce-delay", "100", "--fault", "minus1"});
    std::ifstream printed(dir / "stdout");
    std::string path;
    std::getline(printed, path);
    EXPECT_EQ(path, fs::read_symlink(dir / "radio").string());  // the path for TALVO, on stdout
    pc::TermiosSerial line((dir / "radio").string());
    sim::PollPc pc(line);
    pc::set_pc(&pc);
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_STREQ(radio_link.serial_nr, "QM4400E2");
    EXPECT_EQ(radio_link.tuneEnd(), Outcome::kAcknowledged);
    line.close();

    int status = stop();
    // WIFEXITED is false for a process killed by a signal, so this also shows that the program
    // handles SIGTERM and exits normally.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "radio")));  // the link is cleaned up
    std::string l = log();
    // The last byte is the low byte of the sum of those before it: 21 + 00 + 02 + 2A = 4D, and
    // below B5 + 00 + 02 + 81 = 138, which leaves 38.
    EXPECT_NE(l.find("> 21 00 02 2A 4D"), std::string::npos) << l;
    EXPECT_NE(l.find("> B5 00 02 81 38"), std::string::npos) << l;
    EXPECT_NE(l.find("< B4 00 09 51 4D 34 34 30 30 45 32"), std::string::npos) << l;
    EXPECT_NE(l.find("> D4 00 01 D5"), std::string::npos) << l;
    EXPECT_NE(l.find("end of alignment"), std::string::npos) << l;
}

TEST_F(SimProgramRealtime, HangingUpEndsTheProgramsExchange) {
    start({"--link", (dir / "radio").string(), "--announce-delay", "100", "--fault", "hangup-after=2"});
    pc::TermiosSerial line((dir / "radio").string());
    sim::PollPc pc(line);
    pc::set_pc(&pc);
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    // Given before tuneEnd(), because that call occupies this thread until it returns.
    pc.key(pc::key::Enter, 500);  // the communication error box
    EXPECT_NE(radio_link.tuneEnd(), Outcome::kAcknowledged);
    EXPECT_EQ(pc.beeps.size(), 2u);
    int status = 0;
    // No signal is sent first, so this returns only once the child has ended.
    waitpid(pid, &status, 0);  // it has gone by itself
    pid = -1;
    EXPECT_TRUE(WIFEXITED(status));
}

TEST_F(SimProgramRealtime, RefusesAnUnknownFault) {
    std::string cmd = sim_program().string() + " --fault loud >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(SimProgramRealtime, RefusesBadBenchOptionsAndABenchViewWithoutATerminal) {
    const char* const bad[] = {
        "--band XHF_Z", "--ptt maybe", "--settle -1", "--settle 70000", "--reannounce 0", "--reannounce soon",
        "--unit-seed -3", "--unit-seed 12x", "--bench",  // standard input is not a terminal here
    };
    for (const char* args : bad) {
        // Each run truncates err, so the line read below belongs to this run alone.
        std::string cmd = sim_program().string() + " " + args + " </dev/null >/dev/null 2>" + (dir / "err").string();
        int status = std::system(cmd.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
        std::ifstream err(dir / "err");
        std::string first;
        std::getline(err, first);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(first.rfind("qm4400-sim: ", 0), 0u) << args << ": " << first;
    }
}
