// A bench of separate boxes on 127.0.0.1 -- a power meter, a generator and
// an audio analyser that knows no *IDN? -- and what each of them is sent:
// each measurement and signal goes to the first instrument that has it, the
// generator is set up first and switched off after, the level cap is the
// generator's, and a fault is the failing box's alone.
#include <gtest/gtest.h>

#include <mutex>

#include "fake_scpi.h"
#include "instrument/bench.h"

using namespace instrument;

namespace {

// A parse error is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the test then goes on with whatever p holds.
Profile profile(const std::string& text, const std::string& file) {
    Profile p;
    std::string error;
    EXPECT_TRUE(parse_profile(text, file, p, error)) << error;
    return p;
}

const std::vector<Profile>& profiles() {
    // The roles do not overlap: the meter has power, the generator the RF signal, the analyser
    // sinad and squelch. The analyser's cap of -130 lies below the levels the tests ask for, so a
    // run at -110 would be refused if its cap were taken instead of the generator's -20.
    static const std::vector<Profile> kAll = {
        profile("[instrument]\nname = N1913A\nmatch = N1913A\ntimeout_ms = 500\n"
                "[power]\nsetup = SENS:FREQ {freq_hz}\npre = INIT\nquery = FETC?\nunit = W\n",
                "n1913a.ins"),
        profile("[instrument]\nname = N5181A\nmatch = N5181A\ntimeout_ms = 500\nlevel_max_dbm = -20\n"
                "[rf_source]\nsetup = FREQ {freq_hz};POW {level_dbm}DBM;OUTP ON\noff = OUTP OFF\n",
                "n5181a.ins"),
        profile("[instrument]\nname = HP 8903B\nidentify = none\nsync = none\ntimeout_ms = 500\nlevel_max_dbm = -130\n"
                "[sinad]\nsetup = M2\nquery = S?\nunit = dB\n"
                "[squelch]\nsetup = M1\nquery = L?\nunit = V\nthreshold = 0.1\n",
                "hp8903b.ins"),
    };
    return kAll;
}

// What each box received, in the order it happened across them.
struct Log {
    // One list for the boxes together, so that the order between boxes can be checked and not just
    // the order within one. The lock covers add() and take() being called from different threads.
    std::mutex lock;
    std::vector<std::string> lines;
    void add(const std::string& s) {
        std::lock_guard<std::mutex> l(lock);
        lines.push_back(s);
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> l(lock);
        std::vector<std::string> out;
        // The swap empties the log, so each take() returns what came since the one before.
        out.swap(lines);
        return out;
    }
};

class BenchOfBoxes : public ::testing::Test {
protected:
    FakeScpi::Handler box(const std::string& who, const std::string& idn, std::map<std::string, std::string> readings) {
        // The strings are captured by value because the parameters are gone when the handler runs.
        // The log and drop_hp_at are reached through this, so a test can choose the failing
        // command after the boxes are open.
        return [this, who, idn, readings](const std::string& line) {
            // Logged before the answer is chosen, so the command at which the analyser drops the
            // line is in the log too.
            log.add(who + ": " + line);
            if (who == "hp" && line == drop_hp_at) return FakeScpi::Answer{"", 0, false, true};
            if (line == "*IDN?" && !idn.empty()) return FakeScpi::Answer{idn};
            return FakeScpi::standard(idn, readings)(line);
        };
    }
    // The boxes given, in that order; the analyser by its profile's name.
    void open(std::initializer_list<FakeScpi*> boxes) {
        std::vector<std::string> addresses;
        // The analyser cannot be recognised by an *IDN? reply, so its address carries the
        // profile's name in front of the "@".
        for (FakeScpi* b : boxes) addresses.push_back((b == &hp ? "hp8903b@" : "") + b->address());
        bench.set_addresses(addresses);
        for (size_t i = 0; i < bench.size(); ++i) {
            Status s = bench.open(i, profiles());
            // A failed ASSERT leaves open() but not the test that called it.
            ASSERT_TRUE(s.ok()) << addresses[i] << ": " << s.text;
        }
        // Drops the traffic of opening, so that a test's log starts with its own first command.
        log.take();
    }

    // The log and drop_hp_at come before the boxes, whose handlers use them, and the bench comes
    // last. Members are destroyed in reverse order, so the bench goes first and the log outlives
    // the boxes.
    Log log;
    std::string drop_hp_at;
    FakeScpi meter{box("meter", "Keysight,N1913A,1,1", {{"FETC?", "+4.02E+01"}})};
    FakeScpi gen{box("gen", "Keysight,N5181A,1,1", {})};
    FakeScpi hp{box("hp", "", {{"S?", "19.5"}, {"L?", "0.3"}})};
    Bench bench;
};

}  // namespace

TEST_F(BenchOfBoxes, EachMeasurementGoesToItsBoxAndTheGeneratorIsSetUpFirstAndSwitchedOffAfter) {
    open({&meter, &gen, &hp});
    // No level is asked for, so the generator stays out of this run: its lines are missing from
    // the log and its name from used().
    ASSERT_TRUE(bench.begin(Measure::kPower, {}, "W", 450e6).ok());
    double v = 0;
    ASSERT_TRUE(bench.read(Measure::kPower, v).ok());
    // The meter's "+4.02E+01" is 40.2; the unit is W on both sides, so nothing is converted.
    EXPECT_EQ(v, 40.2);
    ASSERT_TRUE(bench.end().ok());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"meter: SENS:FREQ 450000000", "meter: INIT", "meter: FETC?"}));
    EXPECT_EQ(bench.used(), (std::vector<std::string>{"N1913A"}));

    // -110 is under the generator's cap of -20 and goes into its setup as "POW -110DBM". The
    // setup's semicolons part it into commands that arrive as separate lines.
    ASSERT_TRUE(bench.begin(Measure::kSinad, {{"level_dbm", "-110"}}, "dB", 450e6).ok());
    ASSERT_TRUE(bench.read(Measure::kSinad, v).ok());
    EXPECT_EQ(v, 19.5);
    ASSERT_TRUE(bench.end().ok());
    // The generator has done its setup (its *OPC? answered) before the analyser is set up.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"gen: FREQ 450000000", "gen: POW -110DBM", "gen: OUTP ON",
                                                    "gen: *OPC?", "hp: M2", "hp: S?", "gen: OUTP OFF", "gen: *OPC?"}))
        << "the analyser's cap of -130 dBm is not the generator's";
    EXPECT_EQ(bench.used(), (std::vector<std::string>{"N5181A", "HP 8903B"}));
}

// A refusal is decided before the first command goes out. It is no box's fault, so failed() stays
// -1, and end() after it is still accepted and sends nothing.
TEST_F(BenchOfBoxes, ARowNoBoxServesIsRefusedAndNothingGoesToAnyOfThem) {
    open({&meter, &gen, &hp});
    struct Case {
        Measure m;
        Options options;
        const char* text;
    } cases[] = {
        {Measure::kDeviation, {}, "no instrument measures deviation"},
        {Measure::kSquelch, {{"level_dbm", "-10"}}, "the generator level -10 dBm is above N5181A's cap of -20 dBm (level_max_dbm)"},
        {Measure::kSinad, {{"level_dbm", "-110"}, {"tone_hz", "1000"}}, "no instrument gives the tone (tone_hz=, level_v=)"},
    };
    for (const Case& c : cases) {
        Status s = bench.begin(c.m, c.options, "dB", 450e6);
        EXPECT_EQ(s.fault, Fault::kRefused) << c.text;
        EXPECT_EQ(s.text, c.text);
        EXPECT_TRUE(bench.end().ok());
        EXPECT_EQ(bench.failed(), -1);
    }
    EXPECT_TRUE(log.take().empty());

    // Without the generator nobody gives the receiver its signal.
    open({&meter, &hp});
    Status s = bench.begin(Measure::kSinad, {{"level_dbm", "-110"}}, "dB", 450e6);
    EXPECT_EQ(s.text, "no instrument gives the RF signal (level_dbm=-110)");
    EXPECT_TRUE(log.take().empty());
}

TEST_F(BenchOfBoxes, AFaultClosesTheFailingBoxAloneAndTheGeneratorIsStillSwitchedOff) {
    open({&meter, &gen, &hp});
    // The analyser takes its setup "M2" normally and drops the line at the reading, so begin()
    // succeeds and the fault shows up in read().
    drop_hp_at = "S?";
    ASSERT_TRUE(bench.begin(Measure::kSinad, {{"level_dbm", "-110"}}, "dB", 450e6).ok());
    double v = 0;
    Status s = bench.read(Measure::kSinad, v);
    ASSERT_EQ(s.fault, Fault::kGone);
    EXPECT_EQ(s.text, hp.address() + ": the instrument closed the connection") << "names the box";
    // Boxes are numbered in the order they were given to open(): meter 0, generator 1, analyser 2.
    EXPECT_EQ(bench.failed(), 2);
    // end() comes before close_failed() and still reaches the generator, which would otherwise go
    // on sending its signal.
    ASSERT_TRUE(bench.end().ok());
    std::vector<std::string> sent = log.take();
    ASSERT_GE(sent.size(), 2u);
    // The line after it is the generator's "*OPC?". The size is asserted first because size() - 2
    // would wrap around on a shorter list.
    EXPECT_EQ(sent[sent.size() - 2], "gen: OUTP OFF");
    bench.close_failed();
    EXPECT_TRUE(bench.at(0).is_open());
    EXPECT_TRUE(bench.at(1).is_open());
    EXPECT_FALSE(bench.at(2).is_open());
    // A closed box no longer counts as one that can measure, so the text is the same as if the
    // bench had no analyser.
    EXPECT_EQ(bench.begin(Measure::kSinad, {{"level_dbm", "-110"}}, "dB", 450e6).text, "no instrument measures sinad");
    ASSERT_TRUE(bench.begin(Measure::kPower, {}, "W", 450e6).ok());
    ASSERT_TRUE(bench.read(Measure::kPower, v).ok());
    EXPECT_EQ(v, 40.2);
}

// There is no [rf_source] section here: the {level_dbm} in the squelch setup makes the set its own
// signal source, and its own cap applies. With a cap of -10, -5 is refused and -119 passes.
TEST_F(BenchOfBoxes, OneTestSetAloneGivesTheSignalsItsSetupSets) {
    FakeScpi set(FakeScpi::standard("TALVO,QM4400-SIM,1,1", {{"MEAS:RX:SQU?", "1"}}));
    std::vector<Profile> one = {profile("[instrument]\nname = Set\nmatch = QM4400\nlevel_max_dbm = -10\n"
                                        "[squelch]\nsetup = SOUR:RF:LEV {level_dbm}\nquery = MEAS:RX:SQU?\n",
                                        "set.ins")};
    bench.set_addresses({set.address()});
    ASSERT_TRUE(bench.open(0, one).ok());
    EXPECT_EQ(bench.begin(Measure::kSquelch, {{"level_dbm", "-5"}}, "-", 450e6).text,
              "the generator level -5 dBm is above Set's cap of -10 dBm (level_max_dbm)");
    // The tone is accepted although the setup has no place for it, whereas the bench of three
    // boxes refuses a tone that none of them gives.
    ASSERT_TRUE(bench.begin(Measure::kSquelch, {{"level_dbm", "-119"}, {"tone_hz", "1000"}}, "-", 450e6).ok());
    double v = 0;
    ASSERT_TRUE(bench.read(Measure::kSquelch, v).ok());
    EXPECT_EQ(v, 1);
}

// The reading "40" is taken as 40 W because begin() names W as the target's unit.
TEST_F(BenchOfBoxes, AProfileWithoutAUnitIsSaidOnceAndReadInTheTargetsUnit) {
    FakeScpi set(FakeScpi::standard("TALVO,QM4400-SIM,1,1", {{"POW?", "40"}}));
    std::vector<Profile> one = {profile("[instrument]\nname = Set\nmatch = QM4400\n[power]\nquery = POW?\n", "set.ins")};
    bench.set_addresses({set.address()});
    ASSERT_TRUE(bench.open(0, one).ok());
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(bench.begin(Measure::kPower, {}, "W", 450e6).ok());
        double v = 0;
        ASSERT_TRUE(bench.read(Measure::kPower, v).ok());
        EXPECT_EQ(v, 40);
        // take_notes() is called in both runs, so the empty list of the second shows that begin()
        // and read() did not raise the note again.
        EXPECT_EQ(bench.take_notes(), run == 0 ? std::vector<std::string>{"Set's profile gives no unit for power: read as W"}
                                               : std::vector<std::string>{});
    }
}
