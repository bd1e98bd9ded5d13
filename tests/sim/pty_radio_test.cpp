// The simulated radio's pseudo-terminal on real time: what it serves in its
// one wait besides the line, and what it sees of the program's line set-ups.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PollPc.h"
#include "PtyRadio.h"
#include "RadioEngine.h"
#include "fixture.h"
#include "link/radio.h"
#include "pc/serial_termios.h"
#include "toolkit/colours.h"

namespace {

using Clock = std::chrono::steady_clock;

// A source with a pipe's read end and an optional deadline.
class PipeSource : public sim::PollSource {
public:
    PipeSource() {
        int p[2];
        EXPECT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
        rd = p[0];
        wr = p[1];
    }
    ~PipeSource() override {
        ::close(rd);
        ::close(wr);
    }
    void fds(std::vector<pollfd>& out) override { out.push_back(pollfd{rd, POLLIN, 0}); }
    void ready(const pollfd* f, size_t n, int64_t now) override {
        EXPECT_EQ(n, 1u);
        EXPECT_EQ(f[0].fd, rd);
        if (f[0].revents & POLLIN) {
            char c;
            while (::read(rd, &c, 1) == 1) ++bytes;
        }
        if (deadline >= 0 && now >= deadline) {
            ++deadlines_met;
            deadline = -1;
        }
        ++calls;
    }
    int64_t next_deadline(int64_t) override { return deadline; }
    int rd = -1, wr = -1;
    std::atomic<int> bytes{0}, calls{0}, deadlines_met{0};
    std::atomic<int64_t> deadline{-1};
};

class PtyRadioRealtime : public ::testing::Test {
protected:
    void SetUp() override {
        set_link(&radio_link);
        testing_talvo::reset_program_state();
        set_colors(0);
        std::string error;
        ASSERT_TRUE(pty.open(error)) << error;
    }
    void TearDown() override {
        stop();
        pc::set_pc(nullptr);
        set_link(nullptr);
    }
    void stop() {
        stop_ = 1;
        if (thread_.joinable()) thread_.join();
    }
    void run(std::vector<sim::PollSource*> sources = {}) {
        thread_ = std::thread([this, sources] { pty.run(stop_, nullptr, sources); });
    }
    template <class F>
    static bool within(int ms, F done) {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    sim::RadioEngine engine;
    sim::PtyRadio pty{engine};
    RadioLink radio_link;
    volatile std::sig_atomic_t stop_ = 0;
    std::thread thread_;
};

}  // namespace

TEST_F(PtyRadioRealtime, ASourcesDescriptorAndDeadlineAreServedInTheSameWait) {
    engine.faults.silent = true;  // nothing on the line wakes it
    PipeSource a, b;
    b.deadline = pty.now_ms() + 150;
    run({&a, &b});
    ASSERT_EQ(::write(a.wr, "xy", 2), 2);
    EXPECT_TRUE(within(1000, [&] { return a.bytes == 2; }));
    EXPECT_TRUE(within(1000, [&] { return b.deadlines_met == 1; }));
    EXPECT_EQ(b.bytes, 0);
    // Idle: it sleeps (the 200 ms look at `stop` of a run without signals aside).
    int calls = a.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(a.calls - calls, 4);
    stop();  // before the sources go
}

// TALVO's cycle starts again (a Configure change) while the radio is in
// alignment mode: it sets its line up and waits at the connection prompt.
TEST_F(PtyRadioRealtime, TheProgramStartingAgainAtItsConnectionPromptMeetsTheRadioAnnouncingItselfAgain) {
    engine.announce_delay_ms = 100;
    engine.reannounce_after_ms = 300;
    run();
    pc::TermiosSerial line(pty.path());
    sim::PollPc pcx(line);
    pc::set_pc(&pcx);
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    pcx.key(pc::key::Esc, 5000);  // the way out should it never announce
    auto t0 = Clock::now();
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(3000));
    stop();
    bool set_up = false;
    for (const sim::LogEntry& e : engine.log()) set_up |= e.kind == sim::LogEntry::kSetup;
    EXPECT_TRUE(set_up);
}

TEST_F(PtyRadioRealtime, WithReannouncingOffTheRadioOnceGreetedStaysSilent) {
    engine.announce_delay_ms = 100;
    engine.reannounce_after_ms = -1;
    run();
    pc::TermiosSerial line(pty.path());
    sim::PollPc pcx(line);
    pc::set_pc(&pcx);
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    pcx.key(pc::key::Esc, 1500);
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kAbandoned);
}
