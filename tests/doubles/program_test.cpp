// The instrument-double program as the end-to-end tests start it.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tempdir.h"

// Runs the instrument-double program as a child process and checks what it prints, what it answers
// on its loopback port and how it exits. start() spawns it with its output and errors on pipes,
// port() reads the address line it prints, exchange() makes one request over TCP, and status()
// waits for its end. The fixture tracks one child and three pipe ends at a time, and each start()
// overwrites them.
extern char** environ;

namespace {
namespace fs = std::filesystem;

// Found through the running test binary's own path, so the working directory does not matter.
fs::path program() { return fs::read_symlink("/proc/self/exe").parent_path() / "instrument-double"; }

// The program with its standard input a pipe (or /dev/null) and its output
// and errors read back.
class DoubleProgramRealtime : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(program())) GTEST_SKIP() << "instrument-double is not built beside the tests";
    }
    void TearDown() override {
        // Positive only while a child has not been reaped. The guard matters because kill() with
        // -1 signals every process the user may signal.
        if (child_pid > 0) {
            kill(child_pid, SIGKILL);
            waitpid(child_pid, nullptr, 0);
        }
        for (int fd : {child_in, child_out, child_err})
            if (fd >= 0) ::close(fd);
    }
    void start(std::vector<std::string> args, bool stdin_pipe = true) {
        // The program name goes in before the pointers below are collected, since an insertion can
        // move the strings. args is held by value, so they stay valid through the spawn.
        args.insert(args.begin(), program().string());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2], out[2], err[2];
        // One failed call gives -1, which the OR keeps non-zero. O_CLOEXEC keeps the parent's ends
        // out of the child; otherwise it would hold the write end of its own input and never see
        // that input end. The copies made by dup2 do not carry the flag.
        ASSERT_EQ(pipe2(in, O_CLOEXEC) | pipe2(out, O_CLOEXEC) | pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (stdin_pipe)
            posix_spawn_file_actions_adddup2(&files, in[0], 0);
        else
            posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        posix_spawn_file_actions_adddup2(&files, err[1], 2);
        ASSERT_EQ(posix_spawn(&child_pid, argv[0], &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        ::close(in[0]), ::close(out[1]), ::close(err[1]);
        // With the child's ends closed in the parent, a read here ends when the child exits.
        child_in = in[1], child_out = out[0], child_err = err[0];
    }
    // What `fd` gives until `until` is in it or it ends, at most 5 s.
    static std::string read_from(int fd, const std::string& until = "") {
        std::string got;
        // One deadline for the whole loop: poll gets only the time left, so output that trickles
        // in cannot stretch the wait.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // An empty `until` reads to the end of the stream. Bytes that arrive in the same read
        // after a match are returned too.
        while (until.empty() || got.find(until) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[512];
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    // The exit status, once its output has ended (it has gone), or -1.
    int status() {
        read_from(child_out);
        int st = 0;
        if (waitpid(child_pid, &st, 0) != child_pid) return -1;
        // Forgotten once reaped, so that TearDown does not signal a pid the system may have given
        // to another process.
        child_pid = -1;
        // Death by a signal is 128 plus its number: an unhandled SIGTERM (15) would give 143, so
        // an expected 0 shows that the program caught it and exited by itself.
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    int port() {
        std::string line = read_from(child_out, "\n");
        EXPECT_EQ(line.rfind("tcp:127.0.0.1:", 0), 0u) << line;
        return std::atoi(line.c_str() + line.rfind(':') + 1);
    }
    // One exchange with the double on a connection of its own.
    static std::string exchange(int port, const std::string& request) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string got;
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()))
            got = read_from(fd, "\n");
        ::close(fd);
        return got;
    }
    pid_t child_pid = -1;
    int child_in = -1, child_out = -1, child_err = -1;
};

}  // namespace

TEST_F(DoubleProgramRealtime, PrintsItsAddressServesAndEndsOnSigterm) {
    start({"--dialect", "n5181a"});
    int p = port();
    ASSERT_GT(p, 0);
    EXPECT_EQ(exchange(p, "*IDN?\n"), "Agilent Technologies, N5181A, MY49060123, A.01.80\n");
    kill(child_pid, SIGTERM);
    EXPECT_EQ(status(), 0);
}

TEST_F(DoubleProgramRealtime, EndsWhenItsStandardInputEndsButNotWithNullInput) {
    start({"--dialect", "cma180", "--carrier", "off"});
    int p = port();
    EXPECT_EQ(exchange(p, "READ:AFRF:MEAS:MEV:RFC:AVER?\n"), "16,NAV,NAV,NAV\n");
    ::close(child_in);
    // Marked as closed so that TearDown does not close the same number again.
    child_in = -1;
    EXPECT_EQ(status(), 0);

    // /dev/null is at its end from the first read, yet this run has to go on serving until
    // SIGTERM.
    start({"--dialect", "r8000", "--power", "4.5"}, false);
    p = port();
    // 4.5 W is 4500 mW, and 10 * log10(4500) is 36.53 dBm.
    EXPECT_EQ(exchange(p, "GET METER:Measured Power\r\n"), "0:36.53\r\n");  // still there to answer
    kill(child_pid, SIGTERM);
    EXPECT_EQ(status(), 0);
}

TEST_F(DoubleProgramRealtime, LogsEveryLineAndReplyWithTheirLineEnds) {
    TempDir dir;
    start({"--dialect", "hp8903b", "--log", dir.path() + "/double.log", "--audio", "0.25"});
    int p = port();
    // The reading is in units of 1E-05: 25000E-05 is the 0.25 given with --audio.
    EXPECT_EQ(exchange(p, "++mode 1\n++addr 28\nM1\n++read eoi\n"), "+25000E-05\r\n");
    kill(child_pid, SIGTERM);
    // Waiting for the exit before opening the log means that everything the program wrote is there
    // to read.
    EXPECT_EQ(status(), 0);
    std::ifstream f(dir.path() + "/double.log");
    std::stringstream s;
    s << f.rdbuf();
    // The reply's CR and LF appear as the escapes \r\n, followed by the real newline that ends the
    // log line.
    EXPECT_EQ(s.str(), "> ++mode 1\n> ++addr 28\n> M1\n> ++read eoi\n< +25000E-05\\r\\n\n");
}

TEST_F(DoubleProgramRealtime, ABadOptionIsSaidWithTheUsageAndStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "instrument-double: --dialect is needed\n"},
        {{"--dialect", "hp8921"}, "instrument-double: unknown dialect: hp8921 (one of hp8920, cma180, r8000, n1913a, n5181a, hp8903b)\n"},
        {{"--dialect", "n1913a", "--port", "65536"}, "instrument-double: bad port: 65536\n"},
        {{"--dialect", "n1913a", "--radio", "tcp:10.1.1.1:5025"}, "instrument-double: the radio is tcp:127.0.0.1:PORT, not tcp:10.1.1.1:5025\n"},
        {{"--dialect", "n1913a", "--carrier", "maybe"}, "instrument-double: bad carrier (on or off): maybe\n"},
        {{"--dialect", "hp8920", "--gpib-address", "31"}, "instrument-double: bad GPIB address (0 to 30): 31\n"},
        {{"--dialect"}, "instrument-double: unknown option or missing value: --dialect\n"},
        {{"--loud", "yes"}, "instrument-double: unknown option: --loud\n"},
    };
    for (const Case& c : cases) {
        start(c.args);
        std::string err = read_from(child_err, "usage:");
        // Without "usage:" find gives npos and the whole text is compared, so the failure shows
        // all that was said.
        EXPECT_EQ(err.substr(0, err.find("usage:")), c.message);
        EXPECT_EQ(status(), 2);
        ::close(child_in), ::close(child_out), ::close(child_err);
        child_in = child_out = child_err = -1;
    }
}

TEST_F(DoubleProgramRealtime, APortInUseIsStatusOne) {
    start({"--dialect", "n5181a"});
    int p = port();
    // The first child and its pipe ends are set aside, because the next start() overwrites the
    // members while that child must keep the port.
    int first = child_pid;
    child_pid = -1;
    int in = child_in, out = child_out, err = child_err;
    start({"--dialect", "n5181a", "--port", std::to_string(p)});
    EXPECT_NE(read_from(child_err).find("cannot listen on 127.0.0.1:" + std::to_string(p)), std::string::npos);
    EXPECT_EQ(status(), 1);
    ::close(in);
    ::close(out), ::close(err);
    int st = 0;
    kill(first, SIGTERM);
    // Reaped by hand, as TearDown no longer knows this pid.
    waitpid(first, &st, 0);
}
