// The simulated service monitor's SCPI, against a bench whose readings the
// test sets, on injected time; and the real server on 127.0.0.1.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MonitorServer.h"
#include "ScpiMonitor.h"

namespace {

// A bench whose readings the test sets; a reading is stale before `settled_at`.
class FakeBench : public sim::BenchPort {
public:
    // Powers of two make up 4.5, 12.25 and 0.5, so they are exact as doubles and the replies can
    // be compared as text. The carrier and squelch readings are 1 for yes and 0 for no.
    double power = 4.5, deviation = 4100, carrier = 1, sinad = 12.25, squelch = 1, af = 0.5;
    int64_t settled_at = 0;
    double analyser_hz = 0, af_hz = 0, af_v = 0, rf_hz = 0, rf_dbm = 0;
    bool af_on = false, rf_on = false;
    // Counts setter calls, so a test can show that a refused command never reached the bench, even
    // where the value would have looked the same.
    int changes = 0;

    void set_analyser_hz(double hz) override { analyser_hz = hz, ++changes; }
    sim::Reading tx_power_w(int64_t now) override { return at(power, now); }
    sim::Reading tx_deviation_hz(int64_t now) override { return at(deviation, now); }
    sim::Reading tx_carrier(int64_t now) override { return at(carrier, now); }
    void set_af_hz(double hz) override { af_hz = hz, ++changes; }
    void set_af_level_v(double v) override { af_v = v, ++changes; }
    void set_af_on(bool on) override { af_on = on, ++changes; }
    void set_rf_hz(double hz) override { rf_hz = hz, ++changes; }
    void set_rf_level_dbm(double dbm) override { rf_dbm = dbm, ++changes; }
    void set_rf_on(bool on) override { rf_on = on, ++changes; }
    sim::Reading rx_sinad_db(int64_t now) override { return at(sinad, now); }
    sim::Reading rx_squelch_open(int64_t now) override { return at(squelch, now); }
    sim::Reading rx_af_level_v(int64_t now) override { return at(af, now); }

private:
    // The value is given in either case and only the flag changes. The limit itself counts as
    // settled: with settled_at 1250, a reading at 1249 is stale and one at 1250 is not.
    sim::Reading at(double v, int64_t now) { return {v, now < settled_at}; }
};

class Monitor : public ::testing::Test {
protected:
    // What the monitor answers to `line` (LF added) at `now`, replies due by then.
    std::string ask(const std::string& line, int64_t now = 1000) {
        // Time is handed in and never read from a clock, so a delayed reply is missing from the
        // result unless it is due by `now`; a test fetches it later with take_due().
        session->feed(line.data(), line.size(), now);
        session->feed("\n", 1, now);
        return session->take_due(now);
    }
    // Every error queued, oldest first, as SYST:ERR? gives them up to "No error".
    std::string errors() {
        // Asking takes the entries out, so a second call starts from an empty queue. The limit of
        // 30 ends the loop when "No error" never comes, for instance with a silent monitor.
        std::string all;
        for (int i = 0; i < 30; ++i) {
            std::string e = ask("SYST:ERR?");
            all += e;
            if (e.rfind("0,", 0) == 0) break;
        }
        return all;
    }
    // Replaces the monitor and its session, which empties the error queue, but the bench keeps its
    // values. The plain pointer must be set again, as the session it pointed to is destroyed by
    // the assignment before it.
    void with(sim::MonitorFaults f, double level_max = -10) {
        monitor = std::make_unique<sim::ScpiMonitor>(bench, "QM440001", level_max, f);
        session_ptr = std::make_unique<sim::ScpiSession>(*monitor);
        session = session_ptr.get();
    }
    // The order of these members matters: the monitor is built on the bench and the session on the
    // monitor, and destruction runs the other way round.
    FakeBench bench;
    std::unique_ptr<sim::ScpiMonitor> monitor = std::make_unique<sim::ScpiMonitor>(bench, "QM440001");
    std::unique_ptr<sim::ScpiSession> session_ptr = std::make_unique<sim::ScpiSession>(*monitor);
    sim::ScpiSession* session = session_ptr.get();
};

const std::string kNoError = "0,\"No error\"\n";

}  // namespace

// ---- framing --------------------------------------------------------------

TEST_F(Monitor, ALineEndsWithLfAndItsCrAndNulPaddingIsDropped) {
    std::string in = "*ID";
    session->feed(in.data(), in.size(), 10);
    EXPECT_EQ(session->take_due(10), "");  // nothing until the LF
    // The length is given as a number because the text holds a NUL, at which strlen would stop: 5
    // bytes up to the first LF and 6 for the second command. The first feed left "*ID" waiting, so
    // a command may arrive in pieces.
    session->feed("N?\r\0\n*OPC?\n", 11, 10);
    std::string out = session->take_due(10);
    EXPECT_EQ(out, "TALVO Bench,QM4400-SIM,QM440001,1.30\n1\n");
    EXPECT_EQ(ask(""), "");  // an empty line: nothing
    EXPECT_EQ(errors(), kNoError);
}

TEST_F(Monitor, AnEndlessLineIsDroppedWholeWithTooMuchDataAndTheNextLineIsServed) {
    // 64 chunks of 65536 bytes make 4194304 bytes.
    std::string chunk(65536, 'A');
    for (int i = 0; i < 64; ++i) session->feed(chunk.data(), chunk.size(), 10);  // 4 MiB without an LF
    // Had the line been cut at some limit and its rest parsed afresh, the part after the semicolon
    // would run and answer 1.
    EXPECT_EQ(ask(";*OPC?"), "");  // the end of the long line, not a command of its own
    EXPECT_EQ(ask("*OPC?"), "1\n");
    // One error for the whole line, however many chunks it came in.
    EXPECT_EQ(errors(), "-223,\"Too much data\"\n" + kNoError);
}

TEST_F(Monitor, SeveralCommandsOfALineRunInOrderAndTheirRepliesComeAsOneMessage) {
    // A header after a semicolon is first read relative to the one before it, and a leading colon
    // goes back to the root. MEAS:RX:SINAD? has no colon after MEAS:TX:POW? and is still found
    // from the root. The empty command between two semicolons is passed over without an error.
    EXPECT_EQ(ask("SOUR:RF:FREQ 146.5MHz;LEV -50;STAT ON;:MEAS:TX:POW?;MEAS:RX:SINAD?;;*OPC?"), "4.5;12.25;1\n");
    EXPECT_EQ(bench.rf_hz, 146.5e6);  // LEV and STAT after SOUR:RF:FREQ are SOUR:RF's
    EXPECT_EQ(bench.rf_dbm, -50);
    EXPECT_TRUE(bench.rf_on);
    EXPECT_EQ(errors(), kNoError);
}

TEST_F(Monitor, HeadersTakeTheirShortOrLongFormInAnyCase) {
    for (const char* q : {"MEAS:TX:POW?", "meas:tx:pow?", "MEASure:TX:POWer?", ":Measure:Tx:Power?"})
        EXPECT_EQ(ask(q), "4.5\n") << q;
    // Nothing between the short and the long form is taken: MEASU and POWE are neither. POW
    // without its question mark fails as well, since a reading has no setting form. Each of the
    // five queues one error.
    for (const char* q : {"MEASU:TX:POW?", "MEAS:TX:POWE?", "MEAS::TX:POW?", "MEAS:TX:POW", "XYZ?"})
        EXPECT_EQ(ask(q), "") << q;
    std::string want;
    for (int i = 0; i < 5; ++i) want += "-113,\"Undefined header\"\n";
    EXPECT_EQ(errors(), want + kNoError);
}

// ---- readings and settings -------------------------------------------------

TEST_F(Monitor, ReadingsArePlainNumbersInSiUnits) {
    EXPECT_EQ(ask("MEAS:TX:POW?;MEAS:TX:FM:DEV?;MEAS:TX:CARR?"), "4.5;4100;1\n");
    EXPECT_EQ(ask("MEAS:RX:SINAD?;MEAS:RX:SQU?;MEAS:RX:AF:LEV?"), "12.25;1;0.5\n");
    bench.carrier = 0, bench.power = 0;
    EXPECT_EQ(ask("MEAS:TX:CARR?;MEAS:TX:POW?"), "0;0\n");
}

TEST_F(Monitor, SettingsReachTheBenchAnswerNothingAndReadBack) {
    struct Case {
        const char* command;
        // A pointer to member lets one loop check a different field of the bench in each case.
        double FakeBench::*field;
        double want;
        const char* back;
    } cases[] = {
        {"RFAN:FREQ 146500000", &FakeBench::analyser_hz, 146.5e6, "RFAN:FREQ?"},
        {"SOUR:AF:FREQ 1 kHz", &FakeBench::af_hz, 1000, "SOUR:AF:FREQ?"},
        {"SOUR:AF:LEV 50mV", &FakeBench::af_v, 0.05, "SOUR:AF:LEV?"},
        {"SOUR:AF:LEV 0.12", &FakeBench::af_v, 0.12, "SOUR:AF:LEV?"},
        {"SOUR:RF:FREQ 4.5E8", &FakeBench::rf_hz, 4.5e8, "SOUR:RF:FREQ?"},
        {"SOUR:RF:LEV -118 DBM", &FakeBench::rf_dbm, -118, "SOUR:RF:LEV?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c.command), "") << c.command;
        // Suffixes scale to the base unit, with or without a blank before them: "1 kHz" arrives as
        // 1000 and "50mV" as 0.05.
        EXPECT_DOUBLE_EQ(bench.*c.field, c.want) << c.command;
        // Compared as a number, so the test does not depend on how a large value such as 146500000
        // is written.
        EXPECT_DOUBLE_EQ(std::strtod(ask(c.back).c_str(), nullptr), c.want) << c.back;
    }
    // ON and 1 mean the same and both read back as 1.
    EXPECT_EQ(ask("SOUR:AF:STAT ON;:SOUR:RF:STAT 1;:SOUR:AF:STAT?;:SOUR:RF:STAT?"), "1;1\n");
    EXPECT_TRUE(bench.af_on && bench.rf_on);
    EXPECT_EQ(ask("SOUR:AF:STAT off"), "");
    EXPECT_FALSE(bench.af_on);
    EXPECT_EQ(errors(), kNoError);
}

// The cases separate the kinds of refusal. A missing value, a value that is no number, a unit of
// the wrong kind (volts for a frequency) and a number outside the range each have their own code.
// The hexadecimal 0x10 is refused although strtod would read it as 16.
TEST_F(Monitor, BadParametersQueueTheirErrorAndChangeNothing) {
    struct Case {
        const char* command;
        const char* error;
    } cases[] = {
        {"SOUR:AF:FREQ", "-109,\"Missing parameter\""},     {"SOUR:AF:FREQ abc", "-104,\"Data type error\""},
        {"SOUR:AF:FREQ 0x10", "-104,\"Data type error\""},  {"SOUR:AF:FREQ 1000 2000", "-104,\"Data type error\""},
        {"SOUR:AF:STAT maybe", "-104,\"Data type error\""}, {"SOUR:AF:FREQ 1 kV", "-131,\"Invalid suffix\""},
        {"SOUR:AF:FREQ -5", "-222,\"Data out of range\""},  {"SOUR:AF:LEV -0.1", "-222,\"Data out of range\""},
        {"SOUR:RF:LEV -150", "-222,\"Data out of range\""}, {"MEAS:TX:POW? 5", "-108,\"Parameter not allowed\""},
        {"*RST 1", "-108,\"Parameter not allowed\""},
    };
    int changes = bench.changes;
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c.command), "") << c.command;
        // errors() also empties the queue, so each case is checked alone and an error left by one
        // cannot pass for the next one's.
        EXPECT_EQ(errors(), std::string(c.error) + "\n" + kNoError) << c.command;
    }
    EXPECT_EQ(bench.changes, changes);
}

TEST_F(Monitor, TheRfLevelAboveItsCapIsRefusedAndTheLevelStaysAsItWas) {
    // The cap itself is still allowed: with a cap of -10, a level of -10 is taken and -9.9 is not.
    struct Case {
        double cap;
        const char* level;
        bool taken;
    } cases[] = {{-10, "-10", true}, {-10, "-9.9", false}, {-10, "0", false}, {-30, "-31", true}, {-30, "-20", false}};
    for (const Case& c : cases) {
        with({}, c.cap);
        // Starts from a level allowed under both caps, so a refused level is recognised by -60
        // still standing on the bench and in the read-back.
        ask("SOUR:RF:LEV -60");
        EXPECT_EQ(ask(std::string("SOUR:RF:LEV ") + c.level), "");
        EXPECT_EQ(bench.rf_dbm, c.taken ? std::strtod(c.level, nullptr) : -60) << c.level;
        EXPECT_EQ(ask("SOUR:RF:LEV?"), c.taken ? std::string(c.level) + "\n" : "-60\n") << c.level;
        EXPECT_EQ(errors(), (c.taken ? "" : "-222,\"Data out of range\"\n") + kNoError) << c.level;
    }
}

TEST_F(Monitor, AStaleReadingGivesItsValueAndQueuesDataCorruptOrStale) {
    // The readings at 1000 and 1249 come before this time and the one at 1250 does not, which
    // makes two errors out of three readings.
    bench.settled_at = 1250;
    EXPECT_EQ(ask("MEAS:TX:POW?", 1000), "4.5\n");
    EXPECT_EQ(ask("MEAS:RX:SINAD?", 1249), "12.25\n");
    EXPECT_EQ(ask("MEAS:TX:POW?", 1250), "4.5\n");  // settled: no error
    EXPECT_EQ(errors(), "-230,\"Data corrupt or stale\"\n-230,\"Data corrupt or stale\"\n" + kNoError);
}

TEST_F(Monitor, TheErrorQueueIsOldestFirstClearedByClsAndBoundedWithQueueOverflow) {
    ask("FOO");
    ask("SOUR:RF:LEV 5");
    ask("SOUR:AF:FREQ");
    EXPECT_EQ(errors(),
              "-113,\"Undefined header\"\n-222,\"Data out of range\"\n-109,\"Missing parameter\"\n" + kNoError);
    // Two bad commands in one line, both gone after *CLS.
    ask("FOO;BAR");
    ask("*CLS");
    EXPECT_EQ(ask("SYST:ERR?"), kNoError);
    // More errors than the queue holds. It stays at kMaxErrors entries, and the overflow entry
    // stands last, just before "No error", so the loss is reported after the older errors that
    // were kept.
    for (int i = 0; i < 25; ++i) ask("FOO");
    EXPECT_EQ(monitor->errors(), sim::ScpiMonitor::kMaxErrors);
    std::string all = errors();
    EXPECT_NE(all.find("-350,\"Queue overflow\"\n" + kNoError), std::string::npos) << all;
}

TEST_F(Monitor, ResetPutsTheGeneratorsBackOffAndOpcAnswersOne) {
    // FREQ and LEV continue the path of the STAT before them, so these set the audio frequency to
    // 3000 and the RF level to -20. Both differ from the reset values checked below.
    ask("SOUR:AF:STAT ON;FREQ 3000;:SOUR:RF:STAT ON;LEV -20");
    ask("FOO");
    EXPECT_EQ(ask("*RST;*OPC?"), "1\n");
    EXPECT_FALSE(bench.af_on);
    EXPECT_FALSE(bench.rf_on);
    EXPECT_EQ(bench.af_hz, 1000);
    EXPECT_EQ(bench.rf_dbm, -100);
    EXPECT_EQ(errors(), "-113,\"Undefined header\"\n" + kNoError);  // *RST leaves the queue to *CLS
}

// ---- faults ----------------------------------------------------------------

TEST_F(Monitor, SilentAnswersNothingAtAll) {
    with({.silent = true});
    EXPECT_EQ(ask("*IDN?"), "");
    EXPECT_EQ(ask("SYST:ERR?"), "");
    // -1 means that no reply is waiting, so the silence is not just a delay.
    EXPECT_EQ(session->next_due(), -1);
}

TEST_F(Monitor, SlowGivesEveryReplyThatMuchLaterInOrder) {
    with({.slow_ms = 300});
    EXPECT_EQ(ask("MEAS:TX:POW?", 1000), "");
    EXPECT_EQ(ask("*OPC?", 1100), "");
    // The delay runs from each command's own arrival: 1000 + 300 = 1300 for the first and 1100 +
    // 300 = 1400 for the second. next_due() gives the earlier one until it has been taken.
    EXPECT_EQ(session->next_due(), 1300);
    EXPECT_EQ(session->take_due(1299), "");
    EXPECT_EQ(session->take_due(1300), "4.5\n");
    EXPECT_EQ(session->next_due(), 1400);
    // A reply fetched long after its time is still there.
    EXPECT_EQ(session->take_due(5000), "1\n");
    EXPECT_EQ(session->next_due(), -1);
}

TEST_F(Monitor, GarbageAnswersReadingsWithNoNumberAndTheRestAsUsual) {
    with({.garbage = true});
    for (const char* q : {"MEAS:TX:POW?", "MEAS:TX:FM:DEV?", "MEAS:RX:SINAD?", "MEAS:RX:AF:LEV?", "MEAS:TX:CARR?"}) {
        std::string r = ask(q);
        ASSERT_FALSE(r.empty()) << q;
        ASSERT_EQ(r.back(), '\n');
        r.pop_back();
        char* end = nullptr;
        std::strtod(r.c_str(), &end);
        // strtod leaves `end` at the first character it could not use. Anything left there, or an
        // empty reply, means a client cannot read the whole reply as a number.
        EXPECT_TRUE(r.empty() || *end) << q << " gave a number: " << r;
    }
    EXPECT_EQ(ask("*OPC?"), "1\n");
    // Bad readings queue no error, so a client has only the reply itself to go by.
    EXPECT_EQ(ask("SYST:ERR?"), kNoError);
}

TEST_F(Monitor, DropAfterAnswersNCommandsThenTakesNoMoreAndFinishes) {
    with({.drop_after = 3});
    EXPECT_EQ(ask("*OPC?"), "1\n");
    EXPECT_FALSE(session->used_up());
    // Commands are counted one by one, settings as well as queries, and not by line. *OPC? was the
    // first, FREQ 2000 is the second and MEAS:TX:POW? the third, so the rest of this line is
    // dropped.
    EXPECT_EQ(ask("SOUR:AF:FREQ 2000;MEAS:TX:POW?;SOUR:AF:FREQ 3000;*OPC?"), "4.5\n");
    EXPECT_EQ(bench.af_hz, 2000);  // the fourth command never ran
    EXPECT_TRUE(session->used_up());
    EXPECT_TRUE(session->finished());
    EXPECT_EQ(ask("*OPC?"), "");
}

TEST_F(Monitor, DropAfterWithSlowFinishesOnlyOnceTheLastReplyIsOut) {
    with({.slow_ms = 200, .drop_after = 1});
    ask("*OPC?", 1000);
    // used_up() says no more commands will be taken; finished() also needs the replies to be out.
    // Closing on the first alone would lose the reply due at 1200.
    EXPECT_TRUE(session->used_up());
    EXPECT_FALSE(session->finished());
    EXPECT_EQ(session->take_due(1200), "1\n");
    EXPECT_TRUE(session->finished());
}

TEST(MonitorFault, ParsesTheFourFaultsAndRefusesOthers) {
    // One set of faults collects all four calls, so each must leave the others' settings alone.
    sim::MonitorFaults f;
    EXPECT_TRUE(sim::parse_monitor_fault("silent", f));
    EXPECT_TRUE(sim::parse_monitor_fault("garbage", f));
    EXPECT_TRUE(sim::parse_monitor_fault("slow=250", f));
    EXPECT_TRUE(sim::parse_monitor_fault("drop-after=4", f));
    EXPECT_TRUE(f.silent && f.garbage);
    EXPECT_EQ(f.slow_ms, 250);
    EXPECT_EQ(f.drop_after, 4);
    // A fault that takes a number needs a whole one that is not negative, and one without a number
    // refuses to be given any.
    for (const char* bad : {"loud", "slow", "slow=", "slow=-1", "slow=1x", "drop-after=", "silent=1"})
        EXPECT_FALSE(sim::parse_monitor_fault(bad, f)) << bad;
}

// ---- the options ---------------------------------------------------------

TEST(MonitorOptions, TheTcpAddressIsLoopbackOnlyWithAnyPort) {
    struct Case {
        const char* value;
        int taken;
        int port;
        const char* message;
    } cases[] = {
        {"tcp:127.0.0.1:5025", 1, 5025, ""},
        {"tcp:localhost:0", 1, 0, ""},
        {"tcp:192.168.1.20:5025", -1, -1, "loopback only"},
        {"tcp:0.0.0.0:5025", -1, -1, "loopback only"},
        {"tcp:instrument.lab:5025", -1, -1, "loopback only"},
        {"tcp:127.0.0.1:65536", -1, -1, "bad monitor port: 65536"},
        {"tcp:127.0.0.1:", -1, -1, "bad monitor port"},
        {"127.0.0.1:5025", -1, -1, "tcp:127.0.0.1:PORT"},
    };
    for (const Case& c : cases) {
        // New options for each case, so the port of -1 after a refusal shows that nothing was
        // stored. Port 0 is valid and asks the system for a free port; 65536 is one above the
        // highest.
        sim::MonitorOptions o;
        std::string error;
        EXPECT_EQ(sim::monitor_option("--monitor", c.value, o, error), c.taken) << c.value;
        EXPECT_EQ(o.tcp_port, c.port) << c.value;
        // An empty message is found in any string, so the accepted cases check nothing here.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.value << ": " << error;
    }
    sim::MonitorOptions o;
    std::string error;
    EXPECT_EQ(sim::monitor_option("--level-max", "-20", o, error), 1);
    EXPECT_EQ(o.level_max_dbm, -20);
    EXPECT_EQ(sim::monitor_option("--level-max", "loud", o, error), -1);
    EXPECT_EQ(sim::monitor_option("--monitor-fault", "loud", o, error), -1);
    EXPECT_EQ(sim::monitor_option("--link", "x", o, error), 0);  // the radio's, not the monitor's
}

// ---- the real server -------------------------------------------------------

namespace {

// A steady clock, so setting the system time during a test cannot shorten or stretch a wait.
int64_t mono_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Serves the monitor until `done` or `ms` have passed, waiting in poll as the
// simulator does; the client descriptors are only watched, never read here.
template <class Done>
bool serve(sim::MonitorServer& server, int64_t ms, Done done) {
    int64_t end = mono_ms() + ms;
    // The condition is tested before the time limit, so one that became true in the last round
    // still counts as met.
    while (!done()) {
        int64_t now = mono_ms();
        if (now >= end) return false;
        std::vector<pollfd> fds;
        server.fds(fds);
        // `done` often depends on the client's descriptors, which are not in this poll, so a wait
        // is held to 20 ms. A server deadline 7 ms away shortens it to 7, one already past makes
        // it 0, and -1 means there is none.
        int64_t wait = std::min<int64_t>(end - now, 20);
        int64_t next = server.next_deadline(now);
        if (next >= 0) wait = std::max<int64_t>(0, std::min(wait, next - now));
        poll(fds.data(), fds.size(), static_cast<int>(wait));
        // Called after a timeout too, and with the time read again, so that a reply whose time has
        // come goes out with no activity on a descriptor.
        server.ready(fds.data(), fds.size(), mono_ms());
    }
    return true;
}

int connect_to(int port) {
    // Client and server share one thread, so a client call that blocked would keep the server from
    // ever answering it.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);  // EINPROGRESS: the serve loop completes it
    return fd;
}

// What has arrived on `fd` so far; `closed` set once the far end has closed.
std::string got(int fd, bool* closed = nullptr) {
    std::string s;
    char buf[512];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) s.append(buf, static_cast<size_t>(n));
        if (n == 0 && closed) *closed = true;
        // Zero means the far end has closed, a negative result usually that nothing more has
        // arrived yet. Both end the loop, but only zero sets `closed`.
        if (n <= 0) return s;
    }
}

int port_of(const sim::MonitorServer& server) {
    // With port 0 asked for, the real port is known only after open(), from the part of the
    // address behind its last colon.
    std::string a = server.tcp_address();
    return std::atoi(a.substr(a.rfind(':') + 1).c_str());
}

// MSG_NOSIGNAL turns a closed far end into a failed check instead of a SIGPIPE that would end the
// whole test program. A failed ASSERT here leaves only this helper, not the test that called it.
void say(int fd, const std::string& s) { ASSERT_EQ(send(fd, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size())); }

}  // namespace

TEST(MonitorServerTcpRealtime, ServesClientsAtOnceAndOneAfterAnotherOnTheLoopback) {
    FakeBench bench;
    sim::MonitorOptions o;
    std::string error;
    ASSERT_EQ(sim::monitor_option("--monitor", "tcp:127.0.0.1:0", o, error), 1);
    // The limit counts for each connection by itself: a has used one command and stays open while
    // b uses up its two.
    ASSERT_EQ(sim::monitor_option("--monitor-fault", "drop-after=2", o, error), 1);
    sim::MonitorServer server(bench, "QM440001", o);
    ASSERT_TRUE(server.open(error)) << error;
    int port = port_of(server);
    ASSERT_GT(port, 0);
    EXPECT_EQ(server.tcp_address(), "tcp:127.0.0.1:" + std::to_string(port));

    int a = connect_to(port), b = connect_to(port);
    ASSERT_TRUE(serve(server, 2000, [&] { return server.connections() == 2; }));
    say(a, "*IDN?\n");
    say(b, "MEAS:TX:POW?\r\n");
    std::string ra, rb;
    ASSERT_TRUE(serve(server, 2000, [&] {
        ra += got(a), rb += got(b);
        return !ra.empty() && !rb.empty();
    }));
    EXPECT_EQ(ra, "TALVO Bench,QM4400-SIM,QM440001,1.30\n");
    EXPECT_EQ(rb, "4.5\n");

    // Its second command answered, b's connection is closed; a new one is served.
    bool closed = false;
    // This is b's second command and a third on one line; after the second the server closes, so
    // `closed` must come true.
    say(b, "*OPC?;*OPC?\n");
    ASSERT_TRUE(serve(server, 2000, [&] {
        rb = got(b, &closed);
        return closed;
    }));
    ::close(b);
    int c = connect_to(port);
    std::string rc;
    // Two again: a, which never left, and c in b's place.
    ASSERT_TRUE(serve(server, 2000, [&] { return server.connections() == 2; }));
    say(c, "*OPC?\n");
    ASSERT_TRUE(serve(server, 2000, [&] { return !(rc += got(c)).empty(); }));
    EXPECT_EQ(rc, "1\n");

    // A client that goes away is let go.
    ::close(a);
    ::close(c);
    EXPECT_TRUE(serve(server, 2000, [&] { return server.connections() == 0; }));
}

TEST(MonitorServerPtyRealtime, ServesOnAPseudoTerminalUnderItsLink) {
    FakeBench bench;
    sim::MonitorOptions o;
    // The process number keeps test programs running at the same time from using the same link.
    auto link = std::filesystem::temp_directory_path() / ("talvo-monitor-" + std::to_string(getpid()));
    o.link = link.string();
    std::string error;
    // Counts this process's open descriptors. The iterator's own descriptor is in both counts, so
    // it cancels out in the comparison.
    auto open_fds = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    auto fds_before = open_fds();
    {
        sim::MonitorServer server(bench, "QM440001", o);
        ASSERT_TRUE(server.open(error)) << error;
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), server.pty_path());
        // O_NOCTTY keeps the line from becoming the test's controlling terminal.
        int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "SOUR:AF:FREQ 1kHz;:MEAS:RX:SQU?\n", 32), 32);
        std::string r;
        ASSERT_TRUE(serve(server, 2000, [&] { return !(r += got(fd)).empty(); }));
        EXPECT_EQ(r, "1\n");
        EXPECT_EQ(bench.af_hz, 1000);
        ::close(fd);
    }
    // The server has been destroyed at the end of the block above. symlink_status looks at the
    // link itself; plain exists() would follow it and report a dangling link as gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));  // taken away at the end
    EXPECT_EQ(open_fds(), fds_before);  // both ends of its line closed
}

TEST(MonitorServerTcpRealtime, AClientThatHasSaidAllStillGetsItsSlowReplyThenIsLetGo) {
    FakeBench bench;
    sim::MonitorOptions o;
    std::string error;
    ASSERT_EQ(sim::monitor_option("--monitor", "tcp:127.0.0.1:0", o, error), 1);
    o.faults.slow_ms = 150;
    sim::MonitorServer server(bench, "QM440001", o);
    ASSERT_TRUE(server.open(error)) << error;
    int port = port_of(server);
    int a = connect_to(port);
    ASSERT_TRUE(serve(server, 2000, [&] { return server.connections() == 1; }));
    say(a, "*OPC?\n");
    // Closes only the sending side. The server sees the end of input while the reply is still 150
    // ms away and must hold the connection until it has been sent.
    shutdown(a, SHUT_WR);  // as `nc -N` does after its input
    int64_t sent = mono_ms();
    std::string r;
    bool closed = false;
    ASSERT_TRUE(serve(server, 2000, [&] {
        r += got(a, &closed);
        return closed;
    }));
    EXPECT_EQ(r, "1\n");
    // The server first reads the command inside serve(), after `sent` was taken, so the full delay
    // must lie between the two times.
    EXPECT_GE(mono_ms() - sent, 150);
    EXPECT_EQ(server.connections(), 0u);
    ::close(a);
}

TEST(MonitorServerPtyRealtime, DropAfterTakesTheLineAwayOnceItsReplyIsReadAndANewOneTakesItsPlace) {
    FakeBench bench;
    sim::MonitorOptions o;
    auto link = std::filesystem::temp_directory_path() / ("talvo-monitor-drop-" + std::to_string(getpid()));
    o.link = link.string();
    o.faults.drop_after = 1;
    std::string error;
    sim::MonitorServer server(bench, "QM440001", o);
    ASSERT_TRUE(server.open(error)) << error;
    std::string first = server.pty_path();
    int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "*OPC?\n", 6), 6);
    std::string r;
    // Asks without waiting whether the server's end of the line is gone; poll reports POLLHUP even
    // though only POLLIN was requested.
    auto hung_up = [&] {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
    };
    // Reads before testing again, so the reply is collected while the line still exists. The end
    // is taken from the hang-up and not from a read of 0 bytes, which does not mean the end here.
    ASSERT_TRUE(serve(server, 2000, [&] {
        if (!hung_up()) r += got(fd);  // a raw line reads 0 bytes while it is still there
        return hung_up();
    }));
    EXPECT_EQ(r, "1\n");  // the reply reached the client before its line went
    ::close(fd);
    EXPECT_NE(server.pty_path(), first);
    // The link has moved on to the new line, so a client that opens the same path again gets the
    // new one.
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), server.pty_path());
    fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // The new line has a count of its own, so its first command is answered although the limit of
    // one was used up on the old line.
    ASSERT_EQ(write(fd, "*OPC?\n", 6), 6);
    r.clear();
    ASSERT_TRUE(serve(server, 2000, [&] { return !(r += got(fd)).empty(); }));
    EXPECT_EQ(r, "1\n");
    ::close(fd);
}
