// A run in the radio's record: its lines as alignRecord writes them, read
// back into the same certificate, whatever else or whatever damage the
// record holds.
#include <gtest/gtest.h>

#include <string>

#include "report/certificate.h"
#include "report/sample_runs.h"

namespace {
std::string line(const char* time, const char* what, const std::string& details) {
    std::string w = what;
    w.resize(9, ' ');
    return std::string("2027-01-05 ") + time + "  " + w + "  " + details + "\n";
}

// The lines of a run that ran to its end, between two lines of other kinds.
std::string recorded(const report::Run& run, const char* begin = "10:00:00", const char* end = "10:04:30") {
    std::string r = line(begin, "start", "QM440001, band UHF D, file UHF_D.DEF, device /dev/ttyS0");
    r += line(begin, "procedure", report::begin_details(run));
    int n = 0;
    for (const auto& p : run.points) r += line("10:01:00", "point", report::point_details(p, ++n, run.planned));
    r += line("10:01:30", "auto",
              "General Alignment, TX Power, Mid, 128 -> 137, 50.2 W, target 50.0 +/- 1.0 W, 6 steps");
    r += line(end, "procedure", report::end_details(run, "done"));
    return r;
}
}  // namespace

TEST(CertificateRecord, TheLinesSayTheRunShortlyBeforeTheirJson) {
    report::Run run = sample_runs::three_points();
    run.instruments.push_back({"tcp:127.0.0.1:5026", "", "N5181A {gen}"});
    std::string begin = report::begin_details(run);
    EXPECT_EQ(begin.substr(0, begin.find('{')), "align, 3 points, by Sim + N5181A (gen}  ");
    std::string point = report::point_details(run.points[1], 2, 3);
    EXPECT_EQ(point.substr(0, point.find('{')), "2 of 3: Receive, Receive Tune, Mid, Narrow, fail  ");
    EXPECT_NE(point.find(R"("tolerance":0.5,"min":12,"value_before":90)"), std::string::npos) << point;
    std::string end = report::end_details(run, "stopped at point 3 of 3: Receive, Squelch, Mid, Wide");
    EXPECT_EQ(end,
              "stopped at point 3 of 3: Receive, Squelch, Mid, Wide, 2 of 3 pass  "
              R"({"ended":"2027-01-05T10:04:30+01:00","result":"fail"})");
    for (const std::string& d : {begin, point, end}) EXPECT_EQ(d.find('\n'), std::string::npos) << d;
}

TEST(CertificateRecord, ARunReadBackGivesTheSameCertificateAndKeepsTheFloor) {
    report::Run run = sample_runs::three_points();
    auto runs = report::runs_in_record(recorded(run));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(report::to_json(runs[0]), report::to_json(run));
    EXPECT_EQ(runs[0].kind, "align");
    EXPECT_EQ(runs[0].planned, 3);
    ASSERT_TRUE(runs[0].points[1].min);
    EXPECT_EQ(*runs[0].points[1].min, 12);
    EXPECT_EQ(report::to_html(runs[0]), report::to_html(run));
}

TEST(CertificateRecord, RunsComeOldestFirstAndOneWithoutItsEndIsIncompleteAtItsLastPoint) {
    report::Run first = sample_runs::three_points();
    report::Run second = sample_runs::passing(2);
    second.kind = "verify";
    second.started = "2027-01-05T11:00:00+01:00";
    second.ended = "2027-01-05T11:02:00+01:00";
    // The program ended after the second point of four.
    report::Run cut = sample_runs::passing(2);
    cut.started = "2027-01-05T12:00:00+01:00";
    cut.planned = 4;
    std::string text = recorded(first) + recorded(second, "11:00:00", "11:02:00");
    text += line("12:00:00", "procedure", report::begin_details(cut));
    text += line("12:00:40", "point", report::point_details(cut.points[0], 1, 4));
    text += line("12:01:15", "point", report::point_details(cut.points[1], 2, 4));
    text += line("12:01:16", "end", "SIGTERM");
    auto runs = report::runs_in_record(text);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].started, first.started);
    EXPECT_EQ(runs[1].kind, "verify");
    EXPECT_EQ(runs[1].result, "pass");
    EXPECT_EQ(runs[2].ended, "2027-01-05T12:01:15+01:00");
    EXPECT_EQ(runs[2].result, "incomplete");
    EXPECT_EQ(runs[2].points.size(), 2u);

    // A run cut before its first point ends when it began; a second begin
    // line closes the run before it.
    text = line("13:00:00", "procedure", report::begin_details(cut)) + recorded(first);
    runs = report::runs_in_record(text);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].ended, "2027-01-05T13:00:00+01:00");
    EXPECT_TRUE(runs[0].points.empty());
    EXPECT_EQ(report::to_json(runs[1]), report::to_json(first));
}

TEST(CertificateRecord, BrokenLinesArePassedOver) {
    report::Run run = sample_runs::three_points();
    std::string good = recorded(run);
    std::string text = line("09:00:00", "point", report::point_details(run.points[0], 1, 3));  // no run began
    text += line("09:00:01", "procedure", "align, 3 points  {\"started\":");                   // cut JSON
    text += line("09:00:02", "procedure", "done, 0 of 0 pass");                                // no JSON
    text += "2027-01-05 09:00:03  procedure  {\"ended\":\"x\"}\n";                             // end of no run
    text += "not a record line {\"started\":\"x\"}\n";
    text += "2027-01-05 09:00:04  procedure";  // too short
    text += "\n" + good;
    auto runs = report::runs_in_record(text);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(report::to_json(runs[0]), report::to_json(run));

    // Cut anywhere, with no newline at its end, or a byte changed: it reads
    // without a crash, and never more runs than began.
    for (size_t cut = 0; cut <= good.size(); cut += 7)
        EXPECT_LE(report::runs_in_record(good.substr(0, cut)).size(), 1u);
    for (size_t at = 0; at < good.size(); at += 5) {
        std::string damaged = good;
        damaged[at] = at % 2 ? '{' : '\xff';
        EXPECT_LE(report::runs_in_record(damaged).size(), 1u);
    }
    // A name read with a newline or a brace in it is written on one line; a
    // number too large for a double is no JSON number, and its line is passed over.
    report::Run odd_names = run;
    odd_names.points[0].row = "High\nPower {x}";
    std::string point = report::point_details(odd_names.points[0], 1, 3);
    EXPECT_EQ(point.find('\n'), std::string::npos);
    EXPECT_EQ(point.substr(0, point.find('{')), "1 of 3: TX Power, High Power (x}, High, Wide, pass  ");
    auto huge = report::runs_in_record(
        line("10:00:00", "procedure", report::begin_details(run)) +
        line("10:00:01", "point", R"(x {"frequency_mhz":1e999,"reading_after":-1e999,"readings":[[1,1e999],[2,3]]})"));
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_TRUE(huge[0].points.empty());

    // Members of the wrong type read as nothing.
    auto odd =
        report::runs_in_record(line("10:00:00", "procedure", R"(x {"started":5,"planned":"many","instruments":7})") +
                               line("10:00:01", "point", R"(x {"readings":[[1],[1,"a"],"z",[2,3.5]],"target":[]})"));
    ASSERT_EQ(odd.size(), 1u);
    ASSERT_EQ(odd[0].points.size(), 1u);
    EXPECT_EQ(odd[0].points[0].readings, (std::vector<std::pair<int, double>>{{2, 3.5}}));
    EXPECT_EQ(odd[0].planned, 0);
}
