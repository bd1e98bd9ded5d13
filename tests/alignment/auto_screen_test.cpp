// F5, F6 and F7 on the alignment screens, against the in-process radio and a
// small SCPI instrument on 127.0.0.1 whose readings follow what the radio
// holds: the power from the mid channel's high power level, the squelch open
// up to a value.  The radio's state is read by the instrument's thread only
// while the screen waits for the reply, so the two never touch it at once.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <filesystem>
#include <string>
#include <vector>

#include "alignment/benchInstrument.h"
#include "alignment/screens.h"
#include "instrument/fake_scpi.h"
#include "screen_fixture.h"
#include "state/BandSelect.h"
#include "state/alignRecord.h"
#include "tempdir.h"

using namespace pc::key;
using namespace instrument;

namespace {

testing_talvo::Reset reset_auto([] { bench.forget(); });

const char kIdn[] = "TALVO Bench,QM4400-SIM,0042,1.0";
const char kTargets[] =
    "general \"TX Power\"  U  40  1.0  W  power\n"
    "general \"SQ Wide\"   *  open -   -  squelch level_dbm=-119\n";

// 2026-12-23 14:20:05 local time, one hour east of UTC.
constexpr int64_t kEpoch = 1798032005;
constexpr long kGmtoff = 3600;

class AutoScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        pc.keep_frames = true;
        bandSelect.band = 5;  // UHF D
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
                                  "[power]\nsetup = RFAN:FREQ {freq_hz}\nquery = MEAS:TX:POW?\nsettle_ms = 100\n"
                                  "[carrier]\nquery = MEAS:TX:CARR?\n"
                                  "[squelch]\nsetup = SOUR:RF:LEV {level_dbm}\nquery = MEAS:RX:SQU?\n",
                                  "sim.ins", p, error))
            << error;
        Targets t;
        std::vector<Target> lines;
        std::vector<std::string> problems;
        t.parse(targets, "targets.txt", instrument::BandNames(band_str, band_str + 7), lines, problems);
        ASSERT_TRUE(problems.empty()) << problems.front();
        t.set(lines, {});
        bench.set({p}, t);
        Status s = bench.connect(scpi.address());
        ASSERT_TRUE(s.ok()) << s.text;
    }
    // The instrument: 0.25 W a step of the mid channel's high power level,
    // the squelch open up to 120.
    FakeScpi::Handler monitor(int drop_after = -1) {
        return [this, drop_after](const std::string& line) -> FakeScpi::Answer {
            if (line == "*IDN?") return {kIdn};
            if (line == "*OPC?") return {"1"};
            if (line == "SYST:ERR?") return {"0,\"No error\""};
            // Keyed for the transmitter's runs, released for the receiver's.
            if (line.rfind("RFAN:FREQ", 0) == 0) receiving_ = false;
            if (line.rfind("SOUR:RF:LEV", 0) == 0) receiving_ = true;
            if (line == "MEAS:TX:CARR?") return {receiving_ ? "0" : "1"};
            if (line == "MEAS:TX:POW?") {
                if (drop_after >= 0 && ++readings_ > drop_after) return FakeScpi::Answer{"", 0, false, true};
                return {std::to_string(0.25 * engine.state.power[0][1])};
            }
            if (line == "MEAS:RX:SQU?") {
                auto it = engine.state.values[1].find('S');
                return {it != engine.state.values[1].end() && it->second <= 120 ? "1" : "0"};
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
    int readings_ = 0;
    std::atomic<bool> receiving_{false};
    int32_t at_ = 0;
};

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
    ASSERT_EQ(line.rfind("TX Power 40.0 W at 160 (target 40.0 +/- 1.0), ", 0), 0u) << line;
    int steps = std::stoi(line.substr(line.rfind(", ") + 2));
    EXPECT_LE(steps, 10);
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
              "target 40.0 +/- 1.0 W, " + std::to_string(steps) + " steps\n");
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
    EXPECT_EQ(trimmed(message()), "Max. Deviation: no target for UHF D in targets.txt (deviation, kHz)");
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
    EXPECT_EQ(trimmed(message()), "TX Power: stopped, back at 100");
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
    later(F7);
    later(Esc);
    editGeneral();
    EXPECT_EQ(allradiodata.txPwrHigh[1], 160);
    EXPECT_EQ(allradiodata.sqlWide, 120);
    EXPECT_EQ(trimmed(pc.frames.at(pc.frames.size() - 2).text(24)), "General Alignment: 2 of 2 rows aligned");
    EXPECT_EQ(trimmed(message()), "General Alignment: 2 of 2 rows pass");
    std::string rec = record_after_start();
    EXPECT_EQ(lines_with(rec, "  auto  ").size(), 2u) << rec;
    std::vector<std::string> verified = lines_with(rec, "  verify  ");
    EXPECT_EQ(verified, (std::vector<std::string>{
                            "2026-12-23 14:20:05  verify     General Alignment, TX Power, Mid, 160, 40.0 W, "
                            "target 40.0 +/- 1.0 W, pass",
                            "2026-12-23 14:20:05  verify     General Alignment, SQ Wide, Wide, 120, open, "
                            "target open, pass"}));
}

TEST_F(AutoScreen, AnInstrumentThatGoesInARunIsANoticeTheValueGoesBackAndTheNextF5ConnectsAgain) {
    FakeScpi scpi(monitor(3));
    connect(scpi);
    later(F5);
    later(Space);  // the notice
    later(PgUp);   // manual alignment goes on
    later(Esc);
    editGeneral();
    bool noticed = false;
    for (const pc::Video& v : pc.frames)
        for (int r = 0; r < pc::kRows; ++r)
            if (v.text(r).find("TX Power: ") != std::string::npos && v.text(r).find("back at 100") != std::string::npos)
                noticed = true;
    EXPECT_TRUE(noticed) << pc.frames.at(1).dump();
    EXPECT_EQ(allradiodata.txPwrHigh[1], 101);
    EXPECT_FALSE(bench.session().is_open());
    readings_ = -1000;
    pc.frames.clear();
    later(F5);
    later(Esc);
    editGeneral();
    EXPECT_EQ(scpi.connections(), 2);
    EXPECT_EQ(trimmed(message()).rfind("TX Power 40.0 W at 160", 0), 0u) << message();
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
    EXPECT_TRUE(lines_with(record_after_start(), "auto").empty());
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
                              "scale = 0.001\nsettle_ms = 50\naverage = 2\n"
                              "[carrier]\nquery = TX:CARRIER?\nfield = 2\n",
                              "acme.ins", p, error))
        << error;
    Targets t;
    std::vector<Target> lines;
    std::vector<std::string> problems;
    t.parse(kTargets, "targets.txt", instrument::BandNames(band_str, band_str + 7), lines, problems);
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
    EXPECT_EQ(trimmed(message()).rfind("TX Power 40.0 W at 160 (target 40.0 +/- 1.0), ", 0), 0u) << message();
    std::lock_guard<std::mutex> l(heard_lock);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "MODE TX"), heard.end()) << "the profile's init";
    EXPECT_NE(std::find(heard.begin(), heard.end(), "TX:FREQ 470000000"), heard.end()) << "the setup with the frequency";
    EXPECT_EQ(std::find(heard.begin(), heard.end(), "MEAS:TX:POW?"), heard.end()) << "no command of another profile";
}
