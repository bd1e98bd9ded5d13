// The certificate as one page of HTML that a browser prints on A4: the
// run's header, its result, and a table of the points, 25 to a sheet, each
// row with a small plot of its readings.  Nothing is fetched: the styles and
// the plots are in the file.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/certificate.h"
#include "report/json.h"

namespace report {

namespace {
// Tied to the row height in kStyle: 25 rows of 8.4 mm take 210 mm of the 275 mm that an A4 sheet
// leaves between its margins, and the rest holds the table's head and, on the first sheet, the
// run's header. Taller rows need a smaller count.
constexpr size_t kRowsPerPage = 25;

// Both kinds of quote are replaced too, so the result fits inside an attribute as well as between
// tags. Bytes of UTF-8 pass unchanged.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    return out;
}

// The shortest exact text with at least `decimals` figures after the point:
// 50 -> "50.0", 50.25 -> "50.25".
std::string shown(double v, int decimals) {
    std::string s = json::number(v);
    // Zeros appended to an exponent or to "null" would spoil the text, so these go out as they
    // are.
    if (s.find_first_of("en") != std::string::npos) return s;  // 1e+22, null
    size_t dot = s.find('.');
    // For 50 with one decimal, have is 0, the point is added and one zero follows. For 50.25, have
    // is 2 and nothing is added. Callers ask for at least one decimal; with 0 a whole number would
    // end in a bare point.
    int have = dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
    if (dot == std::string::npos) s += '.';
    return s + std::string(static_cast<size_t>(std::max(0, decimals - have)), '0');
}

std::string with_unit(const std::string& number, const std::string& unit) {
    return unit.empty() || unit == "-" ? number : number + " " + unit;
}

// Gives the text of the Limits cell, not yet escaped: "0.375 ± 0.125 kHz" for a target, "max, min
// 45.0 W" for a maximum with a least reading. The noise allowed for a maximum is not shown here,
// only drawn by plot.
std::string limits(const Point& p) {
    switch (p.kind) {
        case Point::Kind::kMax: return p.min ? "max, min " + with_unit(shown(*p.min, 1), p.unit) : "max";
        case Point::Kind::kOpen: return "open";
        case Point::Kind::kValue: break;
    }
    std::string t = shown(p.target, 1);
    if (p.tolerance) t += " \u00b1 " + shown(*p.tolerance, 1);
    return with_unit(t, p.unit);
}

// Such a reading is a state and not a quantity: reading shows any nonzero value as open and zero
// as closed, without a unit.
bool is_squelch(const Point& p) { return p.kind == Point::Kind::kOpen || p.measure == "squelch"; }

// As the message line shows a reading (two decimals under 10, one above),
// with as many as the tolerance has where it has more: 0.317 kHz against
// 0.375 +/- 0.125.
std::string reading(const Point& p) {
    if (!p.reading_after) return "\u2013";
    if (is_squelch(p)) return *p.reading_after != 0 ? "open" : "closed";
    const double v = *p.reading_after;
    int places = std::fabs(v) >= 10 ? 1 : 2;
    // The tolerance's shortest text tells how many decimals it needs: 0.125 has three, so 0.317 is
    // not rounded to 0.32. A tolerance written with an exponent is passed over, since its length
    // says nothing about decimals.
    if (p.tolerance) {
        std::string t = json::number(*p.tolerance);
        size_t dot = t.find('.');
        if (dot != std::string::npos && t.find('e') == std::string::npos)
            places = std::max(places, static_cast<int>(t.size() - dot - 1));
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return with_unit(buf, p.unit);
}

// The readings against the value, the accepted band shaded: around the
// target, below the peak for a maximum; for the squelch, the value it opened at.
std::string plot(const Point& p) {
    // The code below starts its ranges from the first reading, so a point without readings leaves
    // its cell empty.
    if (p.readings.empty()) return "";
    // The drawing's units: width and height must agree with the viewBox, and with the frame, band
    // and line sizes written as plain numbers in the strings below.
    constexpr double width = 120, height = 30, pad = 3;
    double x0 = p.readings[0].first, x1 = x0, y0 = p.readings[0].second, y1 = y0, peak = y0;
    for (const auto& [v, r] : p.readings) {
        x0 = std::min(x0, double(v)), x1 = std::max(x1, double(v));
        y0 = std::min(y0, r), y1 = std::max(y1, r), peak = std::max(peak, r);
    }
    double band_low = 0, band_high = 0;
    bool band = false;
    // A target without a tolerance still gets a band, of no height, which is drawn as a thin
    // stripe at the target.
    if (p.kind == Point::Kind::kValue) {
        double tol = p.tolerance.value_or(0);
        band_low = p.target - tol, band_high = p.target + tol, band = true;
    } else if (p.kind == Point::Kind::kMax && p.tolerance) {
        // The peak is the highest of all the readings, not the last one: with a peak of 50.2 and a
        // tolerance of 0.5 the band runs from 49.7 to 50.2.
        band_low = peak - *p.tolerance, band_high = peak, band = true;
    }
    // The vertical range takes in the whole band, so that it stays inside the frame even when no
    // reading comes near it.
    if (band) y0 = std::min(y0, band_low), y1 = std::max(y1, band_high);
    // A single value would make the range zero and the scaling below divide by it. Widened by one
    // on each side, it lands in the middle: a lone reading at 128 gives the range 127 to 129 and x
    // = 60.
    if (x1 == x0) x0 -= 1, x1 += 1;
    if (y1 == y0) y0 -= 1, y1 += 1;
    auto x = [&](double v) { return pad + (v - x0) / (x1 - x0) * (width - 2 * pad); };
    // SVG counts y downward, so the scaled reading is subtracted: the lowest lands at 27 and the
    // highest at 3.
    auto y = [&](double r) { return height - pad - (r - y0) / (y1 - y0) * (height - 2 * pad); };
    char buf[160];
    std::string s = "<svg viewBox=\"0 0 120 30\">";
    s += "<rect class=\"frame\" x=\"0.5\" y=\"0.5\" width=\"119\" height=\"29\"/>";
    if (band) {
        double top = y(band_high), bottom = y(band_low);
        // At least 0.6 high, or a band without height would not be seen.
        std::snprintf(buf, sizeof buf, "<rect class=\"band\" x=\"1\" y=\"%.2f\" width=\"118\" height=\"%.2f\"/>", top,
                      std::max(0.6, bottom - top));
        s += buf;
    }
    if (p.kind == Point::Kind::kMax && p.min) {
        std::snprintf(buf, sizeof buf, "<line class=\"min\" x1=\"1\" y1=\"%.2f\" x2=\"119\" y2=\"%.2f\"/>", y(*p.min),
                      y(*p.min));
        // The least reading does not widen the range, so one far from the readings does not
        // flatten them; its line is then left out.
        if (*p.min >= y0 && *p.min <= y1) s += buf;
    }
    if (p.kind == Point::Kind::kOpen) {
        // The final value need not be among the readings, so it is held at the edge of their range
        // rather than drawn outside the frame.
        double at = x(std::clamp(double(p.value_after), x0, x1));
        std::snprintf(buf, sizeof buf, "<line class=\"threshold\" x1=\"%.2f\" y1=\"1\" x2=\"%.2f\" y2=\"29\"/>", at,
                      at);
        s += buf;
    }
    for (const auto& [v, r] : p.readings) {
        std::snprintf(buf, sizeof buf, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"1.6\"/>", x(v), y(r));
        s += buf;
    }
    // Drawn after the dots as an unfilled ring, so that the dot of the final reading shows through
    // it. Both coordinates are clamped, since the final value and reading are fields apart from
    // the list of readings.
    if (p.reading_after) {
        std::snprintf(buf, sizeof buf, "<circle class=\"last\" cx=\"%.2f\" cy=\"%.2f\" r=\"2.6\"/>",
                      x(std::clamp(double(p.value_after), x0, x1)), y(std::clamp(*p.reading_after, y0, y1)));
        s += buf;
    }
    return s + "</svg>";
}

// The selectors depend on names written elsewhere: frame, band, min, threshold and last in plot, n
// and plot in row, and the results as css_class spells them. Each sheet ends with a page break
// except the last, which would otherwise be followed by a blank page.
const char kStyle[] = R"(<style>
@page { size: A4; margin: 10mm 10mm 12mm; }
* { box-sizing: border-box; }
body { margin: 0; font: 7.5pt/1.2 "DejaVu Sans", Arial, sans-serif; color: #000; background: #fff; }
@media screen { body { margin: 8mm; } }
h1 { font-size: 15pt; margin: 0 0 2mm; }
table.about { border-collapse: collapse; margin-bottom: 2mm; }
table.about th { text-align: left; padding: 0.3mm 3mm 0.3mm 0; font-weight: bold; }
table.about td { padding: 0.3mm 6mm 0.3mm 0; }
.result { font-size: 15pt; font-weight: bold; margin: 1mm 0 3mm; padding: 1.5mm 4mm; border: 0.6mm solid;
          display: inline-block; }
.result.pass { color: #075a07; } .result.fail { color: #a00000; } .result.incomplete { color: #8a5a00; }
table.points { width: 100%; border-collapse: collapse; }
table.points th { text-align: left; border-bottom: 0.4mm solid #000; padding: 0.8mm 1mm; }
table.points td { border-bottom: 0.2mm solid #bbb; padding: 0 1mm; height: 8.4mm; white-space: nowrap; }
table.points tr { break-inside: avoid; }
table.points td.n { text-align: right; }
table.points td.plot { padding: 0.4mm 0 0.4mm 1mm; width: 31mm; }
section.sheet { break-after: page; }
section.sheet:last-of-type { break-after: auto; }
svg { display: block; width: 30mm; height: 7.5mm; }
svg .frame { fill: none; stroke: #999; stroke-width: 0.6; }
svg .band { fill: #bfe6bf; }
svg .min, svg .threshold { stroke: #a00000; stroke-width: 0.8; stroke-dasharray: 2 1.5; }
svg circle { fill: #444; }
svg circle.last { fill: none; stroke: #000; stroke-width: 0.8; }
td.fail, td.stopped, td.not_reached { color: #a00000; font-weight: bold; }
</style>
)";

// "not reached" becomes "not_reached", the name kStyle uses. Any character other than a blank or a
// to z becomes x, so whatever text a record holds stays a single class name within its attribute.
std::string css_class(const std::string& result) {
    std::string s;
    for (char c : result) s += c == ' ' ? '_' : (c >= 'a' && c <= 'z') ? c : 'x';
    return s;
}

// The result is already escaped, and callers insert it as it is. Only the T is changed; the offset
// stays visible. An empty time, as for a run still going on, shows as a dash.
std::string shown_time(const std::string& iso) {
    if (iso.empty()) return "\u2013";
    std::string s = iso;
    if (s.size() > 10 && s[10] == 'T') s[10] = ' ';
    return escaped(s);
}

std::string row(const Point& p, size_t number) {
    // The order must match the headings in kHead: these ten cells, then the result and the plot.
    // The indexes 0 and 9 tested below are the number and the steps, set to the right. Text is
    // escaped here, once, because the loop adds the cells unchanged.
    std::string cells[] = {std::to_string(number),
                           escaped(screen_title(p.screen)),
                           escaped(p.row),
                           escaped(p.channel),
                           escaped(p.bandwidth),
                           escaped(shown(p.frequency_mhz, 4)) + " MHz",
                           escaped(limits(p)),
                           escaped(reading(p)),
                           std::to_string(p.value_before) + " \u2192 " + std::to_string(p.value_after),
                           std::to_string(p.steps)};
    std::string s = "<tr>";
    for (size_t i = 0; i < std::size(cells); ++i)
        s += (i == 0 || i == 9 ? "<td class=\"n\">" : "<td>") + cells[i] + "</td>";
    s += "<td class=\"" + css_class(p.result) + "\">" + escaped(p.result) + "</td>";
    return s + "<td class=\"plot\">" + plot(p) + "</td></tr>\n";
}

const char kHead[] =
    "<thead><tr><th>No.</th><th>Screen</th><th>Row</th><th>Channel</th><th>Bandwidth</th><th>Frequency</th>"
    "<th>Limits</th><th>Reading</th><th>Value</th><th>Steps</th><th>Result</th><th>Readings</th></tr></thead>\n";
}  // namespace

std::string to_html(const Run& run) {
    std::string title = run.kind == "verify" ? "Verification certificate" : "Alignment certificate";
    // A run whose result is not yet set is judged from its points; a result kept in the record is
    // shown as it stands.
    std::string result = run.result.empty() ? overall_result(run) : run.result;
    auto optional = [](const std::optional<std::string>& v) { return v ? escaped(*v) : std::string("\u2013"); };
    std::string s = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title + " " +
                    escaped(run.serial) + "</title>\n" + kStyle + "</head>\n<body>\n<header>\n<h1>" + title + "</h1>\n";
    s += "<table class=\"about\">\n";
    s +=
        "<tr><th>Serial</th><td>" + escaped(run.serial) + "</td><th>Band</th><td>" + escaped(run.band) + "</td></tr>\n";
    s += "<tr><th>Started</th><td>" + shown_time(run.started) + "</td><th>Ended</th><td>" + shown_time(run.ended) +
         "</td></tr>\n";
    s += "<tr><th>Workshop</th><td>" + optional(run.workshop) + "</td><th>Technician</th><td>" +
         optional(run.technician) + "</td></tr>\n";
    for (size_t i = 0; i < run.instruments.size(); ++i) {
        const Instrument& in = run.instruments[i];
        // The heading stands only beside the first instrument; further ones get an empty heading
        // cell so that the columns stay aligned.
        s += std::string("<tr><th>") + (i == 0 ? "Instruments" : "") + "</th><td colspan=\"3\">" + escaped(in.address) +
             " \u2014 " + (in.identity.empty() ? "no identity given" : escaped(in.identity)) + " (profile " +
             escaped(in.profile) + ")</td></tr>\n";
    }
    if (run.instruments.empty()) s += "<tr><th>Instruments</th><td colspan=\"3\">none</td></tr>\n";
    // A run stopped after 12 of 44 points is counted against 44. The number of points present wins
    // when planned is smaller, and a negative planned counts as 0, since the cast to size_t would
    // turn it into a huge number.
    size_t of = std::max(run.points.size(), static_cast<size_t>(std::max(run.planned, 0)));
    s += "</table>\n<div class=\"result " + css_class(result) + "\">Result: " + escaped(result) + "</div> " +
         std::to_string(passed_points(run)) + " of " + std::to_string(of) + " points pass\n</header>\n";
    // A run without points still shows the table's head.
    size_t sheets = std::max<size_t>(1, (run.points.size() + kRowsPerPage - 1) / kRowsPerPage);
    // The division rounds up: 60 points make 3 sheets of 25, 25 and 10. Each sheet is a table with
    // its own head, while the row numbers run on across sheets.
    for (size_t sheet = 0; sheet < sheets; ++sheet) {
        s += "<section class=\"sheet\">\n<table class=\"points\">\n";
        s += kHead;
        s += "<tbody>\n";
        for (size_t i = sheet * kRowsPerPage; i < std::min(run.points.size(), (sheet + 1) * kRowsPerPage); ++i)
            s += row(run.points[i], i + 1);
        s += "</tbody>\n</table>\n</section>\n";
    }
    return s + "</body>\n</html>\n";
}

}  // namespace report
