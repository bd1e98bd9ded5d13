// The Linux PC on a real pseudo-terminal: a child process takes the terminal
// over, reports what it reads on a pipe, and the test plays the terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "pc/linux_pc.h"
#include "pc/serial_trace.h"
#include "tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t ms_since(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// Sends the line and its newline in one write, so a report reaches the pipe whole. The result is
// dropped: a lost report shows up in the test as an expect_report that times out.
void report(int fd, const std::string& line) {
    std::string s = line + "\n";
    ssize_t r = ::write(fd, s.data(), s.size());
    (void)r;
}

// Owns the child process, the master side of its terminal and the read end of its report pipe.
// start() comes first; after that the waiting methods both check for something and keep the two
// descriptors drained, collecting what they read in output and reports.
class PtyChild {
public:
    // A child that wait_exit has already reaped leaves pid_ at -1, and the test for a positive pid
    // matters because kill with -1 would signal every process the user may signal. A child still
    // running, as after a failed ASSERT, is killed and reaped here.
    ~PtyChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {master_, report_r_})
            if (fd >= 0) ::close(fd);
    }

    // Runs `body` in a child on a new pseudo-terminal of cols x rows; the child
    // ends with _exit(0) when body returns.
    void start(int cols, int rows, const std::function<void(int report_fd)>& body) {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process itself.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        // ptsname returns a pointer to a static buffer, so the name is copied before anything else
        // can overwrite it.
        std::string slave = ptsname(master_);
        // The size is set before the fork, so the child finds the right one at its first look.
        resize(cols, rows);
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        // The body runs on the child's copy of memory: it may use variables captured by reference,
        // but what it changes there never reaches the test. Results have to come back through the
        // pipe, the terminal or the exit status.
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::close(p[0]);
            ::close(master_);
            // A new session has no controlling terminal yet, which TIOCSCTTY below requires. As
            // leader of the session the child also gets SIGHUP when the master side is closed.
            setsid();
            int s = open(slave.c_str(), O_RDWR);
            if (s < 0) _exit(90);
            ioctl(s, TIOCSCTTY, 0);
            dup2(s, 0);
            dup2(s, 1);
            dup2(s, 2);
            // If the slave was opened as one of 0, 1 or 2, it is already a standard stream and
            // must stay open.
            if (s > 2) ::close(s);
            // Some tests end the child with SIGSEGV or SIGABRT, which would otherwise be able to
            // leave core files behind.
            struct rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            // A fixed terminal type and locale keep the expected escape sequences and UTF-8
            // characters independent of the environment the tests are run from.
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            body(p[1]);
            // _exit skips the exit handlers and the stdio buffers inherited from the test process,
            // which would otherwise run or be written a second time.
            _exit(0);
        }
        ::close(p[1]);
        // The parent's copy of the write end is closed just above, so the pipe reports a hang-up
        // once the child has ended.
        report_r_ = p[0];
    }

    void resize(int cols, int rows) {
        struct winsize ws = {};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &ws);
    }

    // The bytes go out in a single write, so an escape sequence is not split here into a lone Esc
    // and its tail. A short write fails the test.
    void send(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }

    // Whether what was sent has reached the child's side within ms, ready
    // to be read there: the kernel passes a pty's bytes on in a work item of
    // its own, which a loaded machine may run late.
    bool typed_in_queue(int ms = 2000) {
        // Opens the slave side by name, since FIONREAD there counts the bytes waiting for the
        // child. Nothing is read, so the child still gets them all. This works while the child is
        // busy elsewhere; one that reads at once could empty the queue before it is looked at.
        int s = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (s < 0) return false;
        auto t0 = Clock::now();
        int n = 0;
        while ((ioctl(s, FIONREAD, &n) != 0 || n == 0) && ms_since(t0) < ms) {
            struct timespec ts = {0, 5 * 1000 * 1000};
            nanosleep(&ts, nullptr);
        }
        ::close(s);
        return n > 0;
    }

    // Reads the terminal's output and the child's reports for up to ms, until `done`.
    bool pump_until(const std::function<bool()>& done, int ms) {
        auto t0 = Clock::now();
        // The condition is tested before the time, so something that has already arrived counts
        // even when ms is 0.
        while (!done()) {
            int64_t left = ms - ms_since(t0);
            if (left <= 0) return false;
            // After close_master the first descriptor is -1, which poll skips, so the reports are
            // still read.
            struct pollfd fds[2] = {{master_, POLLIN, 0}, {report_r_, POLLIN, 0}};
            int r = poll(fds, 2, static_cast<int>(left));
            // A time-out or an interrupting signal goes back to the top, where the time left
            // decides.
            if (r <= 0) continue;
            char buf[4096];
            if (fds[0].revents & POLLIN) {
                ssize_t n = ::read(master_, buf, sizeof buf);
                // Reading the master fails once no slave side is open, so a negative count is
                // ignored and the loop goes on to its deadline.
                if (n > 0) output.append(buf, static_cast<size_t>(n));
            }
            if (fds[1].revents & POLLIN) {
                ssize_t n = ::read(report_r_, buf, sizeof buf);
                if (n > 0) reports.append(buf, static_cast<size_t>(n));
            }
            // A hang-up stays set, so poll would return at once each time round. The short sleep
            // keeps the loop from spinning, while output still buffered is read on later rounds.
            if ((fds[0].revents | fds[1].revents) & (POLLHUP | POLLERR)) {
                if (done()) return true;
                struct timespec ts = {0, 5 * 1000 * 1000};
                nanosleep(&ts, nullptr);  // the child has gone; nothing more will come
            }
        }
        return true;
    }

    // Waits for the report line `line` (in order: each report is taken once).
    bool expect_report(const std::string& line, int ms = 3000) {
        bool ok = pump_until([&] { return reports.find(line + "\n", taken_) != std::string::npos; }, ms);
        // Moves past the line just found: with "ready" at offset 0, taken_ becomes 0 + 5 + 1 = 6.
        // Reports that came before the match are skipped too and can't be expected afterwards.
        if (ok) taken_ = reports.find(line + "\n", taken_) + line.size() + 1;
        return ok;
    }

    // Searches everything since the start, so text drawn earlier counts as well. A test that needs
    // new output notes output.size() first and searches from there.
    bool expect_output(const std::string& text, int ms = 3000) {
        return pump_until([&] { return output.find(text) != std::string::npos; }, ms);
    }

    // The child's wait status, or -1 if it has not ended within ms.
    int wait_exit(int ms = 3000) {
        auto t0 = Clock::now();
        for (;;) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                // The pid is free for reuse once reaped, so it is forgotten and the destructor
                // won't signal a stranger.
                pid_ = -1;
                return status;
            }
            if (ms_since(t0) > ms) return -1;
            // Reading on while waiting matters: a child that writes to a full terminal buffer
            // would block and never reach its end.
            pump_until([] { return false; }, 10);
        }
    }

    // Asked through the master, Linux gives the settings of the slave side, so the mode can be
    // checked even after the child has ended.
    struct termios tty() const {
        struct termios t;
        tcgetattr(master_, &t);
        return t;
    }
    bool canonical() const { return (tty().c_lflag & ICANON) != 0; }

    // CPU time the child has used, in clock ticks (fields 14 and 15 of its stat).
    long cpu_ticks() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/stat");
        std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // The program name in field 2 stands in parentheses and may hold spaces or a ')' itself,
        // so the split starts after the last one. From "12 (a b) S 1" this leaves "S 1", which is
        // why the count below starts at field 3.
        std::istringstream in(s.substr(s.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && in >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        return utime + stime;
    }

    // Hangs the terminal up under the child. The -1 keeps the destructor from closing the
    // descriptor twice.
    void close_master() {
        ::close(master_);
        master_ = -1;
    }

    pid_t pid() const { return pid_; }
    std::string output, reports;

private:
    pid_t pid_ = -1;
    int master_ = -1;
    int report_r_ = -1;
    size_t taken_ = 0;
};

// Turns an event into the text the tests compare. A key is cut to 16 bits so that it prints as
// exactly four hex digits, where a negative code would print eight.
std::string describe(const pc::Input& ev) {
    char b[64];
    if (ev.type == pc::kKey)
        std::snprintf(b, sizeof b, "key %04X", static_cast<uint16_t>(ev.code));
    else if (ev.type == pc::kMouse)
        std::snprintf(b, sizeof b, "mouse %d %d,%d %d", ev.code, ev.col, ev.row, ev.buttons);
    else
        std::snprintf(b, sizeof b, "event %d", ev.type);
    return b;
}

// The child's program: take the terminal, draw a frame, report every input
// until 'q'.
void echo_program(int fd, const std::function<void(pc::LinuxPc&)>& setup = {}) {
    auto p = pc::make_linux_pc();
    if (!p) _exit(91);
    pc::Video& v = p->video;
    v.put(0, 0, 0xC9, 0x1F);
    v.put(0, 1, 0xCD, 0x1F);
    v.put(0, 2, 0xBB, 0x1F);
    const char* hello = "HELLO";
    for (int i = 0; hello[i]; ++i) v.put(2, 10 + i, static_cast<uint8_t>(hello[i]), 0x07);
    // The setup runs before the first flush, so what it draws or installs is in place when "ready"
    // is reported.
    if (setup) setup(*p);
    p->flush();
    report(fd, "ready");
    for (;;) {
        if (p->wait(-1, false) != pc::Pc::kInputReady) continue;
        pc::Input ev;
        while (p->read_input(ev)) {
            report(fd, describe(ev));
            // The low byte of a key code is its character: q arrives as 1071, and 0x71 is 'q'.
            if (ev.type == pc::kKey && (ev.code & 0xFF) == 'q') {
                // The PC is destroyed before "bye" goes out, so the test may look at the terminal
                // as soon as it sees that line.
                p.reset();
                report(fd, "bye");
                return;
            }
        }
    }
}

TEST(LinuxPcRealtime, KeysMouseAndCtrlCFromTheTerminalReachTheProgram) {
    PtyChild c;
    c.start(80, 25, [](int fd) { echo_program(fd); });
    ASSERT_TRUE(c.expect_report("ready")) << c.output;
    EXPECT_FALSE(c.canonical());
    // Mouse positions come from the terminal counted from 1 and are reported from 0, so 5;3
    // becomes 4,2. The Alt-f string is written in two pieces because \x1bf would be read as one
    // longer hex escape. Byte 3 has to arrive as an event, not as an interrupt signal.
    const std::pair<const char*, const char*> typed[] = {
        {"\x1b[A", "key 4800"},           {"\x1bOP", "key 3B00"},
        {"\x1b[1;5H", "key 7700"},        {"\x1b" "f", "key 2100"},
        {"\x1b[<0;5;3M", "mouse -2 4,2 1"}, {"\x1b[<35;6;3M", "mouse -1 5,2 1"},
        {"\x03", "event 8"},
    };
    for (const auto& [bytes, reported] : typed) {
        // Each input waits for its report before the next is sent, so no two can run together in
        // the program's input.
        c.send(bytes);
        EXPECT_TRUE(c.expect_report(reported)) << reported;
    }
    c.send("q");
    EXPECT_TRUE(c.expect_report("bye"));
    EXPECT_EQ(c.wait_exit(), 0);
    // The terminal is as it was: line editing back, mouse reports off.
    EXPECT_TRUE(c.canonical());
    EXPECT_NE(c.output.find("\x1b[?1003h\x1b[?1006h"), std::string::npos);
    EXPECT_NE(c.output.find("\x1b[?1003l\x1b[?1006l"), std::string::npos);
}

TEST(LinuxPcRealtime, LoneEscArrivesWithoutWaitingForAnotherKey) {
    PtyChild c;
    c.start(80, 25, [](int fd) { echo_program(fd); });
    ASSERT_TRUE(c.expect_report("ready"));
    // Esc is also the first byte of the escape sequences, so the program can tell a lone one only
    // by nothing following it. The report gets 2000 ms to come but must take under 500, so a slow
    // Esc is told apart from a lost one.
    auto t0 = Clock::now();
    c.send("\x1b");
    ASSERT_TRUE(c.expect_report("key 011B", 2000));
    EXPECT_LT(ms_since(t0), 500);
}

TEST(LinuxPcRealtime, CellsAreDrawnWithUnicodeFramesAndIbmColours) {
    PtyChild c;
    c.start(80, 25, [](int fd) { echo_program(fd); });
    ASSERT_TRUE(c.expect_report("ready"));
    EXPECT_TRUE(c.expect_output("\u2554\u2550\u2557"));  // ╔═╗
    EXPECT_TRUE(c.expect_output("HELLO"));
    // 0x1F: bright white (curses 15) on blue (curses 4).
    EXPECT_NE(c.output.find("\x1b[97m"), std::string::npos);
    // The IBM colours number blue as 1 where the terminal's number it 4, so the background digit 1
    // of 0x1F has to come out as 44, not 41.
    EXPECT_NE(c.output.find("\x1b[44m"), std::string::npos);
}

TEST(LinuxPcRealtime, IdleProgramSleepsInPoll) {
    PtyChild c;
    c.start(80, 25, [](int fd) {
        echo_program(fd, [](pc::LinuxPc& p) {
            // The on-screen clock's redraw wakes the wait once a second.
            p.on_second = [&p] { p.video.put(0, 72, static_cast<uint8_t>('0' + p.time_of_day() % 10), 0x70); };
        });
    });
    ASSERT_TRUE(c.expect_report("ready"));
    // The first frame is drawn by now, so the start-up's CPU time stays out of the measure.
    long before = c.cpu_ticks();
    c.pump_until([] { return false; }, 2000);
    long used = c.cpu_ticks() - before;
    // At the usual 100 ticks a second, a loop that spun for two seconds would use about 200. The
    // one tick allowed covers the clock's redraws.
    EXPECT_LE(used, 1) << "ticks of CPU in two idle seconds";
    EXPECT_EQ(c.wait_exit(0), -1) << "still running";
}

// A serial line that is readable when the test writes into its pipe.
class PipeSerial : public pc::SerialLine {
public:
    explicit PipeSerial(int fd) : fd_(fd) {}
    bool setup() override { return true; }
    uint8_t status() override { return pc::lsr::THRE | pc::lsr::TEMT; }
    uint8_t receive(uint8_t& byte) override {
        // The read blocks on an empty pipe, so it belongs after a wait that found the line ready.
        // End of file and errors both come back as Timeout.
        return ::read(fd_, &byte, 1) == 1 ? 0 : pc::lsr::Timeout;
    }
    bool transmit(uint8_t) override { return true; }
    int poll_fd() const override { return fd_; }

private:
    int fd_;
};

TEST(LinuxPcRealtime, WaitEndsAtItsDeadlineOrWhenTheSerialLineHasAByte) {
    int line[2];
    ASSERT_EQ(pipe(line), 0);
    PtyChild c;
    // The child closes its inherited copy of the write end first. While any writer is left the
    // pipe can't report a hang-up, and the last step of this test would wait for ever.
    c.start(80, 25, [&line](int fd) {
        ::close(line[1]);
        auto p = pc::make_linux_pc();
        if (!p) _exit(91);
        p->set_serial(std::make_unique<PipeSerial>(line[0]));
        report(fd, "ready");
        int32_t t0 = p->clock();
        pc::Pc::Wake w = p->wait(t0 + 20, true, false);
        // The wait may not end before its deadline, nor 20 clock units or more after it.
        report(fd, w == pc::Pc::kTimedOut && p->clock() >= t0 + 20 && p->clock() < t0 + 40 ? "timed out" : "wrong");
        w = p->wait(-1, true, false);
        uint8_t b = 0;
        p->serial().receive(b);
        // The test writes 0x21, which is 33 in decimal, so the report also shows that the byte
        // came through intact.
        report(fd, w == pc::Pc::kSerialReady ? "serial " + std::to_string(b) : "wrong");
        w = p->wait(-1, true, false);  // the far end has gone: ready, so the reader sees it
        report(fd, w == pc::Pc::kSerialReady ? "hung up" : "wrong");
    });
    ::close(line[0]);
    ASSERT_TRUE(c.expect_report("ready"));
    EXPECT_TRUE(c.expect_report("timed out"));
    ASSERT_EQ(::write(line[1], "\x21", 1), 1);
    EXPECT_TRUE(c.expect_report("serial 33"));
    ::close(line[1]);
    EXPECT_TRUE(c.expect_report("hung up"));
    EXPECT_EQ(c.wait_exit(), 0);
}

TEST(LinuxPcRealtime, AWaitWatchingAnotherDescriptorWakesForItAndStillForAKey) {
    int other[2];
    ASSERT_EQ(pipe(other), 0);
    PtyChild c;
    c.start(80, 25, [&other](int fd) {
        ::close(other[1]);
        auto p = pc::make_linux_pc();
        if (!p) _exit(91);
        report(fd, "ready");
        pc::Watch w{other[0], POLLIN};
        int32_t t0 = p->clock();
        // Nothing has been written to the pipe yet, so this wait has to run to its deadline
        // despite the watch.
        pc::Pc::Wake got = p->wait(t0 + 20, false, true, w);
        report(fd, got == pc::Pc::kTimedOut && p->clock() >= t0 + 20 ? "timed out" : "wrong");
        got = p->wait(-1, false, true, w);
        report(fd, got == pc::Pc::kWatchReady ? "watched" : "wrong");
        char b;
        (void)!::read(other[0], &b, 1);
        // The byte was read just above. Left in the pipe, it would keep the watched descriptor
        // ready and end this wait before the key.
        got = p->wait(-1, false, true, w);
        pc::Input ev;
        report(fd, got == pc::Pc::kInputReady && p->read_input(ev) && ev.code == pc::key::Esc ? "key" : "wrong");
    });
    ::close(other[0]);
    ASSERT_TRUE(c.expect_report("ready"));
    EXPECT_TRUE(c.expect_report("timed out"));
    ASSERT_EQ(::write(other[1], "1", 1), 1);
    EXPECT_TRUE(c.expect_report("watched"));
    c.send("\x1b");
    // The write end stays open until this report is in, because closing it would hang up the
    // watched pipe and could wake the wait in place of the key.
    EXPECT_TRUE(c.expect_report("key"));
    ::close(other[1]);
    EXPECT_EQ(c.wait_exit(), 0);
}

TEST(LinuxPcRealtime, BeepsInABurstRingTheBellOnceAndTakeTheirTime) {
    PtyChild c;
    c.start(80, 25, [](int fd) {
        auto p = pc::make_linux_pc();
        if (!p) _exit(91);
        p->flush();
        report(fd, "ready");
        int32_t t0 = p->clock();
        for (int i = 0; i < 5; ++i) p->beep(30);  // the chirp: one burst
        int32_t took = p->clock() - t0;
        report(fd, took >= 15 && took < 40 ? "burst took its time" : "burst took " + std::to_string(took));
        // The pause separates the next beep from the burst, so that it rings a bell of its own.
        p->wait(p->clock() + 30, false, false);
        p->beep(10);  // a new burst
        report(fd, "done");
    });
    ASSERT_TRUE(c.expect_report("ready"));
    EXPECT_TRUE(c.expect_report("burst took its time"));
    EXPECT_TRUE(c.expect_report("done"));
    // Called for its pumping: it reads the terminal until the child ends, so the last bell is in
    // output before the count. Two are expected, one for the five beeps and one for the beep after
    // the pause.
    c.wait_exit();
    EXPECT_EQ(std::count(c.output.begin(), c.output.end(), '\a'), 2);
}

TEST(LinuxPcRealtime, UnsetSerialLineFailsItsSetUpInWords) {
    PtyChild c;
    c.start(80, 25, [](int fd) {
        auto p = pc::make_linux_pc();
        if (!p) _exit(91);
        report(fd, p->serial().setup() ? "set up" : p->serial().error_text());
    });
    EXPECT_TRUE(c.expect_report("no serial line"));
    EXPECT_EQ(c.wait_exit(), 0);
}

TEST(LinuxPcRealtime, TerminalIsRestoredWhenASignalEndsTheProgram) {
    // Each signal ends its program, so each round has a new child and terminal.
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(sig));
        PtyChild c;
        c.start(80, 25, [](int fd) { echo_program(fd); });
        ASSERT_TRUE(c.expect_report("ready"));
        ASSERT_FALSE(c.canonical());
        // Reads what is left of the first frame, so that before marks the end of the normal
        // drawing and the restoring sequences must lie behind it.
        c.pump_until([] { return false; }, 50);
        size_t before = c.output.size();
        kill(c.pid(), sig);
        int status = c.wait_exit();
        // The program must still die of the signal after tidying up, not exit normally, so that
        // its parent sees the true cause. A -1 from a time-out fails here as well.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_TRUE(c.canonical());
        c.pump_until([] { return false; }, 50);
        std::string after = c.output.substr(before);
        EXPECT_NE(after.find("\x1b[?1003l\x1b[?1006l"), std::string::npos);
        EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos);  // back from the alternate screen
    }
}

TEST(LinuxPcRealtime, StopAndContinueGiveTheTerminalBackThenTakeItAgain) {
    PtyChild c;
    c.start(80, 25, [](int fd) { echo_program(fd); });
    ASSERT_TRUE(c.expect_report("ready"));
    ASSERT_TRUE(c.expect_output("HELLO"));
    size_t before = c.output.size();
    kill(c.pid(), SIGTSTP);
    // Given back: mouse off, the normal screen.
    ASSERT_TRUE(c.pump_until([&] { return c.output.find("\x1b[?1003l\x1b[?1006l", before) != std::string::npos; }, 3000));
    size_t off = c.output.find("\x1b[?1003l\x1b[?1006l", before);
    kill(c.pid(), SIGCONT);  // in case it stopped (a shell's job; here nobody could continue it, so it does not)
    // Taken again: the alternate screen, mouse on, everything redrawn.
    ASSERT_TRUE(c.pump_until(
        [&] {
            // Each search starts where the previous one matched, so the order is checked too:
            // alternate screen, then mouse reports, then the redrawn text. The first HELLO lies
            // before off and can't satisfy it.
            size_t alt = c.output.find("\x1b[?1049h", off);
            size_t on = alt == std::string::npos ? alt : c.output.find("\x1b[?1003h\x1b[?1006h", alt);
            return on != std::string::npos && c.output.find("HELLO", on) != std::string::npos;
        },
        3000))
        << testing::PrintToString(c.output.substr(before));
    EXPECT_FALSE(c.canonical());
    c.send("q");
    EXPECT_TRUE(c.expect_report("key 1071"));
    EXPECT_EQ(c.wait_exit(), 0);
}

TEST(LinuxPcRealtime, TerminalHangingUpEndsTheProgramInsteadOfSpinning) {
    PtyChild c;
    c.start(80, 25, [](int fd) {
        echo_program(fd, [](pc::LinuxPc&) { signal(SIGHUP, SIG_IGN); });  // only the poll can tell now
    });
    ASSERT_TRUE(c.expect_report("ready"));
    c.close_master();
    int status = c.wait_exit(3000);
    ASSERT_NE(status, -1) << "still running after the hang-up";
    EXPECT_TRUE(WIFEXITED(status));
    // The body itself would end with 0 or 91, so a 1 shows that the program was ended from within
    // the wait.
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(LinuxPcRealtime, SmallTerminalShowsWhyAndWaitsForEnlargement) {
    PtyChild c;
    c.start(60, 20, [](int fd) { echo_program(fd); });
    // The program starts and reports even on a terminal that is too small; it is the wait that
    // puts up the message.
    ASSERT_TRUE(c.expect_report("ready"));
    c.send("a");  // the wait shows the message; keys there are not for the program
    EXPECT_TRUE(c.expect_output("TALVO needs a terminal of at least 80 x 25 characters"));
    EXPECT_TRUE(c.expect_output("60x20"));
    EXPECT_EQ(c.output.find("HELLO"), std::string::npos);
    c.resize(80, 25);
    kill(c.pid(), SIGWINCH);  // what the terminal does on a resize
    EXPECT_TRUE(c.expect_output("HELLO"));
    c.send("b");
    EXPECT_TRUE(c.expect_report("key 3062"));
    // The a was typed before the b, so once the b has been reported, a missing a was dropped and
    // is not merely late.
    EXPECT_EQ(c.reports.find("key 1E61"), std::string::npos) << "a key typed at the message reached the program";
}

TEST(LinuxPcRealtime, EscAtTheSmallTerminalMessageGivesTheTerminalBackAndEndsTheWaitForTheProgramToEnd) {
    PtyChild c;
    // One column short with enough rows, so the width alone must bring up the message.
    c.start(79, 25, [](int fd) {
        // The exception leaves through echo_program, which destroys its PC on the way, so the
        // handler reports "quit" with the PC already gone.
        try {
            echo_program(fd);
        } catch (const pc::QuitAtSmallTerminal&) {
            report(fd, "quit");
            _exit(1);
        }
    });
    ASSERT_TRUE(c.expect_report("ready"));
    c.send("x");
    EXPECT_TRUE(c.expect_output("this one is 79x25"));
    // Sent after the message has been seen, since an Esc typed before it belongs to the program's
    // own screen.
    c.send("\x1b");
    EXPECT_TRUE(c.expect_report("quit"));
    EXPECT_TRUE(c.expect_output("talvo: the terminal is smaller than 80 x 25 characters"));
    int status = c.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(c.canonical());
}

}  // namespace

namespace {

// Sleeps for ms without reading the terminal, whatever signals come meanwhile.
void busy_elsewhere(int ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    // nanosleep puts the time left back into ts when a signal interrupts it, so the loop sleeps
    // the remainder and signals neither shorten nor restart the pause.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Busy, reading nothing, until the terminal is `cols` wide (5 s at most).
void busy_until_width(int cols) {
    struct winsize ws = {};
    // Asks the terminal for its size directly, so it needs no SIGWINCH. The limit is 500 rounds of
    // 10 ms.
    for (int i = 0; i < 500 && (ioctl(0, TIOCGWINSZ, &ws) != 0 || ws.ws_col != cols); ++i) busy_elsewhere(10);
}

}  // namespace

TEST(LinuxPcRealtime, EscAtTheSmallTerminalMessageIsRefusedWhileTheProgramHoldsAReason) {
    PtyChild c;
    c.start(79, 25, [](int fd) {
        echo_program(fd, [](pc::LinuxPc& p) {
            p.small_terminal_hold = [] { return std::string("Work not yet kept: enlarge the terminal to go on."); };
        });
    });
    ASSERT_TRUE(c.expect_report("ready"));
    c.send("x");
    ASSERT_TRUE(c.expect_output("this one is 79x25"));
    EXPECT_TRUE(c.expect_output("Work not yet kept: enlarge the terminal to go on."));
    EXPECT_EQ(c.output.find("press Esc to quit"), std::string::npos) << "the message offers a way out that it refuses";
    // Marks the output so far, so that only a bell rung after the Esc counts.
    size_t before = c.output.size();
    c.send("\x1b");
    EXPECT_TRUE(c.pump_until([&] { return c.output.find('\a', before) != std::string::npos; }, 2000))
        << "the refused Esc rings the bell";
    EXPECT_EQ(c.wait_exit(300), -1) << "Esc ended the program";
    c.resize(80, 25);
    kill(c.pid(), SIGWINCH);
    EXPECT_TRUE(c.expect_output("HELLO"));
    c.send("q");
    EXPECT_TRUE(c.expect_report("key 1071"));
    // Checked after the q has come through: the Esc was typed earlier, so its report would be here
    // by now.
    EXPECT_EQ(c.reports.find("key 011B"), std::string::npos) << "the Esc at the message reached the program";
    EXPECT_EQ(c.wait_exit(), 0);
}

TEST(LinuxPcRealtime, AnEscTypedBeforeTheTerminalShrankIsForTheScreenItWasTypedOn) {
    PtyChild c;
    c.start(80, 25, [](int fd) {
        auto p = pc::make_linux_pc();
        if (!p) _exit(91);
        p->video.put(2, 10, 'H', 0x07);
        p->flush();
        report(fd, "ready");
        busy_until_width(60);  // the Esc comes, then the terminal shrinks, while the program is busy
        for (;;) {
            if (p->wait(-1, false) != pc::Pc::kInputReady) continue;
            pc::Input ev;
            while (p->read_input(ev)) {
                report(fd, describe(ev));
                if (ev.type == pc::kKey && (ev.code & 0xFF) == 'q') return;
            }
        }
    });
    ASSERT_TRUE(c.expect_report("ready"));
    c.send("\x1b");
    // The Esc has to be in the queue before the size changes, or it would count as typed at the
    // message. The child is busy and reads nothing, so the byte stays there to be seen.
    ASSERT_TRUE(c.typed_in_queue()) << "the Esc did not reach the program's terminal";
    c.resize(60, 20);
    kill(c.pid(), SIGWINCH);
    ASSERT_TRUE(c.expect_output("one is 60x20"));
    EXPECT_EQ(c.wait_exit(300), -1) << "the Esc typed on the screen ended the program at the message";
    EXPECT_EQ(c.reports.find("key 011B"), std::string::npos) << "the Esc reached the program before the screen was back";
    c.resize(80, 25);
    kill(c.pid(), SIGWINCH);
    // The Esc was held back while the message stood, not dropped, and reaches the program once the
    // terminal is large enough again.
    EXPECT_TRUE(c.expect_report("key 011B"));
    c.send("q");
    EXPECT_TRUE(c.expect_report("key 1071"));
    EXPECT_EQ(c.wait_exit(), 0);
}

namespace {

// A line with work of its own once it has been quiet: due at a set time.
class QuietWorkLine : public pc::SerialLine {
public:
    QuietWorkLine(int report_fd, int32_t due) : fd_(report_fd), due_(due) {}
    bool setup() override { return true; }
    uint8_t status() override { return pc::lsr::THRE | pc::lsr::TEMT; }
    uint8_t receive(uint8_t&) override { return pc::lsr::Timeout; }
    bool transmit(uint8_t) override { return true; }
    int32_t idle_due() const override { return due_; }
    void idle() override {
        // Reads the clock through the_pc(), so the program has to call set_pc before this can run.
        report(fd_, pc::the_pc().clock() >= due_ ? "idle work done" : "idle work too early");
        // With -1 as its due time the line has no more work waiting, so the report comes once.
        due_ = -1;
    }

private:
    int fd_;
    int32_t due_;
};

}  // namespace

TEST(LinuxPcRealtime, AWaitForKeysWakesWhenTheLinesQuietWorkComesDue) {
    PtyChild c;
    c.start(80, 25, [](int fd) {
        auto p = pc::make_linux_pc();
        if (!p) _exit(91);
        pc::set_pc(p.get());
        p->set_serial(std::make_unique<QuietWorkLine>(fd, p->clock() + 5));
        report(fd, "ready");
        p->wait(-1, false);  // keys only, no limit: only the line's work or a key ends it
        report(fd, "woke");
        // Cleared before p is destroyed at the end of the body, so the global never points to a
        // dead object.
        pc::set_pc(nullptr);
    });
    ASSERT_TRUE(c.expect_report("ready"));
    // No key has been sent yet, so the due time alone must have woken the wait.
    EXPECT_TRUE(c.expect_report("idle work done", 1000));
    c.send("k");
    EXPECT_TRUE(c.expect_report("woke"));
    EXPECT_EQ(c.wait_exit(), 0);
}

TEST(LinuxPcRealtime, ABurstCutShortByTheTerminalGoingAwayIsInTheTrace) {
    TempDir dir;
    PtyChild c;
    c.start(80, 25, [](int fd) {
        auto p = pc::make_linux_pc();
        if (!p) _exit(91);
        pc::set_pc(p.get());
        // With -1 as its descriptor the inner line has nothing to read, but it still accepts each
        // byte sent, which is all the trace needs.
        auto traced = std::make_unique<pc::TracedSerial>(std::make_unique<PipeSerial>(-1));
        // A fixed time makes the stamp in the trace predictable, so the whole line can be
        // compared.
        traced->now_ms = [] { return int32_t{500}; };
        if (!traced->open("trace.txt")) _exit(92);
        // Ownership moves to the PC in the next step, but the object stays where it is, so the
        // reference remains good for sending.
        pc::SerialLine& line = *traced;
        p->set_serial(std::move(traced));
        signal(SIGHUP, SIG_IGN);  // only the poll can tell now
        report(fd, "ready");
        busy_elsewhere(300);  // meanwhile the terminal goes away
        for (uint8_t b : {0xD4, 0x00, 0x01}) line.transmit(b);
        p->wait(-1, false);  // finds the terminal gone at once: the program ends
        // Reached only if the wait returns, which the test then sees as 93 in place of 1.
        _exit(93);
    });
    ASSERT_TRUE(c.expect_report("ready"));
    c.close_master();
    int status = c.wait_exit(3000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The child inherited the working directory at the fork, so the same relative name opens the
    // file it wrote.
    std::ifstream f("trace.txt");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Skips the first line of the file. The three bytes must stand on one line, written out
    // although the program ended before anything followed the burst.
    EXPECT_EQ(all.substr(all.find('\n') + 1), "     500 TX D4 00 01\n");
}
