/*
 * Runs a whole procedure on the radio and turns the outcome into a certificate. The procedure and
 * its targets are checked first, then the instruments are connected, and only then does the run
 * begin and get recorded. Points are grouped into visits; each visit sets the panel, opens its
 * screen once and reports every row through a callback that adds to the run's record. A stopped
 * run takes the same way out as a full one: panel restored, results totalled, certificate written,
 * end notice shown and typed keys given back.
 */
#include "alignment/procedureRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "alignment/alignScreen.h"
#include "alignment/benchInstrument.h"
#include "alignment/procedure.h"
#include "alignment/screens.h"
#include "link/radio_link.h"
#include "link/tuneDataFormat.h"
#include "report/certificate.h"
#include "state/alignRecord.h"
#include "state/allRadioData.h"
#include "state/bands.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/zNotice.h"

namespace {

using instrument::Target;

std::string now_iso() {
    int64_t epoch = 0;
    long gmtoff = 0;
    alignrecord.clock(epoch, gmtoff);
    return report::local_iso_time(epoch, gmtoff);
}

const char* result_of(const alignScreen::RowRun& rr, bool verify) {
    // The outcome in rr.o is looked at only for a row that ran.
    if (rr.kind != alignScreen::RowRun::kRan) return "skipped";
    switch (rr.o.kind) {
        case autoOutcome::kReached: return "pass";
        // A missed target is a failure only when verifying; an alignment says that it did not get
        // there.
        case autoOutcome::kNotReached: return verify ? "fail" : "not reached";
        case autoOutcome::kRefused: return "skipped";
        case autoOutcome::kCancelled:
        case autoOutcome::kFault:
        case autoOutcome::kRadio: break;
    }
    return "stopped";
}

// A reading as the certificate keeps it: six significant figures, which is
// more than any meter gives (its scaling leaves 0.31679199999999996).
double kept(double v) {
    // Zero has no logarithm to scale by, and infinities and NaN pass through as they are.
    if (v == 0 || !std::isfinite(v)) return v;
    // For 0.31679199999999996 the floor of the logarithm is -1, so the scale is 10 to the 6th and
    // the result 0.316792. For 45.12345 the floor is 1, the scale 10 to the 4th.
    const double scale = std::pow(10, 5 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
    return std::round(v * scale) / scale;
}

// The certificate's point from a row's run.
report::Point point_of(const ProcedurePoint& pt, const alignScreen::RowRun& rr, const allRadioData& d, bool verify) {
    report::Point p;
    p.screen = pt.screen->name;
    p.row = rowLabel(pt.screen->rows[static_cast<size_t>(pt.row - 1)]);
    p.channel = channel_word(pt.channel);
    p.bandwidth = bandwidth_word(pt.wide);
    // Rounded to four decimals, which drops the tail of the floating-point value.
    p.frequency_mhz = std::round(d.chFreq[chIndex(pt.channel)] * 1e4) / 1e4;
    if (const Target* t = rr.target) {
        p.measure = instrument::measure_name(t->measure);
        p.unit = t->unit;
        switch (t->kind) {
            case Target::kValue:
                p.kind = report::Point::Kind::kValue;
                p.target = t->value;
                // A negative tolerance means that the target has none, and the point's field is
                // then left unset.
                if (t->tol >= 0) p.tolerance = t->tol;
                break;
            case Target::kMax:
                p.kind = report::Point::Kind::kMax;
                if (t->tol >= 0) p.tolerance = t->tol;
                if (t->has_min) p.min = t->min;
                break;
            case Target::kOpen: p.kind = report::Point::Kind::kOpen; break;
        }
    }
    // A row that did not run has one value for both; a row that ran replaces them below.
    p.value_before = p.value_after = rr.value;
    if (rr.kind == alignScreen::RowRun::kRan) {
        p.value_before = rr.o.from;
        p.value_after = rr.o.to;
        p.steps = rr.o.steps;
        for (const auto& [v, x] : rr.o.history) p.readings.emplace_back(v, kept(x));
        // The first reading at the starting value is taken here, but the loop after it has no
        // break and so keeps the last reading at the final value. With 40 read as 4.2, 42 as 4.8
        // and 40 again as 4.3, a run from 40 back to 40 has 4.2 before and 4.3 after.
        for (const auto& [v, x] : p.readings)
            if (v == p.value_before) {
                p.reading_before = x;
                break;
            }
        for (const auto& [v, x] : p.readings)
            if (v == p.value_after) p.reading_after = x;
    }
    p.result = result_of(rr, verify);
    return p;
}

// Points that follow one another on one screen, channel and bandwidth go
// through one opening of the screen.
struct Visit {
    // An index into the list of points and a length, so a visit is good only for the list it was
    // made from.
    size_t first, count;
};
// Only neighbours are joined, which keeps the file's order: points on A, A, B, A give the visits
// {0, 2}, {2, 1} and {3, 1}.
std::vector<Visit> visits_of(const std::vector<ProcedurePoint>& points) {
    std::vector<Visit> out;
    for (size_t i = 0; i < points.size(); ++i) {
        const ProcedurePoint& p = points[i];
        if (!out.empty()) {
            const ProcedurePoint& q = points[out.back().first];
            if (q.screen == p.screen && q.channel == p.channel && q.wide == p.wide) {
                ++out.back().count;
                continue;
            }
        }
        out.push_back({i, 1});
    }
    return out;
}

// The panel's channel and bandwidth, the radio switched as Space on the
// panel switches it; false when the switch was given up.
bool to_panel(allRadioData& d, int16_t channel, int16_t wide, const std::function<void()>& show_panel) {
    // Nothing is sent when the panel already stands there. Otherwise the new setting is stored and
    // shown before the radio is switched, and it stays stored when the switch is given up.
    if (d.channel == channel && d.wide == wide) return true;
    d.channel = channel;
    d.wide = wide;
    show_panel();
    return !given_up(the_link().tuneData.setToChFreq());
}

// The run's end until a key: how it went, the points that did not pass, and
// where the certificate is (or why it is not).
void show_end(const std::string& said, const report::Run& run, const std::vector<ProcedurePoint>& points,
              const std::string& file, bool written) {
    constexpr size_t kWidth = 72;
    constexpr int misses_shown = 12;
    std::string text = said;
    int shown = 0, misses = 0;
    // Result i is described by point i, so the results must have been added in the order of the
    // points, without gaps.
    for (size_t i = 0; i < run.points.size(); ++i) {
        if (run.points[i].result == "pass") continue;
        // Misses past the twelfth are counted but not listed: 15 misses give 12 lines and "and 3
        // more".
        if (++misses > misses_shown) continue;
        ++shown;
        std::string line = std::to_string(i + 1) + " " + point_words(points[i]) + ": " + run.points[i].result;
        // The two characters taken off the width are the indent.
        text += (shown == 1 ? "\n\n  " : "\n  ") + line.substr(0, kWidth - 2);
    }
    if (misses > shown) text += "\n  and " + std::to_string(misses - shown) + " more (the certificate lists them)";
    std::string where = wrap_words(file, kWidth);
    if (written) {
        // The file's name on a line of its own, its folder (which may be long) after it.
        const size_t slash = file.rfind('/');
        // The path is that of the .html file; its ending is cut off because the text names both
        // files by the same stem.
        std::string name = file.substr(slash + 1);
        name = name.substr(0, name.rfind('.'));
        where = "Certificate: " + name + ".html and .json\n" + wrap_words("in " + file.substr(0, slash), kWidth);
    }
    text += "\n\n" + where + "\n\n   Press any key";
    // The box starts higher as the list grows: at 9 with no misses, at 3 with twelve, and never
    // above 1. A run that passed still gets the warning colours when its certificate was not
    // written.
    zNotice box(std::max(1, 9 - shown / 2), 2, written && run.result == "pass" ? menu2_atr : warning_atr, text.c_str(),
                0);
    box.wait();
}

}  // namespace

// Returns the words for the message line, whether the run took place or was turned down. A run
// that is turned down leaves the panel alone and writes no certificate.
std::string run_procedure(bool verify, allRadioData& d, const std::function<void()>& show_panel,
                          const std::function<void(const std::string&)>& say) {
    std::string why;
    // Without an instrument nothing else matters.
    if (bench.addresses().empty()) {
        (void)bench.ready(why);  // it says what to do
        return why;
    }
    ProcedureFile file = read_procedure(shipped_procedure_path(), start_dir_path("procedure.txt"));
    const bandInfo& band = band_info(curr_band);
    std::vector<std::string> problems = file.problems;
    std::vector<ProcedurePoint> points;
    // Targets are looked up only when the file itself read without a problem. Either kind of
    // problem ends the call below, before an instrument is tried.
    if (problems.empty()) points = points_for_band(file, bench.targets(), band.name, band.always_wide, problems);
    if (!problems.empty()) {
        std::string more = problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "";
        return problems.front() + more;
    }
    if (points.empty()) return "The procedure has no point for " + std::string(band.name);
    if (say && !bench.session().is_open() && !bench.address().empty()) say("Connecting to " + bench.address() + " ...");
    if (!bench.ready(why)) {
        // Keys typed while connecting were kept by the waiter, so this early return has to give
        // them back as well.
        bench.give_back_keys();
        return why;
    }

    report::Run run;
    run.serial = the_link().serial_nr;
    run.band = band.name;
    run.kind = verify ? "verify" : "align";
    run.started = now_iso();
    report::Workshop w = report::read_workshop(start_dir_path("workshop.txt"));
    run.workshop = w.workshop;
    run.technician = w.technician;
    instrument::Bench& instruments = bench.instruments();
    // Instruments that did not connect are left out, so the certificate names just those open at
    // the start.
    for (size_t i = 0; i < instruments.size(); ++i) {
        const instrument::Session& s = instruments.at(i);
        if (!s.is_open()) continue;
        run.instruments.push_back({instruments.addresses()[i], s.idn(), s.profile() ? s.profile()->name : ""});
    }
    run.planned = static_cast<int>(points.size());
    // Recorded once the heading is filled in and before the first point, so that the record reads
    // in order.
    alignrecord.procedure(report::begin_details(run));

    const int16_t channel_before = d.channel, wide_before = d.wide;
    const int count = run.planned;
    // "12 of 44"
    auto numbered = [&](size_t i) { return std::to_string(i + 1) + " of " + std::to_string(count); };
    // "point 12 of 44: TX Deviation, DCS Deviation, Low, Narrow"
    auto at_point = [&](size_t i) { return "point " + numbered(i) + ": " + point_words(points[i]); };
    // The message line's lead, and the same without the screen where a message would not fit.
    auto lead_of = [&](size_t i) {
        return autoRow::Lead{"Point " + numbered(i) + ": " + point_words(points[i]),
                             "Point " + numbered(i) + ": " + point_words(points[i], false)};
    };
    // This word doubles as the mark of a run that was not stopped; it is compared again when the
    // closing line is made.
    std::string how = "done";
    for (const Visit& v : visits_of(points)) {
        const ProcedurePoint& first = points[v.first];
        if (the_link().other_radio()) {
            how = "stopped at point " + numbered(v.first) + ": another radio on the line";
            break;
        }
        // Esc is looked at first, so a run ended between visits does not switch the radio once
        // more.
        if (bench.esc_pending() || !to_panel(d, first.channel, first.wide, show_panel)) {
            how = "stopped at " + at_point(v.first);
            break;
        }
        std::vector<int> rows;
        // From here on run_rows counts within the visit, and v.first + i turns its count back into
        // a place in the whole list.
        for (size_t i = 0; i < v.count; ++i) rows.push_back(points[v.first + i].row);
        MadeScreen screen = make_screen(*first.screen, d);
        bool go = true;
        size_t stopped_at = 0;
        const bool whole = screen.screen->run_rows(
            screen.title.c_str(), rows, verify, [&](size_t i) { return lead_of(v.first + i); },
            [&](size_t i, const alignScreen::RowRun& rr) {
                const size_t n = v.first + i;
                report::Point p = point_of(points[n], rr, d, verify);
                alignrecord.point(report::point_details(p, static_cast<int>(n) + 1, count));
                run.points.push_back(std::move(p));
                if (rr.kind == alignScreen::RowRun::kRan) {
                    const autoOutcome::Kind k = rr.o.kind;
                    // These three end the run. A target not reached or a refused row is recorded,
                    // and the run goes on to the next row.
                    if (k == autoOutcome::kCancelled || k == autoOutcome::kFault || k == autoOutcome::kRadio) {
                        how = std::string(k == autoOutcome::kFault   ? "stopped by a fault of the instrument at "
                                          : k == autoOutcome::kRadio ? "stopped, the radio did not take a step, at "
                                                                     : "stopped at ") +
                              at_point(n);
                        go = false;
                    }
                }
                return go;
            },
            stopped_at);
        if (!whole) {
            // The row that stopped_at names is counted within the visit, so the visit's start is
            // added.
            how = "stopped at " + at_point(v.first + stopped_at);
            go = false;
        }
        if (!go) break;
    }
    // The panel as it was before the run.
    (void)to_panel(d, channel_before, wide_before, show_panel);  // a switch given up has been shown

    run.ended = now_iso();
    run.result = report::overall_result(run);
    alignrecord.procedure(report::end_details(run, how));
    // The total is the number planned, not the number run: a run stopped after 10 passes of 44
    // says "10 of 44".
    std::string said = std::string(verify ? "Verified: " : "Aligned: ") + std::to_string(report::passed_points(run)) + " of " +
                       std::to_string(count) + " points pass";
    // Cut at the first colon to keep the line short: "stopped at point 12 of 44: TX Deviation,
    // ..." becomes "stopped at point 12 of 44". The full wording is in the record.
    if (how != "done") said += ", " + how.substr(0, how.find(':'));
    std::string json, html, error;
    const bool written = report::write_certificate(run, record_folder(), json, html, error);
    show_end(said, run, points, written ? html : error, written);
    // Comes after the end notice, so that keys typed ahead during the run do not reach the event
    // queue while the notice waits for one.
    bench.give_back_keys();
    return said;
}
