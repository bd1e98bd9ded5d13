// The record's lines of an automatic alignment and of a verification.
#include <string>

#include "fixture.h"
#include "state/alignRecord.h"
#include "state/globals.h"
#include "tempdir.h"

namespace {

// 2026-12-23 14:20:05 local time, one hour east of UTC.
constexpr int64_t kEpoch = 1798032005;
// Seconds added to UTC for local time: kEpoch is 13:20:05 UTC, which the record shows as 14:20:05.
constexpr long kGmtoff = 3600;

class AutoRecord : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        alignrecord.reset();
        // The record is written below this directory, where lines_after_start() reads it back from
        // records/.
        start_dir = dir.path();
        alignrecord.set_clock(kEpoch, kGmtoff);
        alignrecord.start("QM440001", "UHF D    ", "UHF_D.DEF", "/dev/ttyS0");
        // Moves the clock on after start(), so the lines under test carry 14:20:35 and not the
        // 14:20:05 of the start.
        alignrecord.set_clock(kEpoch + 30, kGmtoff);
    }
    void TearDown() override {
        alignrecord.reset();
        TalvoTest::TearDown();
    }
    std::string lines_after_start() const {
        auto bytes = TempDir::read(dir.path() + "/records/QM440001.log");
        std::string all(bytes.begin(), bytes.end());
        // Drops the first line, the one from start(). Without a newline, npos + 1 wraps to 0 and
        // the whole text comes back.
        return all.substr(all.find('\n') + 1);
    }
    // As a member it is built before SetUp() and destroyed after TearDown(), so the directory
    // still exists when the record is reset.
    TempDir dir;
};

}  // namespace

TEST_F(AutoRecord, AnAutoRunAndAVerificationAreOneLineEachWithReadingTargetAndOutcome) {
    // Channel 2 prints as Mid, and -1 for the bandwidth prints nothing; the empty outcome adds no
    // text after the readings.
    alignrecord.autoRun({{"General Alignment", "TX Power", 2, -1, 128, 137, true}, "50.2 W", "50.0 +/- 1.0 W", 6, "", 7, "N1913A + N5181A"});
    // Channel 1 prints as High and bandwidth 0 as Narrow; -1 readings and an empty instrument name
    // leave both parts out.
    alignrecord.autoRun(
        {{"TX Deviation", "DTMF Deviation", 1, 0, 40, 255, true}, "2.31 kHz", "2.50 +/- 0.10 kHz", 9,
         "target not reached", -1, ""});
    // Channel 0 prints no channel name. An unchanged value still shows both sides, padded to three
    // places.
    alignrecord.autoRun({{"Receive", "Squelch", 0, 1, 90, 90, true}, "", "open", 2, "stopped", -1, ""});
    alignrecord.verified({"General Alignment", "TX Power", 2, -1, 137, 137, true}, "50.1 W", "50.0 +/- 1.0 W", "pass",
                         "Sim");
    alignrecord.verified({"Receive", "Squelch", 0, 1, 87, 87, true}, "closed", "open", "fail");
    alignrecord.verified({"Receive", "Tune", 2, -1, 40, 40, true}, "", "max dB", "stopped: the instrument has gone");
    // Comparing the whole text also fixes the order of the lines and rules out extra ones.
    EXPECT_EQ(lines_after_start(),
              "2026-12-23 14:20:35  auto       General Alignment, TX Power, Mid, 128 -> 137, 50.2 W, "
              "target 50.0 +/- 1.0 W, 6 steps, 7 readings, by N1913A + N5181A\n"
              "2026-12-23 14:20:35  auto       TX Deviation, DTMF Deviation, High, Narrow,  40 -> 255, 2.31 kHz, "
              "target 2.50 +/- 0.10 kHz, 9 steps, target not reached\n"
              "2026-12-23 14:20:35  auto       Receive, Squelch, Wide,  90 ->  90, target open, 2 steps, stopped\n"
              "2026-12-23 14:20:35  verify     General Alignment, TX Power, Mid, 137, 50.1 W, "
              "target 50.0 +/- 1.0 W, by Sim, pass\n"
              "2026-12-23 14:20:35  verify     Receive, Squelch, Wide,  87, closed, target open, fail\n"
              "2026-12-23 14:20:35  verify     Receive, Tune, Mid,  40, target max dB, stopped: the instrument has gone\n");
}
