// F5, F6 and F7 on the alignment screens, against the in-process radio and a
// small SCPI instrument on 127.0.0.1 whose readings follow what the radio
// holds: the power from the mid channel's high power level, the squelch open
// up to a value.  The radio's state is read by the instrument's thread only
// while the screen waits for the reply, so the two never touch it at once.
#include <algorithm>
#include <cstring>
#include <atomic>
#include <mutex>
#include <filesystem>
#include <string>
#include <vector>

#include "alignment/benchInstrument.h"
#include "alignment/procedureRun.h"
#include "alignment/screens.h"
#include "alignment/targetValues.h"
#include "instrument/fake_scpi.h"
#include "screen_fixture.h"
#include "state/globals.h"
#include "state/alignRecord.h"
#include "tempdir.h"

using namespace pc::key;
using namespace instrument;

namespace {

// bench is a global that connect() fills with a profile, targets and an open session; this hook
// gives the test support the call that drops them, so one test's instrument does not show up in
// the next.
testing_talvo::Reset reset_auto([] { bench.forget(); });

const char kIdn[] = "TALVO Bench,QM4400-SIM,0042,1.0";
// The two target lines differ on purpose: TX Power asks for a number with a tolerance, 40 W give
// or take 1, while SQ Wide asks only for the state open. Rows without a line here, such as Max.
// Deviation, have no target, and one test relies on that.
const char kTargets[] =
    "general \"TX Power\"  U  40  1.0  W  power\n"
    "general \"SQ Wide\"   *  open -   -  squelch level_dbm=-119\n";

// 2026-12-23 14:20:05 local time, one hour east of UTC.
constexpr int64_t kEpoch = 1798032005;
// Added to kEpoch it gives the 14:20:05 that the expected record lines contain; without the offset
// the same instant would read 13:20:05.
constexpr long kGmtoff = 3600;

class AutoScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        pc.keep_frames = true;
        curr_band = 5;  // UHF D
        for (int16_t& v : allradiodata.txPwrHigh) v = 100;
        allradiodata.sqlWide = 50;
        start_dir = dir.path();
        alignrecord.set_clock(kEpoch, kGmtoff);
        alignrecord.start("QM440001", "UHF D    ", "UHF_D.DEF", "/dev/ttyS0");
    }
    void TearDown() override {
        alignrecord.reset();
        ScreenTest::TearDown();
    }
    void connect(FakeScpi& scpi, const char* targets = kTargets) {
        Profile p;
        std::string error;
        ASSERT_TRUE(parse_profile("[instrument]\nname = Sim\nmatch = QM4400-SIM\nerror = SYST:ERR?\n"
                                  "timeout_ms = 300\nlevel_max_dbm = -10\n"
                                  "[power]\nsetup = RFAN:FREQ {freq_hz}\nquery = MEAS:TX:POW?\nsettle_ms = 100\nunit = W\n"
                                  "[deviation]\nsetup = RFAN:FREQ {freq_hz}\nquery = MEAS:TX:DEV?\nunit = kHz\n"
                                  "[carrier]\nquery = MEAS:TX:CARR?\n"
                                  "[sinad]\nsetup = SOUR:RF:LEV {level_dbm}\nquery = MEAS:RX:SINAD?\nunit = dB\n"
                                  "[squelch]\nsetup = SOUR:RF:LEV {level_dbm}\nquery = MEAS:RX:SQU?\n",
                                  "sim.ins", p, error))
            << error;
        Targets t(target_values);
        std::vector<Target> lines;
        std::vector<std::string> problems;
        t.parse(targets, "targets.txt", lines, problems);
        ASSERT_TRUE(problems.empty()) << problems.front();
        t.set(lines, {});
        bench.set({p}, t);
        Status s = bench.connect(scpi.address());
        ASSERT_TRUE(s.ok()) << s.text;
    }
    // The instrument, reading the radio on its test channel: 0.25 W a step
    // of the power level that transmits, 1 kHz of deviation for 26 of the
    // maximum deviation's byte, the receiver's best tuning at 128 (20 dB,
    // a tenth of a dB less each step away), the squelch open up to 120.
    // `on_reading` is called at each deviation reading, on the instrument's
    // thread while the screen waits for the reply.
    FakeScpi::Handler monitor(int drop_after = -1, std::function<void()> on_reading = {}) {
        return [this, drop_after, on_reading](const std::string& line) -> FakeScpi::Answer {
            const sim::RadioState& st = engine.state;
            const int ch = std::clamp(st.channel, 1, 3) - 1;
            auto byte = [&](const std::map<int, int>& values, int sel) {
                auto it = values.find(sel);
                return it == values.end() ? -1 : it->second;
            };
            if (line == "*IDN?") return {kIdn};
            if (line == "*OPC?") return {"1"};
            if (line == "SYST:ERR?") return {"0,\"No error\""};
            // Keyed for the transmitter's runs, released for the receiver's.
            if (line.rfind("RFAN:FREQ", 0) == 0) receiving_ = false;
            if (line.rfind("SOUR:RF:LEV", 0) == 0) receiving_ = true;
            if (line == "MEAS:TX:CARR?") return {receiving_ ? "0" : "1"};
            if (line == "MEAS:TX:POW?") {
                if (drop_after >= 0 && ++readings_ > drop_after) return FakeScpi::Answer{"", 0, false, true};
                return {std::to_string(0.25 * st.power[std::clamp(st.tx_level, 1, 3) - 1][ch])};
            }
            if (line == "MEAS:TX:DEV?") {
                if (on_reading) on_reading();
                return {std::to_string(byte(st.values[ch], st.wide ? 'M' : 'm') / 26.0)};
            }
            if (line == "MEAS:RX:SINAD?") return {std::to_string(20 - 0.1 * std::abs(byte(st.values[ch], 'Q') - 128))};
            if (line == "MEAS:RX:SQU?") {
                int v = byte(st.latest, st.wide ? 'S' : 's');
                return {v >= 0 && v <= 120 ? "1" : "0"};
            }
            return FakeScpi::nothing();
        };
    }
    // Keys far apart: a run takes its time, and a key that comes while it runs is read by it.
    void later(uint16_t k) {
        at_ += 20000;
        pc.key(k, at_);
    }
    std::string record_after_start() const {
        auto bytes = TempDir::read(dir.path() + "/records/QM440001.log");
        std::string all(bytes.begin(), bytes.end());
        return all.substr(all.find('\n') + 1);
    }
    // The message line on the screen the technician saw when pressing the last key.
    std::string message() const { return pc.last_frame().text(24); }
    static std::vector<std::string> lines_with(const std::string& text, const std::string& what) {
        std::vector<std::string> out;
        size_t from = 0;
        for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
            if (text.substr(from, nl - from).find(what) != std::string::npos)
                out.push_back(text.substr(from, nl - from));
        return out;
    }

    TempDir dir;
    // Counts power queries only while a drop is armed. A test may set it below zero to allow more
    // readings before the next drop.
    int readings_ = 0;
    std::atomic<bool> receiving_{false};
    // Time of the last key queued through later(). A key queued directly with pc.key() does not
    // move it, so the next later() still counts from the earlier key.
    int32_t at_ = 0;
};

// Screen rows come back padded with blanks to their full width; only the trailing ones go, so
// column positions at the front stay valid.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

TEST_F(AutoScreen, F5AlignsTheHighlightedRowThroughItsOwnStepsAndLeavesTheResultOnTheMessageLine) {
    FakeScpi scpi(monitor());
    connect(scpi);
    later(F5);
    later(Esc);
    editGeneral();
    EXPECT_EQ(allradiodata.txPwrHigh[1], 160);  // 40 W
    std::string line = trimmed(message());
    ASSERT_EQ(line.rfind("TX Power, Wide 40.0 W at 160 (target 40.0 +/- 1.0), ", 0), 0u) << line;
    std::string counts = line.substr(line.find("), ") + 3);
    int steps = std::stoi(counts);
    EXPECT_LE(steps, 10);
    EXPECT_EQ(counts, std::to_string(steps) + " steps, " + std::to_string(steps + 1) + " readings");
    EXPECT_EQ(pc.last_frame().text(6, 22, 20), "TX Power         160");
    // The last step went to the radio as Page Up sends it: channels 1, 3, then 2.
    std::vector<std::string> f = frames();
    ASSERT_GE(f.size(), 6u);
    std::vector<std::string> last(f.end() - 6, f.end());
    EXPECT_EQ(last, (std::vector<std::string>{to_channel(1, 1), frame({0xC4, 0, 3, 1, 160}), to_channel(3, 1),
                                              frame({0xC4, 0, 3, 1, 160}), to_channel(2, 1),
                                              frame({0xC4, 0, 3, 1, 160})}));
    // The record: the steps fold onto the three value lines, then the run's own line.
    EXPECT_EQ(record_after_start(),
              "2026-12-23 14:20:05  taken      General Alignment, TX Power, High, 100 -> 160\n"
              "2026-12-23 14:20:05  taken      General Alignment, TX Power, Low, 100 -> 160\n"
              "2026-12-23 14:20:05  taken      General Alignment, TX Power, Mid, 100 -> 160\n"
              "2026-12-23 14:20:05  auto       General Alignment, TX Power, Mid, 100 -> 160, 40.0 W, "
              "target 40.0 +/- 1.0 W, " + counts + ", by Sim\n");
}

TEST_F(AutoScreen, WithoutAnInstrumentOrATargetTheKeysSaySoAndNothingIsSent) {
    later(F5);
    later(Esc);
    editGeneral();
    EXPECT_EQ(trimmed(message()), "No instrument: start TALVO with -i<address> to align automatically");

    FakeScpi scpi(monitor());
    connect(scpi);
    pc.frames.clear();
    forget();
    later(Down);
    later(F5);
    later(Esc);
    editGeneral();
    EXPECT_EQ(trimmed(message()), "Max. Deviation: no target for UHF D, Wide in targets.txt (deviation, kHz)");
    EXPECT_EQ(frames(), (std::vector<std::string>{to_channel(2, 1)})) << "only the screen's own channel switch";
}

TEST_F(AutoScreen, EscInARunSendsTheValueItHadBefore) {
    FakeScpi scpi(monitor());
    connect(scpi);
    later(F5);
    pc.key(Esc, at_ + 300);  // within the run's first steps
    later(Esc);
    editGeneral();
    EXPECT_EQ(allradiodata.txPwrHigh[1], 100);
    EXPECT_EQ(trimmed(message()), "TX Power, Wide: stopped, back at 100");
    std::vector<std::string> f = frames();
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f.back(), frame({0xC4, 0, 3, 1, 100}));
    EXPECT_EQ(lines_with(record_after_start(), "auto").size(), 1u);
    EXPECT_NE(record_after_start().find(", stopped\n"), std::string::npos) << record_after_start();
}

TEST_F(AutoScreen, F6AlignsEveryRowWithATargetAndF7VerifiesThemWithoutAStep) {
    FakeScpi scpi(monitor());
    connect(scpi);
    later(F6);
    later(Space);  // the results
    later(F7);
    later(Space);
    later(Esc);
    editGeneral();
    EXPECT_EQ(allradiodata.txPwrHigh[1], 160);
    EXPECT_EQ(allradiodata.sqlWide, 120);
    // Each run's results stay in a box until a key: a line a row.
    EXPECT_TRUE(testing_talvo::shown(pc, "General Alignment, Wide: 2 of 2 rows aligned"));
    EXPECT_TRUE(testing_talvo::shown(pc, "TX Power        100 -> 160 40.0 W    40.0 +/- 1.0 W"));
    EXPECT_TRUE(testing_talvo::shown(pc, "Max. Deviation  0                                               no target"));
    EXPECT_TRUE(testing_talvo::shown(pc, "General Alignment, Wide: 2 of 2 rows pass"));
    EXPECT_TRUE(testing_talvo::shown(pc, "SQ Wide         120        open      open                    3  pass"))
        << "verified a step either side, and back";
    EXPECT_EQ(trimmed(message()), "General Alignment, Wide: 2 of 2 rows pass");
    std::string rec = record_after_start();
    EXPECT_EQ(lines_with(rec, "  auto  ").size(), 2u) << rec;
    std::vector<std::string> verified = lines_with(rec, "  verify  ");
    EXPECT_EQ(verified, (std::vector<std::string>{
                            "2026-12-23 14:20:05  verify     General Alignment, TX Power, Mid, 160, 40.0 W, "
                            "target 40.0 +/- 1.0 W, by Sim, pass",
                            "2026-12-23 14:20:05  verify     General Alignment, SQ Wide, Wide, 120, "
                            "open (119: open, 121: closed), target open, by Sim, pass"}));
}

TEST_F(AutoScreen, AnInstrumentThatGoesInARunIsANoticeTheValueGoesBackAndTheNextF5ConnectsAgain) {
    FakeScpi scpi(monitor(2));
    connect(scpi);
    later(F5);
    later(Space);  // the notice
    later(PgUp);   // manual alignment goes on
    later(Esc);
    editGeneral();
    bool noticed = false;
    for (const pc::Video& v : pc.frames)
        noticed = noticed || (v.dump().find("TX Power, Wide: tcp:") != std::string::npos &&
                              v.dump().find("back at 100") != std::string::npos);
    EXPECT_TRUE(noticed) << pc.frames.at(1).dump();
    EXPECT_EQ(allradiodata.txPwrHigh[1], 101);
    EXPECT_FALSE(bench.session().is_open());
    readings_ = -1000;
    pc.frames.clear();
    later(F5);
    later(Esc);
    editGeneral();
    EXPECT_EQ(scpi.connections(), 2);
    EXPECT_EQ(trimmed(message()).rfind("TX Power, Wide 40.0 W at 160", 0), 0u) << message();
}

TEST_F(AutoScreen, TheFskRowWithItsRateOffSaysWhatToDoFirstAndStepsNothing) {
    FakeScpi scpi(monitor());
    connect(scpi, "deviation \"FSK Deviation\" * 4.2 0.2 kHz deviation\n");
    allradiodata.fskIdx = 0;  // Off
    for (int i = 0; i < 5; ++i) later(Down);
    later(F5);
    later(Esc);
    editAdvTxDev();
    EXPECT_EQ(trimmed(message()), "FSK Deviation: choose the FSK rate first (RETURN): Off sends no FSK");
    for (const std::string& f : frames()) {
        EXPECT_EQ(f.rfind("B4 00 03 46", 0), std::string::npos) << "an FSK level went out: " << f;
        EXPECT_EQ(f.rfind("B4 00 03 66", 0), std::string::npos) << "an FSK level went out: " << f;
    }
    EXPECT_EQ(lines_with(record_after_start(), "auto"),
              (std::vector<std::string>{"2026-12-23 14:20:05  auto       TX Deviation, FSK Deviation, Mid, Wide,   "
                                        "0 ->   0, target 4.20 +/- 0.20 kHz, 0 steps, 0 readings, skipped: choose the "
                                        "FSK rate first (RETURN): Off sends no FSK"}))
        << "the record says the row was not aligned";
}

// Another maker's monitor: other command names, a status field before the
// reading, power in milliwatts; only its profile says so.
TEST_F(AutoScreen, AnotherMonitorWithOtherCommandsWorksTheSameThroughItsProfile) {
    std::vector<std::string> heard;
    std::mutex heard_lock;
    FakeScpi scpi([this, &heard, &heard_lock](const std::string& line) -> FakeScpi::Answer {
        {
            std::lock_guard<std::mutex> l(heard_lock);
            heard.push_back(line);
        }
        if (line == "*IDN?") return {"Acme Test,SM-9000,77,3.1"};
        if (line == "*OPC?") return {"1"};
        if (line == "STAT:ERR?") return {"+0,\"No error\""};
        if (line == "TX:CARRIER?") return {"0,1"};
        if (line == "FETCH:RF:POWER?") return {"0," + std::to_string(250.0 * engine.state.power[0][1])};
        return FakeScpi::nothing();
    });
    Profile p;
    std::string error;
    ASSERT_TRUE(parse_profile("[instrument]\nname = Acme SM-9000 monitor\nmatch = SM-9[0-9]{3}\n"
                              "init = SYS:PRESET;MODE TX\nerror = STAT:ERR?\ntimeout_ms = 300\n"
                              "[power]\nsetup = TX:FREQ {freq_hz}\nquery = FETCH:RF:POWER?\nfield = 2\n"
                              "scale = 0.001\nsettle_ms = 50\naverage = 2\nunit = W\n"
                              "[carrier]\nquery = TX:CARRIER?\nfield = 2\n",
                              "acme.ins", p, error))
        << error;
    Targets t(target_values);
    std::vector<Target> lines;
    std::vector<std::string> problems;
    t.parse(kTargets, "targets.txt", lines, problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    t.set(lines, {});
    bench.set({p}, t);
    Status s = bench.connect(scpi.address());
    ASSERT_TRUE(s.ok()) << s.text;
    allradiodata.chFreq[1] = 470.0;  // the mid test channel
    later(F5);
    later(Esc);
    editGeneral();
    EXPECT_EQ(allradiodata.txPwrHigh[1], 160);  // 40 W
    EXPECT_EQ(trimmed(message()).rfind("TX Power, Wide 40.0 W at 160 (target 40.0 +/- 1.0), ", 0), 0u) << message();
    std::lock_guard<std::mutex> l(heard_lock);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "MODE TX"), heard.end()) << "the profile's init";
    EXPECT_NE(std::find(heard.begin(), heard.end(), "TX:FREQ 470000000"), heard.end()) << "the setup with the frequency";
    EXPECT_EQ(std::find(heard.begin(), heard.end(), "MEAS:TX:POW?"), heard.end()) << "no command of another profile";
}

// Each power level is measured as it transmits: the row's own value is sent
// first, which puts the radio on that level.
TEST_F(AutoScreen, EachPowerRowIsAlignedAndVerifiedAtItsOwnLevel) {
    FakeScpi scpi(monitor());
    connect(scpi,
            "power \"High Power\" U 40 1.0 W power\n"
            "power \"Mid Power\"  * 20 1.0 W power\n"
            "power \"Low Power\"  * 5  0.5 W power\n");
    later(F6);
    later(Space);
    later(F7);
    later(Space);
    later(Esc);
    editAdvPower();
    const int c = chIndex(allradiodata.channel);
    EXPECT_EQ(allradiodata.txPwrHigh[c], 160);
    EXPECT_NEAR(allradiodata.txPwrMid[c], 80, 4);
    EXPECT_NEAR(allradiodata.txPwrLow[c], 20, 2);
    EXPECT_EQ(trimmed(message()), "TX Power, Wide: 3 of 3 rows pass");
    EXPECT_EQ(lines_with(record_after_start(), ", fail").size(), 0u) << record_after_start();
}

// The panel on Narrow: TX Deviation aligns the narrow value to the narrow
// line, says so, and leaves the wide value alone.
TEST_F(AutoScreen, ANarrowRunUsesTheNarrowTargetAndNamesTheBandwidth) {
    FakeScpi scpi(monitor());
    connect(scpi,
            "deviation \"Max. Deviation\" * 5.0 0.1 kHz deviation tone_hz=1000 level_v=0.05 bw=wide\n"
            "deviation \"Max. Deviation\" * 2.5 0.1 kHz deviation tone_hz=1000 level_v=0.05 bw=narrow\n");
    allradiodata.wide = 0;
    const int c = chIndex(allradiodata.channel);
    const int16_t wideBefore = allradiodata.maxWide[c];
    later(F5);
    later(Esc);
    editAdvTxDev();
    std::string line = trimmed(message());
    EXPECT_EQ(line.rfind("Max. Deviation, Narrow 2.", 0), 0u) << line;
    EXPECT_NE(line.find("(target 2.50 +/- 0.10)"), std::string::npos) << line;
    EXPECT_NEAR(MaxDevData[allradiodata.maxNarrow[c]] / 26.0, 2.5, 0.1);
    EXPECT_EQ(allradiodata.maxWide[c], wideBefore);
}

// SQ Narrow switches the radio to narrow to be aligned; the run puts it back.
TEST_F(AutoScreen, TheSqNarrowRowsRunPutsTheBandwidthBack) {
    FakeScpi scpi(monitor());
    connect(scpi,
            "general \"SQ Wide\"   * open - - squelch level_dbm=-119\n"
            "general \"SQ Narrow\" * open - - squelch level_dbm=-119\n");
    allradiodata.sqlNarrow = 30;
    later(F6);
    later(Space);
    later(Esc);
    editGeneral();
    EXPECT_EQ(allradiodata.sqlWide, 120);
    EXPECT_EQ(allradiodata.sqlNarrow, 120);
    EXPECT_EQ(allradiodata.wide, 1);
    EXPECT_EQ(engine.state.wide, 1);
    std::vector<std::string> f = frames();
    auto last_narrow = std::find(f.rbegin(), f.rend(), value('s', 120));
    ASSERT_NE(last_narrow, f.rend());
    EXPECT_NE(std::find(f.rbegin(), last_narrow, to_channel(2, 1)), last_narrow) << "back to wide after SQ Narrow";
}

// A receiver detuned to 0 reads 7.2 dB, its neighbour a little more; a
// squelch at 0 is open, and so is 1.  Neither passes; aligned, both do.
// The Receive screen's Squelch shares General's SQ Wide line: one value.
TEST_F(AutoScreen, VerifyFailsADetunedReceiverAndASquelchAtZeroUntilTheyAreAligned) {
    FakeScpi scpi(monitor());
    connect(scpi,
            "receive \"Tune\"    * max 0.05 dB sinad level_dbm=-110 min=12\n"
            "general \"SQ Wide\" * open - - squelch level_dbm=-119\n");
    const int c = chIndex(allradiodata.channel);
    allradiodata.rxTune[c] = 0;
    allradiodata.sqlWide = 0;
    later(F7);
    later(Space);
    later(F6);
    later(Space);
    later(F7);
    later(Space);
    later(Esc);
    editReceive();
    EXPECT_TRUE(testing_talvo::shown(pc, "Receive, Wide: 0 of 2 rows pass"));
    EXPECT_EQ(allradiodata.rxTune[c], 128);
    EXPECT_EQ(allradiodata.sqlWide, 120);
    EXPECT_EQ(trimmed(message()), "Receive, Wide: 2 of 2 rows pass");
    std::vector<std::string> v = lines_with(record_after_start(), "  verify  ");
    ASSERT_EQ(v.size(), 4u) << record_after_start();
    EXPECT_NE(v[0].find("Receive, Tune, Mid,   0, 7.20 dB (1: 7.30 dB), target max, min 12.0 dB, by Sim, fail"),
              std::string::npos)
        << v[0];
    EXPECT_NE(v[1].find("Receive, Squelch, Wide,   0, open (1: open), target open, by Sim, fail"), std::string::npos) << v[1];
    EXPECT_NE(v[2].find(", pass"), std::string::npos) << v[2];
    EXPECT_NE(v[3].find(", pass"), std::string::npos) << v[3];
}

// An Esc typed as F6 goes from one row to the next (here while the next
// row's sub-tone is switched on, before its first step) stops the run; it
// is not lost, and it does not leave the screen later either.
TEST_F(AutoScreen, EscBetweenTwoRowsStopsF6) {
    bool once = false;
    FakeScpi scpi(monitor(-1, [this, &once] {
        if (once) return;
        once = true;
        // The first row is within its tolerance at its first reading: from
        // here on the radio acknowledges late, and Esc comes meanwhile.
        engine.faults.late_ms = 3000;
        // The script's keys from here on, in their order.
        int32_t now = pc.clock();
        pc.key(Esc, now + 50);
        pc.key(Space, now + 20000);  // the results
        pc.key(Down, now + 40000);   // still on the screen
        pc.key(Esc, now + 60000);
    }));
    connect(scpi,
            "deviation \"Max. Deviation\"  * 5.0  0.1  kHz deviation tone_hz=1000 level_v=0.05\n"
            "deviation \"CTCSS Deviation\" * 0.75 0.25 kHz deviation tone_hz=1000 level_v=0\n");
    const int c = chIndex(allradiodata.channel);
    allradiodata.maxWide[c] = 90;  // 0x82: 5.0 kHz
    const int16_t ctcss = allradiodata.ctcssWide[c];
    later(F6);
    editAdvTxDev();
    EXPECT_TRUE(testing_talvo::shown(pc, "TX Deviation, Wide: 1 of 2 rows aligned, stopped"));
    EXPECT_TRUE(testing_talvo::shown(pc, "CTCSS Deviation 0                    0.75 +/- 0.25 kHz       0  stopped"));
    EXPECT_TRUE(testing_talvo::shown(pc, "DCS Deviation                                                   not run"));
    EXPECT_EQ(allradiodata.ctcssWide[c], ctcss);
    for (const std::string& f : frames())
        EXPECT_EQ(f.rfind("B4 00 03 54", 0), std::string::npos) << "a CTCSS level went out: " << f;
}

// A key typed while the instrument is awaited is kept for after the run:
// Down typed during F5 on TX Power moves to Max. Deviation, where PgUp steps.
TEST_F(AutoScreen, KeysTypedDuringARunComeAfterIt) {
    FakeScpi scpi(monitor());
    connect(scpi);
    const int16_t dev = allradiodata.maxWide[1];
    later(F5);
    pc.key(Down, at_ + 1);  // within the run's first settling time
    later(PgUp);
    later(Esc);
    editGeneral();
    EXPECT_EQ(allradiodata.txPwrHigh[1], 160);
    EXPECT_EQ(allradiodata.maxWide[1], dev + 1);
}

// F7 on General sends the middle channel's values as they stand: the high
// and low channels, aligned on TX Power meanwhile, and the narrow maximum
// deviation keep theirs.
TEST_F(AutoScreen, F7OnGeneralChangesNoValueOfAnyChannel) {
    FakeScpi scpi(monitor());
    connect(scpi,
            "general \"TX Power\" U 40 1.0 W power\n"
            "deviation \"Max. Deviation\" * 5.0 0.1 kHz deviation tone_hz=1000 level_v=0.05 bw=wide\n");
    int16_t power[3] = {111, 160, 99};
    std::copy(power, power + 3, allradiodata.txPwrHigh);
    allradiodata.maxWide[1] = 90;
    allradiodata.maxNarrow[0] = 33;
    const allRadioData before = allradiodata;
    later(F7);
    later(Space);
    later(Esc);
    editGeneral();
    EXPECT_TRUE(testing_talvo::shown(pc, "General Alignment, Wide: 2 of 2 rows pass"));
    EXPECT_EQ(std::vector<int16_t>(allradiodata.txPwrHigh, allradiodata.txPwrHigh + 3),
              std::vector<int16_t>(power, power + 3));
    EXPECT_EQ(allradiodata.maxNarrow[0], 33);
    EXPECT_EQ(std::vector<int16_t>(allradiodata.maxWide, allradiodata.maxWide + 3),
              std::vector<int16_t>(before.maxWide, before.maxWide + 3));
    EXPECT_EQ(std::vector<int16_t>(allradiodata.maxNarrow, allradiodata.maxNarrow + 3),
              std::vector<int16_t>(before.maxNarrow, before.maxNarrow + 3));
}

// F6 on the main screen: the procedure's points in order, each on its own
// channel and bandwidth switched as the panel switches them, and the panel
// as it was at the end.
TEST_F(AutoScreen, TheProcedureRunsItsPointsOnTheirChannelsAndPutsThePanelBack) {
    FakeScpi scpi(monitor());
    connect(scpi, "general \"TX Power\"  U  40  1.0  W  power\n"
                  "general \"SQ Narrow\" *  open -   -  squelch level_dbm=-119\n");
    TempDir::write(dir.path() + "/procedure.txt",
                   "power   \"High Power\"  High  Wide\n"
                   "receive \"Squelch\"     Low   Narrow\n");
    allradiodata.channel = 2;
    allradiodata.wide = 1;
    allradiodata.sqlNarrow = 50;
    std::strcpy(the_link().serial_nr, "QM440001");
    int panels = 0;
    later(Space);  // the box at the end
    std::string said = run_procedure(false, allradiodata, [&] { ++panels; });
    EXPECT_EQ(said, "Aligned: 2 of 2 points pass");
    EXPECT_EQ(allradiodata.txPwrHigh[0], 160);
    EXPECT_EQ(allradiodata.txPwrHigh[1], 100) << "only the High channel's power";
    EXPECT_EQ(allradiodata.sqlNarrow, 120);
    EXPECT_EQ(allradiodata.channel, 2);
    EXPECT_EQ(allradiodata.wide, 1);
    EXPECT_GE(panels, 3);
    // The switches: to High in wide (the panel's, then the screen's own as it
    // opens), to Low in narrow, and back to Mid in wide at the end.
    std::vector<std::string> switches;
    for (const std::string& f : frames())
        if (f.rfind("B4 00 03 0", 0) == 0) switches.push_back(f);
    EXPECT_EQ(switches, (std::vector<std::string>{to_channel(1, 1), to_channel(1, 1), to_channel(3, 0),
                                                  to_channel(3, 0), to_channel(2, 1)}));
    EXPECT_EQ(frames().back(), to_channel(2, 1));
    std::string rec = record_after_start();
    std::vector<std::string> procedure = lines_with(rec, "  procedure  ");
    ASSERT_EQ(procedure.size(), 2u) << rec;
    EXPECT_EQ(procedure[1].find("  procedure  done"), 19u) << procedure[1];
    std::vector<std::string> points = lines_with(rec, "  point  ");
    ASSERT_EQ(points.size(), 2u) << rec;
    EXPECT_NE(points[0].find("1 of 2"), std::string::npos) << points[0];
    EXPECT_NE(points[1].find("2 of 2"), std::string::npos) << points[1];
    EXPECT_TRUE(testing_talvo::shown(pc, "Point 2 of 2: Receive, Squelch, Low, Narrow: "));
    EXPECT_TRUE(testing_talvo::shown(pc, "Certificate: QM440001-20261223-142005.html and .json"));
    EXPECT_TRUE(testing_talvo::shown(pc, "in " + dir.path() + "/records"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/records/QM440001-20261223-142005.json"));
}

TEST_F(AutoScreen, ABadProcedureLineIsSaidAndNothingRuns) {
    FakeScpi scpi(monitor());
    connect(scpi);
    TempDir::write(dir.path() + "/procedure.txt",
                   "power   \"High Power\"  High  Wide\n"
                   "power   \"Mid Power\"   High  Wide\n"
                   "receive \"Squelch\"     Lowest Narrow\n");
    const size_t before = frames().size();
    EXPECT_EQ(run_procedure(true, allradiodata, [] {}),
              dir.path() + "/procedure.txt:3: unknown channel Lowest (High, Mid, Low or *)");
    TempDir::write(dir.path() + "/procedure.txt", "power   \"Mid Power\"   High  Wide\n");
    EXPECT_EQ(run_procedure(true, allradiodata, [] {}),
              dir.path() + "/procedure.txt:1: no target for TX Power, Mid Power, High, Wide on UHF D in targets.txt");
    EXPECT_EQ(frames().size(), before);
    EXPECT_EQ(record_after_start(), "");
}

TEST_F(AutoScreen, WithoutAnInstrumentTheProcedureSaysSoAndSendsNothing) {
    const size_t before = frames().size();
    EXPECT_EQ(run_procedure(false, allradiodata, [] {}),
              "No instrument: start TALVO with -i<address> to align automatically");
    EXPECT_EQ(frames().size(), before);
    EXPECT_EQ(record_after_start(), "");
}
