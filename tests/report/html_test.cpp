// The certificate's HTML page: the cells of its table as a browser shows
// them, names from outside escaped, 25 rows to a printed sheet, nothing
// fetched from elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/certificate.h"
#include "report/sample_runs.h"

namespace {
// The text of each <td> of each row of the points' tables (tags within a
// cell, the plot's, dropped).
std::vector<std::vector<std::string>> point_rows(const std::string& html) {
    // A plain text search, not an HTML parser: it relies on <tbody> and <tr> being written without
    // attributes. Rows of all the tables go into one list, so a certificate of several sheets
    // reads as one run of rows. Entities are left as they stand, which lets the escaping test see
    // them.
    std::vector<std::vector<std::string>> rows;
    for (size_t body = html.find("<tbody>"); body != std::string::npos; body = html.find("<tbody>", body + 1)) {
        size_t end = html.find("</tbody>", body);
        // Starting at the table body leaves the head's rows out. When no further <tr> exists, find
        // gives npos, the largest size_t, so the comparison with end also stops the loop; the cell
        // loop below ends the same way.
        for (size_t tr = html.find("<tr>", body); tr < end; tr = html.find("<tr>", tr + 1)) {
            size_t tr_end = html.find("</tr>", tr);
            std::vector<std::string> cells;
            for (size_t td = html.find("<td", tr); td < tr_end; td = html.find("<td", td + 1)) {
                // The search above is for "<td" without its bracket, so that cells with attributes
                // match too; the text starts after the tag's own '>'.
                size_t from = html.find('>', td) + 1, to = html.find("</td>", from);
                std::string text;
                bool in_tag = false;
                for (size_t i = from; i < to; ++i) {
                    if (html[i] == '<')
                        in_tag = true;
                    else if (html[i] == '>')
                        in_tag = false;
                    else if (!in_tag)
                        text += html[i];
                }
                // Empty cells are kept, or the columns after them would shift: the plot's cell is
                // the "" at the end of each expected row.
                cells.push_back(text);
            }
            rows.push_back(cells);
        }
    }
    return rows;
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

TEST(CertificatePage, EachPointIsARowWithItsLimitsReadingValuesStepsAndResult) {
    auto rows = point_rows(report::to_html(sample_runs::three_points()));
    using Row = std::vector<std::string>;
    // Must stop the test on failure, since the rows are indexed next.
    ASSERT_EQ(rows.size(), 3u);
    // Frequencies take four decimals. The second row's 11.75 dB, with a tolerance of 0.5, is shown
    // to one decimal as 11.8, and its floor stands beside "max" in the limits. The squelch's
    // reading of 1 is shown as "open".
    EXPECT_EQ(rows[0], (Row{"1", "TX Power", "High Power", "High", "Wide", "440.1000 MHz", "50.0 ± 1.0 W", "50.2 W",
                            "128 → 137", "2", "pass", ""}));
    EXPECT_EQ(rows[1], (Row{"2", "Receive", "Receive Tune", "Mid", "Narrow", "445.0125 MHz", "max, min 12.0 dB",
                            "11.8 dB", "90 → 92", "3", "fail", ""}));
    EXPECT_EQ(rows[2], (Row{"3", "Receive", "Squelch", "Mid", "Wide", "445.0000 MHz", "open", "open", "40 → 44", "4",
                            "pass", ""}));
}

TEST(CertificatePage, LimitsAndReadingsOfEveryKindReadAsTheBenchSaysThem) {
    struct Case {
        report::Point::Kind kind;
        std::optional<double> tolerance, min, reading;
        const char *measure, *unit, *limits, *shown;
    } cases[] = {
        {report::Point::Kind::kValue, 0.25, {}, 2.875, "deviation", "kHz", "3.0 ± 0.25 kHz", "2.88 kHz"},
        // A meter's scaling leaves figures no meter gives: as many decimals as the tolerance.
        {report::Point::Kind::kValue, 0.125, {}, 0.31679199999999996, "deviation", "kHz", "3.0 ± 0.125 kHz",
         "0.317 kHz"},
        {report::Point::Kind::kValue, {}, {}, {}, "audio", "V", "3.0 V", "–"},
        {report::Point::Kind::kMax, 0.5, {}, 14, "sinad", "dB", "max", "14.0 dB"},
        {report::Point::Kind::kOpen, {}, {}, 0, "squelch", "-", "open", "closed"},
    };
    for (const auto& c : cases) {
        report::Run run = sample_runs::passing(1);
        report::Point& p = run.points[0];
        // The target is 3 for every kind, so the "max" and "open" cases also check that it is left
        // out of their limits.
        p.kind = c.kind, p.target = 3, p.tolerance = c.tolerance, p.min = c.min, p.reading_after = c.reading;
        p.measure = c.measure, p.unit = c.unit;
        auto rows = point_rows(report::to_html(run));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][6], c.limits);
        EXPECT_EQ(rows[0][7], c.shown);
    }
}

TEST(CertificatePage, TheHeaderNamesTheRunAndItsResultWithEveryOutsideTextEscaped) {
    report::Run run = sample_runs::three_points();
    // Holds all five characters that are escaped. Each must be escaped once only: a second pass
    // would turn &lt; into &amp;lt;.
    run.serial = "QM<1>&\"2'";
    run.points[0].row = "<script>alert(1)</script>";
    run.instruments[0].identity = "<i>Sim</i> & co";
    std::string html = report::to_html(run);
    EXPECT_NE(html.find("<title>Alignment certificate QM&lt;1&gt;&amp;&quot;2&#39;</title>"), std::string::npos);
    EXPECT_NE(html.find("<h1>Alignment certificate</h1>"), std::string::npos);
    EXPECT_NE(html.find("<th>Serial</th><td>QM&lt;1&gt;&amp;&quot;2&#39;</td><th>Band</th><td>UHF D</td>"),
              std::string::npos);
    // The backslash and the tab stay as they are here, unlike in the JSON.
    EXPECT_NE(html.find("<th>Workshop</th><td>Funk &quot;Süd&quot; \\ Werkstatt\t2</td>"
                        "<th>Technician</th><td>Jörg &lt;b&gt;&amp;&lt;/b&gt;</td>"),
              std::string::npos);
    // The page shows a space where the run's time has a T; the offset stays.
    EXPECT_NE(
        html.find("<th>Started</th><td>2027-01-05 10:00:00+01:00</td><th>Ended</th><td>2027-01-05 10:04:30+01:00</td>"),
        std::string::npos);
    EXPECT_NE(html.find("lan:127.0.0.1:5025 — &lt;i&gt;Sim&lt;/i&gt; &amp; co (profile Sim)"), std::string::npos);
    EXPECT_NE(html.find("<div class=\"result fail\">Result: fail</div>"), std::string::npos);
    EXPECT_EQ(point_rows(html)[0][2], "&lt;script&gt;alert(1)&lt;/script&gt;");
    EXPECT_EQ(count(html, "<script"), 0u);
    EXPECT_EQ(count(html, "<b>"), 0u);

    run.kind = "verify";
    EXPECT_NE(report::to_html(run).find("<h1>Verification certificate</h1>"), std::string::npos);
}

TEST(CertificatePage, TwentyFiveRowsASheetEachUnderTheTableHeadAndNothingFetched) {
    // Both sides of each sheet boundary: 25 points fill one sheet, 26 need (26 + 24) / 25 = 2, and
    // 51 need 3.
    for (int points : {1, 25, 26, 50, 51}) {
        std::string html = report::to_html(sample_runs::passing(points));
        size_t sheets = static_cast<size_t>((points + 24) / 25);
        EXPECT_EQ(count(html, "<section class=\"sheet\">"), sheets) << points;
        EXPECT_EQ(count(html, "<thead>"), sheets) << points;
        auto rows = point_rows(html);
        ASSERT_EQ(rows.size(), static_cast<size_t>(points));
        // Numbering runs on across sheets: the single row on the second sheet of 26 points is 26,
        // not 1.
        EXPECT_EQ(rows.back()[0], std::to_string(points));
        EXPECT_EQ(count(html, "<svg"), static_cast<size_t>(points)) << "a plot for each point";
        EXPECT_NE(html.find("@page { size: A4;"), std::string::npos);
        // "http:" would also match an SVG namespace attribute, so the inline plots have to do
        // without one.
        for (const char* outside : {"<script", "<link", "<img", "@import", "url(", "@font-face", "http:", "https:"})
            EXPECT_EQ(count(html, outside), 0u) << outside;
    }
}

TEST(CertificatePage, ThePlotShadesTheAcceptedBand) {
    report::Run run = sample_runs::three_points();
    std::string html = report::to_html(run);
    // Power: 50.0 +/- 1.0 W (y 3 to 13.21 of 3 to 27) over readings from 46.3 to 50.2 W.
    EXPECT_NE(html.find("<rect class=\"band\" x=\"1\" y=\"3.00\" width=\"118\" height=\"10.21\"/>"), std::string::npos)
        << html;
    EXPECT_EQ(count(html, "class=\"band\""), 2u) << "the power's and the SINAD's below its peak; none for the squelch";
    EXPECT_EQ(count(html, "class=\"threshold\""), 1u);
    EXPECT_EQ(count(html, "class=\"min\""), 0u) << "the SINAD's floor of 12 dB is above every reading";
}
