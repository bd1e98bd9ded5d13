// The real serial line on a pseudo-terminal with the simulated radio at the
// other end, on real time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "PollPc.h"
#include "PtyRadio.h"
#include "RadioEngine.h"
#include "state/allRadioData.h"
#include "fixture.h"
#include "tempdir.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "pc/serial_termios.h"
#include "shell/entry.h"
#include "state/globals.h"
#include "toolkit/colours.h"

namespace {

// The simulated radio served from a thread of the test.
class RadioThread {
public:
    // The engine is declared before the line that refers to it, and so is built first. Faults and
    // delays are set before start, and what the engine has recorded is read after stop, when its
    // thread no longer runs.
    explicit RadioThread(std::string serial = "QM440001") : engine(std::move(serial)), pty(engine) {}
    // Destroying a std::thread that is still joinable ends the whole program, so a test that
    // leaves early through an ASSERT must stop the radio too.
    ~RadioThread() { stop(); }
    void start() {
        std::string error;
        // An ASSERT in a helper leaves only the helper: the test is marked failed but goes on.
        ASSERT_TRUE(pty.open(error)) << error;
        thread_ = std::thread([this] { pty.run(stop_); });
    }
    void stop() {
        // The thread sees the flag in its serving loop and returns, and only then does the join
        // end. A second call does nothing more, so a test may stop the radio itself before the
        // destructor does.
        stop_ = 1;
        if (thread_.joinable()) thread_.join();
    }
    sim::RadioEngine engine;
    sim::PtyRadio pty;

private:
    volatile std::sig_atomic_t stop_ = 0;
    std::thread thread_;
};

// User and system time of the calling thread alone, so the radio served from another thread is not
// charged to the program. Seconds and microseconds are added separately: 0 s and 7500 us give
// 0.0075.
double thread_cpu_s() {
    rusage ru;
    getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

class PtyLinkRealtime : public ::testing::Test {
protected:
    void SetUp() override {
        set_link(&radio_link);
        testing_talvo::reset_program_state();
        set_colors(0);
    }
    void TearDown() override {
        // The global pointers are cleared while the objects they point to still exist; the members
        // are destroyed after this.
        pc::set_pc(nullptr);
        set_link(nullptr);
    }
    // Connects a TermiosSerial on a PollPc to `path`.
    void connect(const std::string& path) {
        line = std::make_unique<pc::TermiosSerial>(path);
        pcx = std::make_unique<sim::PollPc>(*line);
        pc::set_pc(pcx.get());
    }
    // The PC refers to the line, so the line is declared first: members are destroyed in reverse
    // order and the PC goes before it.
    std::unique_ptr<pc::TermiosSerial> line;
    std::unique_ptr<sim::PollPc> pcx;
    RadioLink radio_link;
    tuneDataFormat& tuneData = radio_link.tuneData;
};

// Counts the bytes the program hands to the line.
class CountingLine : public pc::SerialLine {
public:
    explicit CountingLine(pc::SerialLine& line) : line_(line) {}
    bool setup() override { return line_.setup(); }
    uint8_t status() override { return line_.status(); }
    uint8_t receive(uint8_t& byte) override { return line_.receive(byte); }
    bool transmit(uint8_t byte) override {
        // Counted before it is passed on, so a byte the line fails to send counts as well.
        ++sent;
        return line_.transmit(byte);
    }
    int poll_fd() const override { return line_.poll_fd(); }
    std::string error_text() const override { return line_.error_text(); }
    int sent = 0;

private:
    pc::SerialLine& line_;
};

}  // namespace

TEST_F(PtyLinkRealtime, AMissingDeviceIsRefusedWithItsNameAndReason) {
    connect("/dev/ttyTALVO-missing");
    EXPECT_FALSE(line->setup());
    // rfind from position 0 finds the text only at the very start, so this asks whether the
    // message begins with it.
    EXPECT_EQ(line->error_text().rfind("/dev/ttyTALVO-missing: no such device.", 0), 0u) << line->error_text();
    // Other status bits may be set too; only the timeout is asked for.
    EXPECT_EQ(line->status() & pc::lsr::Timeout, pc::lsr::Timeout);
}

TEST_F(PtyLinkRealtime, StartUpOverARealLineReadsTheSerialNumberAndBand3FramesPassRaw) {
    RadioThread radio("QM4400PT");
    radio.engine.announce_delay_ms = 100;
    radio.start();
    connect(radio.pty.path());
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_STREQ(radio_link.serial_nr, "QM4400PT");
    (void)tuneData.setFreq(3);  // 11 is XON and 0A a line feed: both must pass untouched
    // Joins the radio's thread before its frames are read. The four are the hello, the serial
    // number request and the two test frequencies of the band.
    radio.stop();
    auto f = radio.engine.frames();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(sim::hex(f[2]), "B4 00 06 11 0A 5F 07 80 BB");
    EXPECT_EQ(sim::hex(f[3]), "B4 00 06 13 08 B3 C8 80 D0");
    EXPECT_EQ(radio.engine.state.test_hz[0], 174000000u);
}

TEST_F(PtyLinkRealtime, NoiseWithFfBytesOverARealLineIsSkipped) {
    RadioThread radio;
    radio.engine.announce_delay_ms = 50;
    radio.engine.faults.noise = true;
    radio.start();
    connect(radio.pty.path());
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_STREQ(radio_link.serial_nr, "QM440001");
    EXPECT_EQ(radio_link.tuneEnd(), Outcome::kAcknowledged);
}

TEST_F(PtyLinkRealtime, ASecondProgramCannotTakeTheDeviceMeanwhile) {
    RadioThread radio;
    radio.start();
    connect(radio.pty.path());
    ASSERT_TRUE(line->setup());
    pc::TermiosSerial other(radio.pty.path());
    EXPECT_FALSE(other.setup());
    EXPECT_NE(other.error_text().find(": busy."), std::string::npos) << other.error_text();
    // Closing must release the hold on the device as well, or the other line would stay refused.
    line->close();
    EXPECT_TRUE(other.setup());
}

TEST_F(PtyLinkRealtime, AChangedDevicePathClosesTheOldOneAndOpensTheNew) {
    RadioThread a, b;
    a.start();
    b.start();
    std::string path = a.pty.path();
    // The path comes from a function instead of a fixed string, so a changed name takes effect at
    // the next set-up without a new line object.
    pc::TermiosSerial line2([&path] { return path; });
    ASSERT_TRUE(line2.setup());
    EXPECT_EQ(line2.device(), a.pty.path());
    path = b.pty.path();
    ASSERT_TRUE(line2.setup());
    EXPECT_EQ(line2.device(), b.pty.path());
    // A device in use is refused to a second opener, so this set-up succeeds only if the first
    // path was really closed.
    pc::TermiosSerial again(a.pty.path());
    EXPECT_TRUE(again.setup());  // a was let go
}

TEST_F(PtyLinkRealtime, ASilentRadioIsAwaitedWithoutUsingTheProcessor) {
    RadioThread radio;
    radio.engine.faults.silent = true;
    radio.start();
    connect(radio.pty.path());
    // Times here are real milliseconds, unlike the hundredths of the virtual clock.
    pcx->key(pc::key::Esc, 2500);
    double cpu0 = thread_cpu_s();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kAbandoned);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double cpu = thread_cpu_s() - cpu0;
    // A little less than the 2.5 s of the key, to leave room for the timer.
    EXPECT_GE(wall, 2.4);
    // Half a percent of 2.5 s is 12.5 ms, enough for waking at the deadlines; a loop that kept
    // asking the line would come near 100 percent.
    EXPECT_LT(cpu / wall, 0.005) << cpu << " s of CPU in " << wall << " s";
}

TEST_F(PtyLinkRealtime, KillingTheRadioWhileAwaitingAnAcknowledgementGivesTheErrorBoxAndTheProgramGoesOn) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The radio runs in a process of its own because it has to die at once by SIGKILL, without
    // closing anything in order; a thread cannot be killed like that.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        sim::RadioEngine engine;
        engine.faults.noack = true;
        sim::PtyRadio pty(engine);
        std::string error;
        // The child leaves through _exit on every path, so it never returns into the test runner
        // or runs the exit handlers it shares with the parent.
        if (!pty.open(error)) _exit(1);
        std::string p = pty.path() + "\n";
        if (write(fds[1], p.data(), p.size()) < 0) _exit(1);
        // Stays zero, so the radio serves until it is killed.
        volatile std::sig_atomic_t never = 0;
        pty.run(never);
        _exit(0);
    }
    ::close(fds[1]);
    char buf[256] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    ASSERT_GT(n, 1);
    // The child ends the path with a newline, which is cut off here; the check above makes sure
    // that something is left.
    std::string path(buf, static_cast<size_t>(n - 1));
    line = std::make_unique<pc::TermiosSerial>(path);
    // Stands between the PC and the real line, which is why connect is not used here.
    CountingLine counting(*line);
    pcx = std::make_unique<sim::PollPc>(counting);
    pc::set_pc(pcx.get());

    // The radio dies once the whole frame is out and the program awaits the
    // acknowledgement, however slowly a loaded machine gets there; the key
    // that dismisses the error box comes once the box is up.
    bool killed = false, box_seen = false;
    // May be called again: the call after the exchange makes sure that the child is killed and
    // reaped even if the hook never got that far.
    auto kill_radio = [&] {
        if (killed) return;
        killed = true;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    };
    pcx->on_wait = [&] {
        // Four bytes are the whole frame, D4 00 01 and its checksum D5.
        if (counting.sent == 4) kill_radio();
        if (box_seen || pcx->video.dump().find("Communication Error") == std::string::npos) return;
        box_seen = true;
        pcx->key(pc::key::Enter, 300);
    };
    radio_link.commTransData[0] = 0xD4, radio_link.commTransData[1] = 0x00, radio_link.commTransData[2] = 0x01;
    radio_link.gen_xsum();
    EXPECT_NE(radio_link.sendAck(), Outcome::kAcknowledged);
    pcx->on_wait = nullptr;
    kill_radio();
    EXPECT_TRUE(box_seen);
    EXPECT_EQ(pcx->beeps.size(), 2u);  // the communication error box chirped

    // The next exchange tries to open the line again and says why it cannot.
    // Whichever box says so is answered once it is up: a key typed earlier
    // would be lost in the wait for the radio, as keys there are.
    bool answered = false;
    pcx->on_wait = [&] {
        std::string shown = pcx->video.dump();
        if (answered || (shown.find("Problem with COM port") == std::string::npos &&
                         shown.find("Communication Error") == std::string::npos))
            return;
        answered = true;
        pcx->key(pc::key::Enter, 300);
    };
    EXPECT_NE(radio_link.sendAck(), Outcome::kAcknowledged);
    pcx->on_wait = nullptr;
    EXPECT_TRUE(answered);
    EXPECT_NE(line->error_text().find(path), std::string::npos) << line->error_text();
    // The Enter was used up by the box and does not wait for the next screen.
    EXPECT_FALSE(pcx->input_pending());
}

TEST_F(PtyLinkRealtime, TheProgramsLineFollowsTheDeviceNamedOnTheCommandLine) {
    RadioThread radio;
    radio.start();
    // Made before the device is named: the line looks the name up at each set-up, so both
    // assignments below take effect.
    auto program_line = radio_serial_line();
    serial_device = radio.pty.path();
    EXPECT_TRUE(program_line->setup()) << program_line->error_text();
    serial_device = "ttyTALVO-gone";  // a bare name is in /dev
    EXPECT_FALSE(program_line->setup());
    EXPECT_EQ(program_line->error_text().rfind("/dev/ttyTALVO-gone: no such device.", 0), 0u);
}

TEST_F(PtyLinkRealtime, ARememberedLeadThatIsAbsentIsReportedWithTheDevicesPresent) {
    TempDir dir;
    DevDir dev(dir.path() + "/dev");
    std::string acm = dev.device("ttyACM0");
    // Three names are made for two devices. The notice lists a device with a lasting name by that
    // name and not again as ttyUSB2; ttyACM0, which has none, appears under its own and comes last
    // although it was made first.
    std::string usb = dev.by_id("usb-Other_Lead_9-if00-port0", "ttyUSB2");
    dev.device("ttyUSB2");
    serial_lead = dev.path() + "/serial/by-id/usb-TALVO_Lead_42-if00-port0";
    auto program_line = radio_serial_line();
    EXPECT_FALSE(program_line->setup());
    EXPECT_EQ(program_line->error_text(),
              serial_lead + ": no such device. Serial devices here: " + usb + ", " + acm + ".");
}

TEST_F(PtyLinkRealtime, ALeadPulledBetweenExchangesIsReportedAndOpenedAgainWhenBack) {
    // Plays the lasting name of a lead, which stays the same while the device behind it changes.
    // The process number keeps parallel runs apart.
    std::string link = "/tmp/talvo-radio-link-" + std::to_string(getpid());
    auto radio = std::make_unique<RadioThread>();
    radio->start();
    // symlink fails if the name exists, so one left by an earlier run is removed first.
    unlink(link.c_str());
    ASSERT_EQ(symlink(radio->pty.path().c_str(), link.c_str()), 0);
    connect(link);
    tuneData.setTuneData(0xB4, 0, 3, 0x53, 20);
    ASSERT_EQ(tuneData.sendTuneData(), Outcome::kAcknowledged);

    radio->stop();
    // Only after the serving thread has ended is its terminal closed, which leaves the link
    // pointing at nothing.
    radio->pty.hang_up();  // pulled
    pcx->key(pc::key::Enter, 200);
    EXPECT_EQ(radio_link.sendAck(), Outcome::kPortProblem);  // the port notice says why
    EXPECT_NE(line->error_text().find("no such device."), std::string::npos) << line->error_text();
    EXPECT_FALSE(pcx->input_pending());

    auto again = std::make_unique<RadioThread>();  // plugged in again
    again->start();
    unlink(link.c_str());
    ASSERT_EQ(symlink(again->pty.path().c_str(), link.c_str()), 0);
    // Sends the values set before the lead was pulled: the failed exchange has not lost them, and
    // the line opens again without being told to.
    EXPECT_EQ(tuneData.sendTuneData(), Outcome::kAcknowledged);
    again->stop();
    EXPECT_EQ(again->engine.frames().size(), 1u);
    unlink(link.c_str());
}

TEST_F(PtyLinkRealtime, TheComPortNoticeBreaksALongReasonIntoLinesThatFit) {
    connect("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0-not-here");
    std::vector<std::string> rows;
    // Copies the rows once, at the first wait, while the notice is still up.
    pcx->on_wait = [&] {
        if (!rows.empty()) return;
        for (int r = 8; r < 16; ++r) rows.push_back(pcx->video.text(r));
    };
    pcx->key(pc::key::Enter, 50);
    EXPECT_EQ(radio_link.sendAck(), Outcome::kPortProblem);
    ASSERT_FALSE(rows.empty());
    std::string all;
    // The newline between rows keeps a search from matching across two of them, so each text
    // looked for below must stand whole within one row.
    for (const std::string& r : rows) all += r + "\n";
    EXPECT_NE(all.find("Problem with COM port"), std::string::npos) << all;
    // Only the first 50 characters of the path are looked for, as the rest may have gone to the
    // next row.
    EXPECT_NE(all.find("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285B"), std::string::npos) << all;
    EXPECT_NE(all.find("no such device."), std::string::npos) << all;
}
