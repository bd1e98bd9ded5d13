// One row aligned and verified automatically against a small SCPI instrument
// on 127.0.0.1 whose readings follow the value the row last stepped to: what
// is stepped, what goes back, and what the technician is told.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>

#include "alignment/autoAlign.h"
#include "alignment/benchInstrument.h"
#include "fixture.h"
#include "instrument/fake_scpi.h"
#include "alignment/search.h"

using namespace instrument;

namespace {

// The second of the comma-separated fields, QM4400-SIM, is the text that the match line in
// sim_profile() looks for.
const char kIdn[] = "TALVO Bench,QM4400-SIM,0042,1.0";

// The monitor's profile shared by nearly all the tests. The 300 ms timeout bounds the wait in the
// silent case, and level_max_dbm = -10 is the cap that the refusal test runs into. A parse failure
// is recorded with EXPECT because ASSERT cannot be used in a function that returns a value.
Profile sim_profile() {
    Profile p;
    std::string error;
    EXPECT_TRUE(parse_profile("[instrument]\nname = Sim\nmatch = QM4400-SIM\nerror = SYST:ERR?\ntimeout_ms = 300\n"
                              "level_max_dbm = -10\n"
                              "[power]\nsetup = RFAN:FREQ {freq_hz}\nquery = MEAS:TX:POW?\nsettle_ms = 100\n"
                              "[carrier]\nquery = MEAS:TX:CARR?\n"
                              "[sinad]\nsetup = SOUR:RF:LEV {level_dbm}\nquery = MEAS:RX:SINAD?\n"
                              "[squelch]\nsetup = SOUR:RF:LEV {level_dbm}\nquery = MEAS:RX:SQU?\n",
                              "sim.ins", p, error))
        << error;
    return p;
}

// Turns one line, written as in targets.txt, into a Target through the real parser, so a test's
// target passes the same checks as the technician's. A line that yields nothing fails the test and
// gives a default Target, so out[0] is not read from an empty vector.
Target target(const std::string& line) {
    Targets t;
    std::vector<Target> out;
    std::vector<std::string> problems;
    t.parse(line + "\n", "targets.txt", out, problems);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    return out.empty() ? Target{} : out[0];
}

// The radio's side: a value the row steps, and a transmitter whose power
// rises with it (0.25 W a step above 40, so 50 W is reached at 200).
struct Radio {
    // Atomic, like the counters below, because the row's step writes it on the test's side while
    // the instrument's handler reads it to make up an answer.
    std::atomic<int> value{128};
    // Counts down by one at each carrier query of a transmitter's run: with 3, three queries are
    // answered 0 and the fourth 1. It goes on below zero, which still means the carrier is there.
    std::atomic<int> carrier_off_for{0};  // carrier queries still answered 0
    std::atomic<int> released_after{0};   // in a receiver's run: carrier queries still answered 1
    std::atomic<bool> receiving{false};
    // Goes up only when a power query gets an answer, garbage included. A dropped or silent query
    // leaves it as it was.
    std::atomic<int> answered{0};         // power readings given
    // How the instrument goes wrong after `fault_after` power readings.
    enum Fault { kNone, kDrop, kSilent, kGarbage, kError } fault = kNone;
    // Compared with `answered` before the reading is counted: with 2, the first two readings are
    // good and the third power query goes wrong. For kError it is the first error query after the
    // second reading that reports the fault.
    int fault_after = 1000;
    // Counts down at each squelch query: with 2, two readings are good and the third is OVERLOAD.
    std::atomic<int> squelch_garbage_after{1000};  // squelch readings before it answers garbage
    // PTT released as the power reading `released_at` is taken: that reading
    // is stale (-230) and the carrier gone for two queries.
    std::atomic<int> released_at{-1};
    // Every value sent through the row's step, the first send of the value as shown included. The
    // handler does not touch it, so it needs no lock, unlike `log`, which both sides write.
    std::vector<int> steps;
    // Steps and readings in the order they happened.
    std::mutex log_lock;
    std::vector<std::string> log;
    void note(const std::string& what) {
        std::lock_guard<std::mutex> l(log_lock);
        log.push_back(what);
    }

    // The instrument's answers, made from this Radio's state at the moment of the query. The
    // handler keeps a pointer to the Radio, so the Radio must outlive the FakeScpi: each test
    // declares it first.
    FakeScpi::Handler handler() {
        return [this](const std::string& line) -> FakeScpi::Answer {
            if (line == "*IDN?") return {kIdn};
            if (line == "*OPC?") return {"1"};
            bool faulty = answered >= fault_after;
            if (line == "SYST:ERR?" && answered == released_at) {
                // Disarmed at once: `answered` stays the same until another power reading is
                // given, so the next error query would otherwise report the stale reading again.
                released_at = -1;
                carrier_off_for = 2;
                return {"-230,\"Data corrupt or stale\""};
            }
            if (line == "SYST:ERR?")
                return {faulty && fault == kError ? "-230,\"Data corrupt or stale\"" : "0,\"No error\""};
            // The technician keys for a transmitter's run and releases for a receiver's.
            if (line.rfind("RFAN:FREQ", 0) == 0) receiving = false;
            // The kind of setup command decides what a carrier query means from here on: in a
            // receiver's run released_after counts the answers of 1, in a transmitter's run
            // carrier_off_for counts the answers of 0.
            if (line.rfind("SOUR:RF:LEV", 0) == 0) receiving = true;
            if (line == "MEAS:TX:CARR?") {
                if (receiving) return {released_after-- > 0 ? "1" : "0"};
                return {carrier_off_for-- > 0 ? "0" : "1"};
            }
            if (line == "MEAS:TX:POW?") {
                // Both this fault and the silent one return before the reading is counted or
                // logged, so the log holds only queries that were answered.
                if (faulty && fault == kDrop) return FakeScpi::Answer{"", 0, false, true};
                if (faulty && fault == kSilent) return FakeScpi::nothing();
                ++answered;
                note("read " + std::to_string(value));
                if (faulty && fault == kGarbage) return {"OVERLOAD"};
                char buf[32];
                // Quarter watts fit two decimals exactly, so the reading loses nothing: 200 gives
                // 50.00 and 255 gives 63.75.
                std::snprintf(buf, sizeof buf, "%.2f", 0.25 * value - 0.0);
                return {buf};
            }
            if (line == "MEAS:RX:SQU?") {
                if (squelch_garbage_after-- <= 0) return {"OVERLOAD"};
                return {value >= 90 ? "1" : "0"};
            }
            // The receiver's best tuning is 128: 20 dB there, a tenth of a dB less a step away.
            if (line == "MEAS:RX:SINAD?") return {std::to_string(20 - 0.1 * std::abs(value - 128))};
            // Setup commands end here too, after they have set `receiving` above: they are not
            // queries and get no reply.
            return FakeScpi::nothing();
        };
    }
    // A row as a screen would hand it over, going from its default minimum to 255. The value is
    // copied when row() is called, so a test must set b.value before that. The step accepts every
    // value and moves the radio to it at once.
    autoRow row(const std::string& label = "TX Power") {
        autoRow r;
        r.label = label;
        r.band = "Wide";
        r.max = 255;
        r.value = value;
        r.step = [this](int v) {
            steps.push_back(v);
            note("step " + std::to_string(v));
            value = v;
            return autoRow::kTaken;
        };
        return r;
    }
};

class AutoAlignTest : public TalvoTest {
protected:
    // Replaces the bench's profiles with the simulated monitor's and connects to it. A failed
    // ASSERT leaves only this function, not the test that called it.
    void open(FakeScpi& scpi) {
        bench.set({sim_profile()}, Targets{});
        Status s = bench.connect(scpi.address());
        ASSERT_TRUE(s.ok()) << s.text;
    }
    // The monitor and a generator beside it.
    void open(FakeScpi& scpi, FakeScpi& generator) {
        // The generator's profile has the [rf_source] section, which the monitor's lacks. N5181A
        // is the model in the identity the tests give the second FakeScpi.
        Profile gen;
        std::string error;
        ASSERT_TRUE(parse_profile("[instrument]\nname = Gen\nmatch = N5181A\ntimeout_ms = 300\n"
                                  "[rf_source]\nsetup = FREQ {freq_hz};POW {level_dbm}DBM;OUTP ON\noff = OUTP OFF\n",
                                  "gen.ins", gen, error))
            << error;
        bench.set({sim_profile(), gen}, Targets{});
        for (const Status& s : bench.connect({scpi.address(), generator.address()})) ASSERT_TRUE(s.ok()) << s.text;
    }
    // Each call makes a fresh autoAlign over the instruments connected now. The lines it says are
    // added to `said`, which a test clears itself when it looks at a second run on its own.
    autoAlign runner() {
        return autoAlign(bench.instruments(), bench.waiter(), [this](const std::string& s) { said.push_back(s); });
    }
    void TearDown() override {
        // The bench outlives the fixture, so its connections are dropped here rather than left to
        // the next test.
        bench.forget();
        TalvoTest::TearDown();
    }
    std::vector<std::string> said;
};

// At 0.25 W a step, 49 to 51 W means that any value from 196 to 204 reaches this target.
const char kTxPower[] = "general \"TX Power\" * 50 1.0 W power";

}  // namespace

TEST_F(AutoAlignTest, AValueTargetIsReachedWithinTheStepLimitThroughTheRowsOwnStepsAndTheResultIsSaid) {
    Radio b;
    b.value = 20;  // 5 W: far below
    FakeScpi scpi(b.handler());
    open(scpi);
    autoOutcome o = runner().align(b.row(), target(kTxPower), 440.5e6);
    ASSERT_EQ(o.kind, autoOutcome::kReached) << o.text;
    EXPECT_LE(std::fabs(0.25 * o.to - 50.0), 1.0);
    EXPECT_EQ(b.value, o.to) << "the radio is left at the value found";
    EXPECT_LE(o.steps, target_step_limit(0, 255));
    EXPECT_EQ(o.from, 20);
    EXPECT_EQ(o.readings, o.steps + 1) << "the first reading is at the value as it was";
    EXPECT_EQ(b.steps.size(), static_cast<size_t>(o.steps + 1)) << "the value as shown, then the search's steps";
    // The expected line is built from the outcome's own numbers, since the search may stop at any
    // value within the tolerance. The wording is fixed, not the path.
    char want[120];
    std::snprintf(want, sizeof want, "TX Power, Wide %.1f W at %d (target 50.0 +/- 1.0), %d steps, %d readings",
                  0.25 * o.to, o.to, o.steps, o.readings);
    EXPECT_EQ(o.text, want);
    // The setup goes out once, with the test channel's frequency.
    std::vector<std::string> lines = scpi.received();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RFAN:FREQ 440500000"), 1);
    for (const std::string& s : said) EXPECT_LE(s.size(), 80u) << s;
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find("TX Power, Wide: step"), std::string::npos) << said.back();
}

TEST_F(AutoAlignTest, ATransmitRowWaitsForTheCarrierAndPausesWhenItGoes) {
    Radio b;
    b.carrier_off_for = 3;
    FakeScpi scpi(b.handler());
    open(scpi);
    autoOutcome o = runner().align(b.row(), target(kTxPower), 440.5e6);
    ASSERT_EQ(o.kind, autoOutcome::kReached) << o.text;
    EXPECT_NE(std::find(said.begin(), said.end(), "TX Power, Wide: Press and hold PTT   <Esc> stops"), said.end());
    // No power reading was taken before the carrier came.
    std::vector<std::string> lines = scpi.received();
    auto first_power = std::find(lines.begin(), lines.end(), "MEAS:TX:POW?");
    // Three answers of 0 and the first 1, with the power query straight after: no reading and no
    // further carrier query in between.
    EXPECT_EQ(std::count(lines.begin(), first_power, "MEAS:TX:CARR?"), 4);

    // The carrier goes in the middle of the run: the run waits and goes on.
    Radio c;
    c.value = 20;
    FakeScpi scpi2(c.handler());
    open(scpi2);
    // Drops the first run's lines, so that the notice looked for below can only come from this
    // one.
    said.clear();
    autoAlign r = runner();
    autoRow row = c.row();
    // The original step is kept, since the replacement below calls it after its own work. Both are
    // captured by reference and live until align returns.
    auto step = row.step;
    row.step = [&](int v) {
        // One recorded step is the value as shown, so this is the search's first step. The carrier
        // goes just before it, and the next two carrier queries answer 0.
        if (c.steps.size() == 1) c.carrier_off_for = 2;
        return step(v);
    };
    o = r.align(row, target(kTxPower), 440.5e6);
    EXPECT_EQ(o.kind, autoOutcome::kReached) << o.text;
    EXPECT_NE(std::find(said.begin(), said.end(), "TX Power, Wide: carrier lost. Press and hold PTT   <Esc> stops"),
              said.end());
}

TEST_F(AutoAlignTest, AReadingMadeStaleByPttReleasedIsNoFaultTheRunWaitsForTheCarrierAndGoesOn) {
    Radio b;
    b.value = 20;
    // The error query after the second power reading reports it stale. The two carrier queries
    // that follow answer 0, and the third lets the run go on.
    b.released_at = 2;
    FakeScpi scpi(b.handler());
    open(scpi);
    autoOutcome o = runner().align(b.row(), target(kTxPower), 440.5e6);
    ASSERT_EQ(o.kind, autoOutcome::kReached) << o.text;
    EXPECT_NEAR(o.reading, 50, 1);
    EXPECT_NE(std::find(said.begin(), said.end(), "TX Power, Wide: carrier lost. Press and hold PTT   <Esc> stops"),
              said.end());
    // The count and the history must agree even though one reading was thrown into doubt on the
    // way.
    EXPECT_EQ(o.readings, static_cast<int>(o.history.size()));
}

TEST_F(AutoAlignTest, AReceiverIsMeasuredOnlyOnceTheTransmitterIsReleased) {
    Radio b;
    b.released_after = 3;
    FakeScpi scpi(b.handler());
    open(scpi);
    autoOutcome o =
        runner().align(b.row("Squelch"), target("receive \"Squelch\" * open - - squelch level_dbm=-118"), 440.5e6);
    EXPECT_EQ(o.kind, autoOutcome::kReached) << o.text;
    EXPECT_NE(std::find(said.begin(), said.end(), "Squelch, Wide: release PTT   <Esc> stops"), said.end());
    std::vector<std::string> lines = scpi.received();
    auto first = std::find(lines.begin(), lines.end(), "MEAS:RX:SQU?");
    // Three answers of 1 while PTT is held, then the 0 that allows the measurement.
    EXPECT_EQ(std::count(lines.begin(), first, "MEAS:TX:CARR?"), 4) << "no squelch reading while keyed";
}

TEST_F(AutoAlignTest, EscStopsTheRunAndSendsTheValueItHadBefore) {
    Radio b;
    b.value = 20;
    FakeScpi scpi(b.handler());
    open(scpi);
    pc.key(pc::key::Esc, pc.clock() + 30);  // during the second settling time
    autoOutcome o = runner().align(b.row(), target(kTxPower), 440.5e6);
    EXPECT_EQ(o.kind, autoOutcome::kCancelled);
    EXPECT_EQ(o.text, "TX Power, Wide: stopped, back at 20");
    // The value as shown is sent first and is 20 as well, so the last entry alone would prove
    // nothing. A second entry shows that something was sent after it.
    ASSERT_GE(b.steps.size(), 2u);
    EXPECT_EQ(b.steps.back(), 20);
    EXPECT_EQ(b.value, 20);
}

TEST_F(AutoAlignTest, AnInstrumentFaultInARunPutsTheValueBackAndNamesWhatHappened) {
    struct Case {
        Radio::Fault fault;
        const char* words;  // in the notice
    } cases[] = {
        {Radio::kDrop, "TX Power, Wide: "},
        {Radio::kSilent, "did not answer MEAS:TX:POW? within 300 ms"},
        {Radio::kGarbage, "answered \"OVERLOAD\" to MEAS:TX:POW?"},
        {Radio::kError, "reports -230,\"Data corrupt or stale\""},
    };
    for (const Case& c : cases) {
        // A new radio and server for each case, so the counters start from zero and no connection
        // broken by the case before is used again.
        Radio b;
        b.value = 20;
        b.fault = c.fault;
        b.fault_after = 2;
        FakeScpi scpi(b.handler());
        open(scpi);
        autoOutcome o = runner().align(b.row(), target(kTxPower), 440.5e6);
        EXPECT_EQ(o.kind, autoOutcome::kFault) << c.words << ": " << o.text;
        EXPECT_NE(o.text.find(c.words), std::string::npos) << o.text;
        EXPECT_NE(o.text.find("back at 20"), std::string::npos) << o.text;
        EXPECT_EQ(b.value, 20) << c.words;
        EXPECT_EQ(o.to, 20);
    }
}

TEST_F(AutoAlignTest, AGeneratorLevelAboveTheCapIsRefusedWithNothingSentNorStepped) {
    Radio b;
    FakeScpi scpi(b.handler());
    open(scpi);
    // Connecting has already exchanged commands. They are cleared so that the empty list below
    // speaks for the run alone.
    scpi.clear_received();
    autoOutcome o = runner().align(b.row("Squelch"), target("receive \"Squelch\" * open - - squelch level_dbm=-5"),
                                   440.5e6);
    EXPECT_EQ(o.kind, autoOutcome::kRefused);
    EXPECT_NE(o.text.find("above Sim's cap of -10 dBm"), std::string::npos) << o.text;
    EXPECT_TRUE(b.steps.empty());
    EXPECT_TRUE(scpi.received().empty());
}

TEST_F(AutoAlignTest, VerifyReadsAtTheValueAsItStandsAndSaysPassOrFail) {
    Radio b;
    FakeScpi scpi(b.handler());
    open(scpi);
    b.value = 200;
    autoOutcome o = runner().verify(b.row(), target(kTxPower), 440.5e6);
    EXPECT_EQ(o.kind, autoOutcome::kReached);
    EXPECT_EQ(o.text, "TX Power, Wide 50.0 W at 200 (target 50.0 +/- 1.0): pass");
    b.value = 100;
    o = runner().verify(b.row(), target(kTxPower), 440.5e6);
    EXPECT_EQ(o.kind, autoOutcome::kNotReached);
    EXPECT_EQ(o.text, "TX Power, Wide 25.0 W at 100 (target 50.0 +/- 1.0): FAIL");
    // One send for each verification: a target with a number needs no neighbours, so the value is
    // not moved and nothing has to be put back.
    EXPECT_EQ(b.steps, (std::vector<int>{200, 100})) << "the value as shown is sent, then read";
    EXPECT_EQ(b.value, 100);
}

// The squelch opens from 90 up: 90 is its boundary, 100 is not, and a
// verification steps either side of the value and back.
TEST_F(AutoAlignTest, VerifyPassesTheSquelchOnlyAtItsBoundary) {
    Radio b;
    FakeScpi scpi(b.handler());
    open(scpi);
    const Target sq = target("receive \"Squelch\" * open - - squelch level_dbm=-118");
    b.value = 90;
    autoOutcome o = runner().verify(b.row("Squelch"), sq, 440.5e6);
    EXPECT_EQ(o.kind, autoOutcome::kReached) << o.text;
    EXPECT_EQ(o.text, "Squelch, Wide open at 90 (target open): pass");
    EXPECT_EQ(b.value, 90) << "back at the value as shown";
    // At 100 the squelch is open but so is 99, so it is not the boundary. At 0 it is closed, which
    // fails the target itself.
    for (int v : {100, 0}) {
        b.value = v;
        o = runner().verify(b.row("Squelch"), sq, 440.5e6);
        EXPECT_EQ(o.kind, autoOutcome::kNotReached) << v << ": " << o.text;
        // rfind from position 0 compares the beginning only, so what the line says after FAIL is
        // left open.
        EXPECT_EQ(o.text.rfind("Squelch, Wide " + std::string(v ? "open" : "closed") + " at " + std::to_string(v) +
                                   " (target open): FAIL",
                               0),
                  0u)
            << o.text;
        EXPECT_EQ(b.value, v);
    }
}

// The receiver peaks at 128 (20 dB); a neighbour a tenth of a dB higher is
// more than the line's noise of 0.05 dB.
TEST_F(AutoAlignTest, VerifyPassesAPeakOnlyAtThePeakAndAboveTheLeastReading) {
    Radio b;
    FakeScpi scpi(b.handler());
    open(scpi);
    const Target tune = target("receive \"Tune\" * max 0.05 dB sinad level_dbm=-110 min=12");
    struct Case {
        int value;
        autoOutcome::Kind kind;
    } cases[] = {{128, autoOutcome::kReached}, {120, autoOutcome::kNotReached}, {0, autoOutcome::kNotReached}};
    // At 128 both neighbours read 19.9 dB against 20. At 120 the reading is 19.2 dB, well above
    // the least, but 121 gives 19.3, and that 0.1 dB exceeds the 0.05 allowed. At 0 it is 7.2 dB,
    // under the least of 12.
    for (const Case& c : cases) {
        b.value = c.value;
        autoOutcome o = runner().verify(b.row("Tune"), tune, 440.5e6);
        EXPECT_EQ(o.kind, c.kind) << c.value << ": " << o.text;
        EXPECT_EQ(b.value, c.value) << "back at the value as shown";
        // The value 0 stands at the end of the range, so 1 is the only neighbour it has.
        EXPECT_EQ(o.around.size(), c.value == 0 ? 1u : 2u) << "the neighbours are read";
    }
    b.value = 0;
    autoOutcome o = runner().verify(b.row("Tune"), tune, 440.5e6);
    EXPECT_NE(o.text.find("below the least 12"), std::string::npos) << o.text;
}

TEST_F(AutoAlignTest, TheSquelchBoundaryIsFoundAndAnUnreachableTargetIsSaidAtTheNearestValue) {
    Radio b;
    FakeScpi scpi(b.handler());
    open(scpi);
    autoOutcome o =
        runner().align(b.row("Squelch"), target("receive \"Squelch\" * open - - squelch level_dbm=-118"), 440.5e6);
    EXPECT_EQ(o.kind, autoOutcome::kReached) << o.text;
    // The search starts at 128, where the squelch is already open, and must still come down to the
    // lowest value that opens it.
    EXPECT_EQ(o.to, 90);
    EXPECT_EQ(b.value, 90);
    // 80 W needs 320: beyond the end.
    b.value = 128;
    o = runner().align(b.row(), target("general \"TX Power\" * 80 1.0 W power"), 440.5e6);
    EXPECT_EQ(o.kind, autoOutcome::kNotReached) << o.text;
    EXPECT_EQ(o.to, 128) << "back where it was";
    EXPECT_EQ(b.value, 128);
    // `best` keeps the nearest value found although `to` and the radio are back at 128. At 255 the
    // power is 63.75 W, which the line shows as 63.8.
    EXPECT_EQ(o.best, 255);
    EXPECT_EQ(o.text.rfind("TX Power, Wide: target 80.0 +/- 1.0 W not reached, best 255: 63.8 W, back at 128, ", 0),
              0u)
        << o.text;
}

TEST_F(AutoAlignTest, TheFirstReadingIsTakenOnlyOnceTheValueAsShownWasSent) {
    Radio b;
    b.value = 150;  // what the radio holds
    FakeScpi scpi(b.handler());
    open(scpi);
    autoRow row = b.row();
    // Makes screen and radio disagree. A reading taken before the first send would be logged as
    // "read 150".
    row.value = 160;  // what the screen shows
    autoOutcome o = runner().align(row, target(kTxPower), 440.5e6);
    ASSERT_EQ(o.kind, autoOutcome::kReached) << o.text;
    std::lock_guard<std::mutex> l(b.log_lock);
    // Fatal, since the two lines after it index the log.
    ASSERT_GE(b.log.size(), 2u);
    EXPECT_EQ(b.log[0], "step 160");
    EXPECT_EQ(b.log[1], "read 160");
    EXPECT_EQ(std::count(b.log.begin(), b.log.end(), "read 150"), 0) << "the radio's own value is never read";
}

// The longest label in narrow, with a target of three decimals: every line
// of the run fits the message line whole, "<Esc> stops" included.
TEST_F(AutoAlignTest, EveryLineOfARunFitsTheMessageLineWhole) {
    Radio b;
    b.value = 2;
    FakeScpi scpi(b.handler());
    open(scpi);
    autoRow row = b.row("5TOne Deviation");
    row.band = "Narrow";
    row.max = 15;
    // 0.25 W a step: 3.75 W at 15; aim at 1.875 +/- 0.125.
    autoOutcome o = runner().align(row, target("deviation \"5TOne Deviation\" * 1.875 0.125 W power"), 440.5e6);
    // The target lies between two steps, 1.75 W at 7 and 2.0 W at 8, both on the edge of the
    // tolerance. Only a fault is ruled out, because this test is about the lines and not the
    // result.
    EXPECT_NE(o.kind, autoOutcome::kFault) << o.text;
    // Without some lines the loop below would pass while checking nothing.
    ASSERT_GE(said.size(), 3u);
    for (const std::string& s : said) {
        EXPECT_LE(s.size(), 80u) << s;
        EXPECT_TRUE(s.ends_with("<Esc> stops")) << s;
    }
    EXPECT_NE(std::find(said.begin(), said.end(), "Measuring 5TOne Deviation, Narrow at 2 ...   <Esc> stops"),
              said.end());
    // The three decimals of the target are kept here, while a target such as 50 with 1.0 is
    // written with one.
    EXPECT_EQ(autoAlign::target_words(target("deviation \"DTMF Deviation\" * 1.875 0.125 W power")), "1.875 +/- 0.125");
}

// However the run ends, the generator that gave the receiver its signal is
// switched off after it, and the outcome names both instruments.
TEST_F(AutoAlignTest, TheGeneratorIsSetUpForTheRunAndSwitchedOffHoweverItEnds) {
    // Both targets are named objects because Case holds a reference to them, which must stay valid
    // through the loop.
    const Target squelch = target("receive \"Squelch\" * open - - squelch level_dbm=-118");
    // The least reading of 30 dB is above the 20 dB the receiver gives at its best, so this run
    // cannot reach its target.
    const Target tune = target("receive \"Tune\" * max 0.05 dB sinad level_dbm=-110 min=30");
    struct Case {
        const char* name;
        const Target& target;
        autoOutcome::Kind kind;
        bool esc, garbage;
        const char* level;
    } cases[] = {
        {"reached", squelch, autoOutcome::kReached, false, false, "-118"},
        {"not reached", tune, autoOutcome::kNotReached, false, false, "-110"},
        {"Esc", squelch, autoOutcome::kCancelled, true, false, "-118"},
        {"a fault", squelch, autoOutcome::kFault, false, true, "-118"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Radio b;
        if (c.garbage) b.squelch_garbage_after = 2;
        FakeScpi scpi(b.handler());
        FakeScpi gen(FakeScpi::standard("Keysight,N5181A,1,1"));
        open(scpi, gen);
        gen.clear_received();
        // Esc while the run waits for the transmitter's release.
        if (c.esc) {
            // High enough that the carrier still answers 1 when Esc comes, so the run is stopped
            // before its first squelch reading. The generator is already on by then.
            b.released_after = 1000;
            pc.key(pc::key::Esc, pc.clock() + 30);
        }
        autoRow row = b.row(c.target.row);
        autoOutcome o = runner().align(row, c.target, 440.5e6);
        EXPECT_EQ(o.kind, c.kind) << o.text;
        // The whole exchange, in order: the setup's three commands as separate lines, a wait for
        // completion, then the switching off with its own wait. Comparing the full list also shows
        // that neither is sent twice.
        EXPECT_EQ(gen.received(), (std::vector<std::string>{"FREQ 440500000", std::string("POW ") + c.level + "DBM",
                                                            "OUTP ON", "*OPC?", "OUTP OFF", "*OPC?"}));
        EXPECT_EQ(o.instruments, (std::vector<std::string>{"Sim", "Gen"}));
        // Drops the connections while this round's servers still exist. They go at the end of the
        // loop body, and the next round starts its own.
        bench.forget();
    }
}

TEST_F(AutoAlignTest, TheStepCommandsFollowEveryStepOfTheSearch) {
    Radio b;
    b.value = 20;
    FakeScpi scpi(b.handler());
    Profile p = sim_profile();
    std::string error;
    ASSERT_TRUE(parse_profile("[instrument]\nname = Sim\nmatch = QM4400-SIM\ntimeout_ms = 300\n"
                              "[power]\nsetup = RFAN:FREQ {freq_hz}\nafter_step = MEAS:RES\nquery = MEAS:TX:POW?\n",
                              "sim.ins", p, error))
        << error;
    // Done by hand because open() would put sim_profile() back, which has no after_step.
    bench.set({p}, Targets{});
    ASSERT_TRUE(bench.connect(scpi.address()).ok());
    autoOutcome o = runner().align(b.row(), target(kTxPower), 440.5e6);
    ASSERT_EQ(o.kind, autoOutcome::kReached) << o.text;
    std::vector<std::string> lines = scpi.received();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "MEAS:RES"), o.steps) << "one after each step of the search";
    auto first = std::find(lines.begin(), lines.end(), "MEAS:TX:POW?");
    // The search covers only the lines before the first power query and returns its end, `first`,
    // when there is no match.
    EXPECT_EQ(std::find(lines.begin(), first, "MEAS:RES"), first) << "not after the value as shown was sent";
    EXPECT_EQ(o.instruments, (std::vector<std::string>{"Sim"}));
}

TEST_F(AutoAlignTest, ThePanelNamesTheFirstInstrumentAndHowManyMoreAreConnected) {
    Radio b;
    FakeScpi scpi(b.handler());
    FakeScpi gen(FakeScpi::standard("Keysight,N5181A,1,1"));
    EXPECT_EQ(bench.panel_name(), "none");
    open(scpi);
    EXPECT_EQ(bench.panel_name(), "Sim");
    open(scpi, gen);
    EXPECT_EQ(bench.panel_name(), "Sim +1");
    Profile longer = sim_profile();
    // The panel shows the first 14 characters of a long name, here cut just after the space.
    longer.name = "QM-4400 bench simulator";
    bench.set({longer}, Targets{});
    ASSERT_TRUE(bench.connect(scpi.address()).ok());
    EXPECT_EQ(bench.panel_name(), "QM-4400 bench ");
    // An instrument that cannot be reached is said; the one that can is used.
    int gone_port;
    {
        // Takes a free port and gives it up again at the end of the block, which leaves an address
        // where nothing is expected to listen.
        FakeScpi gone(FakeScpi::standard("x"));
        gone_port = gone.port();
    }
    const std::string gone = "tcp:127.0.0.1:" + std::to_string(gone_port);
    bench.connect_later(std::vector<std::string>{gone, scpi.address()});
    std::string why;
    // True because one instrument can be used, though `why` is filled in for the other.
    EXPECT_TRUE(bench.ready(why));
    // Only the beginning is compared, as the reason after it is the connection's own error text.
    EXPECT_EQ(why.rfind("Instrument " + gone + ": ", 0), 0u) << why;
    EXPECT_EQ(bench.panel_name(), "QM-4400 bench ");
}
