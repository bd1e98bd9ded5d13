/*
 * Checks the text trace that a wrapper keeps of the bytes passing through a serial line. Bytes
 * going one way are gathered into a burst and written as one line, stamped with the time of the
 * first byte. A change of direction or a long quiet ends a burst; idle, a fatal signal or the end
 * of the wrapper also gets a waiting burst into the file. Time comes from a variable the tests
 * set, so no test has to wait.
 */
#include "fixture.h"
#include "tempdir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pc/serial_trace.h"
#include "pc/terminal_signals.h"

namespace {
// Keeps its value from one test to the next, so a test sets it before sending bytes whose time it
// checks.
int32_t fake_ms = 0;
int32_t fake_clock() { return fake_ms; }

// A line whose far end answers from a queue.
class QueueLine : public pc::SerialLine {
public:
    std::vector<uint8_t> in;
    bool setup() override { return true; }
    uint8_t status() override { return in.empty() ? pc::lsr::THRE : pc::lsr::DataReady; }
    uint8_t receive(uint8_t& b) override {
        // An empty queue reports a timeout at once instead of waiting.
        if (in.empty()) return pc::lsr::Timeout;
        b = in.front();
        in.erase(in.begin());
        return 0;
    }
    bool transmit(uint8_t) override { return true; }
};

std::string slurp(const std::string& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
}  // namespace

TEST(SerialTrace, OneLineABurstWithTimeAndDirection) {
    TempDir dir;
    auto line = std::make_unique<QueueLine>();
    line->in = {0x06, 0x17};
    // The tracer takes ownership of the line, so this pointer is good only while the tracer lives.
    QueueLine* far = line.get();
    {
        pc::TracedSerial t(std::move(line));
        t.now_ms = fake_clock;
        ASSERT_TRUE(t.open("trace.txt"));
        fake_ms = 110;
        for (uint8_t b : {0xB4, 0x00, 0x03, 0x02, 0x01, 0xBA}) {
            // The six bytes go out at 110 to 115, yet their line carries 110.
            t.transmit(b);
            fake_ms += 1;
        }
        fake_ms = 125;
        uint8_t b;
        t.receive(b);
        t.receive(b);
        fake_ms = 400;  // same direction, but long after: a new line
        far->in = {0x21};
        t.receive(b);
    }
    // The tracer is gone by now, so the last burst, which nothing followed, must be in the file
    // too.
    EXPECT_EQ(slurp("trace.txt"),
              "# TALVO serial trace: ms since start, TX (to the radio) or RX (from it), bytes\n"
              "     110 TX B4 00 03 02 01 BA\n"
              "     125 RX 06 17\n"
              "     400 RX 21\n");
}

TEST(SerialTrace, AnUnwritableTraceFileIsRefused) {
    pc::TracedSerial t(std::make_unique<QueueLine>());
    EXPECT_FALSE(t.open("/nonexistent-dir/trace.txt"));
}

TEST(SerialTrace, ABurstIsInTheFileOnceTheLineHasBeenQuietWhileTheProgramStillWaits) {
    TempDir dir;
    pc::TracedSerial t(std::make_unique<QueueLine>());
    t.now_ms = fake_clock;
    ASSERT_TRUE(t.open("trace.txt"));
    const std::string header = slurp("trace.txt");
    // -1 means no burst is waiting to be written.
    EXPECT_EQ(t.idle_due(), -1);
    fake_ms = 110;
    for (uint8_t b : {0xB4, 0x00, 0x03, 0x02, 0x01, 0xBA}) t.transmit(b);
    // 30 ms of quiet may still be the same burst; the waits come back when it has ended.
    EXPECT_EQ(t.idle_due(), 15);
    // The last byte went out at 110: at 140 the quiet is 30 ms and nothing is written, at 150 it
    // is 40 ms and the burst is.
    fake_ms = 140;
    t.idle();
    EXPECT_EQ(slurp("trace.txt"), header);
    fake_ms = 150;
    t.idle();
    EXPECT_EQ(slurp("trace.txt"), header + "     110 TX B4 00 03 02 01 BA\n");
    EXPECT_EQ(t.idle_due(), -1);
}

TEST(SerialTrace, ABurstCutShortByAFatalSignalIsWrittenOutBeforeTheProgramDies) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        // The signal has to kill a process, so a child takes it and the parent reads the file
        // afterwards.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pc::terminal_signals::install("", "", nullptr, nullptr);
            pc::TracedSerial t(std::make_unique<QueueLine>());
            t.now_ms = fake_clock;
            // _exit runs no destructors, so the tracer's end cannot write the burst in place of
            // the signal handling. Status 90 means the trace did not open, 91 that the signal did
            // not kill.
            if (!t.open("trace.txt")) _exit(90);
            fake_ms = 2000;
            for (uint8_t b : {0xD4, 0x00, 0x01}) t.transmit(b);
            raise(sig);
            _exit(91);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(slurp("trace.txt"),
                  "# TALVO serial trace: ms since start, TX (to the radio) or RX (from it), bytes\n"
                  "    2000 TX D4 00 01\n");
    }
}
