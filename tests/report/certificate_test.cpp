// The certificate's JSON file for a run, byte for byte, and the run's
// overall result.
#include <gtest/gtest.h>

#include <string>

#include "report/certificate.h"
#include "report/sample_runs.h"

namespace {
const char kThreePoints[] = R"({
  "serial": "QM440001",
  "band": "UHF D",
  "started": "2027-01-05T10:00:00+01:00",
  "ended": "2027-01-05T10:04:30+01:00",
  "result": "fail",
  "workshop": "Funk \"Süd\" \\ Werkstatt\t2",
  "technician": "Jörg <b>&</b>",
  "instruments": [
    {
      "address": "lan:127.0.0.1:5025",
      "identity": "QM,SIM4400,0001,1.0",
      "profile": "Sim"
    }
  ],
  "points": [
    {
      "screen": "power",
      "row": "High Power",
      "channel": "High",
      "bandwidth": "Wide",
      "frequency_mhz": 440.1,
      "measure": "power",
      "unit": "W",
      "target": 50,
      "tolerance": 1,
      "value_before": 128,
      "value_after": 137,
      "reading_before": 46.3,
      "reading_after": 50.2,
      "steps": 2,
      "result": "pass",
      "readings": [
        [128, 46.3],
        [135, 49.6],
        [137, 50.2]
      ]
    },
    {
      "screen": "receive",
      "row": "Receive Tune",
      "channel": "Mid",
      "bandwidth": "Narrow",
      "frequency_mhz": 445.0125,
      "measure": "sinad",
      "unit": "dB",
      "target": "max",
      "tolerance": 0.5,
      "value_before": 90,
      "value_after": 92,
      "reading_before": 10.5,
      "reading_after": 11.75,
      "steps": 3,
      "result": "fail",
      "readings": [
        [90, 10.5],
        [91, 11.25],
        [92, 11.75],
        [93, 11]
      ]
    },
    {
      "screen": "receive",
      "row": "Squelch",
      "channel": "Mid",
      "bandwidth": "Wide",
      "frequency_mhz": 445,
      "measure": "squelch",
      "unit": "-",
      "target": "open",
      "tolerance": null,
      "value_before": 40,
      "value_after": 44,
      "reading_before": null,
      "reading_after": 1,
      "steps": 4,
      "result": "pass",
      "readings": [
        [40, 0],
        [42, 0],
        [44, 1]
      ]
    }
  ]
}
)";
}  // namespace

TEST(CertificateFile, TheJsonOfARunIsExactlyItsFieldsInOrder) {
    EXPECT_EQ(report::to_json(sample_runs::three_points()), kThreePoints);
}

TEST(CertificateFile, NamesNotGivenAndARunWithoutPointsAreNull) {
    report::Run run;
    run.serial = "QM440002";
    run.band = "VHF C";
    run.started = "2027-01-05T10:00:00-03:30";
    // Points are planned but none was added, so the result is "incomplete". Unset names become
    // null, while the two lists stay empty arrays.
    run.planned = 44;
    EXPECT_EQ(report::to_json(run),
              "{\n  \"serial\": \"QM440002\",\n  \"band\": \"VHF C\",\n  \"started\": \"2027-01-05T10:00:00-03:30\",\n"
              "  \"ended\": null,\n  \"result\": \"incomplete\",\n  \"workshop\": null,\n  \"technician\": null,\n"
              "  \"instruments\": [],\n  \"points\": []\n}\n");
}

// Too few points or a "stopped" one outranks a failure: fail plus stopped is "incomplete", not
// "fail". Once all planned points are there, "skipped" and "not reached" count as failures. An
// empty run with nothing planned must not pass merely because no point failed.
TEST(CertificateFile, TheOverallResultPassesOnlyWhenEveryPlannedPointPassed) {
    struct Case {
        std::vector<const char*> results;
        int planned;
        const char* overall;
    } cases[] = {
        {{"pass", "pass"}, 2, "pass"},
        {{"pass", "fail"}, 2, "fail"},
        {{"not reached", "pass"}, 2, "fail"},
        {{"skipped", "pass"}, 2, "fail"},
        {{"pass", "pass"}, 3, "incomplete"},  // the run ended before its last point
        {{"pass", "stopped"}, 2, "incomplete"},
        {{"fail", "stopped"}, 2, "incomplete"},
        {{}, 0, "incomplete"},  // nothing was certified
    };
    for (const auto& c : cases) {
        report::Run run;
        for (const char* r : c.results) {
            report::Point p;
            p.result = r;
            run.points.push_back(p);
        }
        // Set apart from the number of points added, so that a run can fall short: two passes of
        // three planned.
        run.planned = c.planned;
        EXPECT_EQ(report::overall_result(run), c.overall) << c.results.size() << " points, " << c.planned;
    }
}

// The second argument is the offset in seconds east of UTC. 1799139600 is 09:00 UTC, so 3600 gives
// 10:00+01:00 and -12600, three and a half hours back, gives 05:30-03:30.
TEST(CertificateFile, LocalTimesCarryTheirOffset) {
    EXPECT_EQ(report::local_iso_time(1799139600, 3600), "2027-01-05T10:00:00+01:00");
    EXPECT_EQ(report::local_iso_time(1799139600, -12600), "2027-01-05T05:30:00-03:30");
    // A leap day in a century year; a zero offset is written +00:00, not Z.
    EXPECT_EQ(report::local_iso_time(951782400, 0), "2000-02-29T00:00:00+00:00");
}
