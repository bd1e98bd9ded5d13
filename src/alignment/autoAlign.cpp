/*
 * Brings a row's value to its target by stepping and measuring in turn, or judges the present
 * value from a reading. align() and verify() both pass through begin(), await_carrier() and
 * reading(), in that order, because a reading counts only on a settled instrument with the carrier
 * as the measurement needs it. align() then gives a search a probe that steps the row and reads
 * it. Failures come up as a Status and are turned into an outcome kind, and finish() puts the row
 * back unless the search ended with a value.
 */
#include "alignment/autoAlign.h"

#include <cmath>
#include <cstdio>

#include "instrument/search.h"

using instrument::Fault;
using instrument::Measure;
using instrument::Status;
using instrument::Target;

namespace {

// How often the instrument is asked for a carrier while the technician keys.
constexpr int kCarrierPollMs = 200;

// The tolerance sets the precision: 1.5 gives "25.0 +/- 1.5", 0.25 gives "3.00 +/- 0.25".
int decimals(const Target& t) { return t.kind == Target::kValue && t.tol >= 1 ? 1 : 2; }

std::string number(double v, int places) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

}  // namespace

std::string autoAlign::fit(std::string s) {
    constexpr size_t kLineWidth = 80;
    if (s.size() > kLineWidth) s.resize(kLineWidth);
    return s;
}

bool autoAlign::transmits(Measure m) { return m == Measure::kPower || m == Measure::kDeviation; }

// The places are chosen by size, sign ignored, before rounding: -47.26 prints as -47.3 and 2.5 as
// 2.50, but 9.996 as 10.00. A unit of "-" stands for no unit.
std::string autoAlign::reading_words(double v, const std::string& unit) {
    int places = std::fabs(v) >= 10 ? 1 : 2;
    std::string s = number(v, places);
    if (!unit.empty() && unit != "-") s += " " + unit;
    return s;
}

std::string autoAlign::target_words(const Target& t) {
    switch (t.kind) {
        case Target::kMax: return "max";
        case Target::kOpen: return "open";
        case Target::kValue: break;
    }
    int places = decimals(t);
    return number(t.value, places) + " +/- " + number(t.tol, places);
}

Status autoAlign::begin(const Target& t, double freq_hz) {
    Status s = session_.begin(t.measure, t.options, freq_hz);
    if (s.ok() && session_.measures(Measure::kCarrier)) s = session_.begin(Measure::kCarrier, t.options, freq_hz);
    if (!s.ok()) return s;
    // The setup changed the instrument's settings (a tone switched on): no
    // reading, not even of the carrier, before it has settled.
    int settle = session_.profile()->spec(t.measure).settle_ms;
    if (settle > 0 && waiter_.wait(-1, 0, instrument::now_ms() + settle) == instrument::Waiter::kCancelled)
        return {Fault::kCancelled, "stopped"};
    return {};
}

Status autoAlign::await_carrier(const std::string& label, bool lost, bool wanted) {
    // An instrument that cannot see a carrier gives nothing to wait for, so the run goes on
    // without a prompt.
    if (!session_.measures(Measure::kCarrier)) return {};
    bool told = false;
    for (;;) {
        double carrier = 0;
        Status s = session_.read(Measure::kCarrier, carrier);
        // Asked just as the technician keys or releases, the reading may be
        // stale (SCPI's -230): ask again.
        bool stale = s.fault == Fault::kInstrumentError && s.text.find("-230") != std::string::npos;
        if (!s.ok() && !stale) return s;
        if (s.ok() && (carrier >= 0.5) == wanted) return {};
        if (!told) {
            // A receiver is measured with the transmitter off.
            say_(fit(!wanted ? label + ": release PTT   <Esc> stops"
                     : lost  ? label + ": carrier lost. Press and hold PTT   <Esc> stops"
                             : label + ": Press and hold PTT   <Esc> stops"));
            // The prompt is shown once per wait, not at every poll, and not at all when the first
            // reading is already as wanted.
            told = true;
        }
        if (waiter_.wait(-1, 0, instrument::now_ms() + kCarrierPollMs) == instrument::Waiter::kCancelled)
            return {Fault::kCancelled, "stopped"};
    }
}

Status autoAlign::reading(const autoRow& row, const Target& t, double& value) {
    const bool tx = transmits(t.measure);
    for (;;) {
        Status s = session_.read(t.measure, value);
        if (!s.ok() || !session_.measures(Measure::kCarrier)) return s;
        // A transmitter's reading without a carrier is none, a receiver's
        // with one too: wait for the technician and read again.
        double carrier = 0;
        // The carrier is read after the value, so a key released or pressed during the measurement
        // is noticed and the value is read again.
        s = session_.read(Measure::kCarrier, carrier);
        if (!s.ok() || (carrier >= 0.5) == tx) return s;
        s = await_carrier(row.label, true, tx);
        if (!s.ok()) return s;
    }
}

autoOutcome autoAlign::finish(autoOutcome o, const autoRow& row, int at) {
    // The value the run found is left; anything else goes back.
    if (o.kind != autoOutcome::kReached && o.kind != autoOutcome::kNotReached) {
        // Here at is the value the radio holds, or -1 when that is uncertain. With from at 100, an
        // at of 100 sends nothing, while 120 or -1 sends a step back to 100.
        if (at != o.from && row.step(o.from) != autoRow::kTaken) o.text += " (the radio did not take it back)";
        o.to = o.from;
    }
    // Whole for a notice; the message line shows what fits.
    return o;
}

autoOutcome autoAlign::align(const autoRow& row, const Target& t, double freq_hz) {
    autoOutcome o;
    o.from = o.to = row.value;
    int at = row.value;
    // Captures by reference, so it sees at as it is when the failure happens. The text says "back
    // at" before finish() makes the step; finish() adds a note if the radio refuses it.
    auto failed = [&](const Status& s) {
        o.kind = s.fault == Fault::kCancelled ? autoOutcome::kCancelled
                 : s.fault == Fault::kRefused ? autoOutcome::kRefused
                                              : autoOutcome::kFault;
        o.text = o.kind == autoOutcome::kCancelled ? row.label + ": stopped, back at " + std::to_string(o.from)
                                                   : row.label + ": " + s.text;
        if (o.kind == autoOutcome::kFault) o.text += "; back at " + std::to_string(o.from);
        return finish(o, row, at);
    };
    Status s = begin(t, freq_hz);
    if (!s.ok()) return failed(s);
    s = await_carrier(row.label, false, transmits(t.measure));
    if (!s.ok()) return failed(s);
    // A probe hands the search only a text, so last and radio_failed keep the cause of a failure.
    // After the search they tell Esc, an instrument fault and a refusal by the radio apart.
    Status last;
    bool radio_failed = false;
    int steps = 0;
    auto probe = [&](int v) -> instrument::Probe {
        // A value the radio already holds is measured without being sent again.
        if (v != at) {
            autoRow::Stepped got = row.step(v);
            // The value the radio holds is not known for sure: it goes back.
            at = -1;
            if (got == autoRow::kGivenUp) {
                last = Status{Fault::kCancelled, "stopped"};
                return {false, 0, "stopped"};
            }
            if (got == autoRow::kNotTaken) {
                radio_failed = true;
                return {false, 0, "the radio did not take " + std::to_string(v)};
            }
            at = v;
        }
        double x = 0;
        last = reading(row, t, x);
        if (!last.ok()) return {false, 0, last.text};
        ++steps;
        say_(fit(row.label + ": step " + std::to_string(steps) + ", value " + std::to_string(v) + ", " +
                 reading_words(x, t.unit) + " (target " + target_words(t) + ")   <Esc> stops"));
        return {true, x, ""};
    };
    instrument::SearchResult r;
    switch (t.kind) {
        case Target::kValue: r = instrument::search_target(0, row.max, row.value, t.value, t.tol, probe); break;
        case Target::kMax: r = instrument::search_peak(0, row.max, probe); break;
        case Target::kOpen: r = instrument::search_open(0, row.max, row.value, probe); break;
    }
    o.steps = r.steps;
    if (r.outcome == instrument::Outcome::kFailed) {
        if (radio_failed) {
            o.kind = autoOutcome::kRadio;
            o.text = row.label + ": " + r.reason + "; back at " + std::to_string(o.from);
            return finish(o, row, at);
        }
        // If last is still ok, no reading failed and the search stopped for its own reason;
        // kNoAnswer makes failed() report that as kFault.
        return failed(last.ok() ? Status{Fault::kNoAnswer, r.reason} : last);
    }
    // The value chosen need not be the last one tried: after 118, 119 and 120 with 119 the best,
    // at is 120 and 119 must be sent again. The reading reported is still the search's.
    if (r.value != at) {
        if (row.step(r.value) != autoRow::kTaken) {
            // No longer a known value, so finish() is sure to step back to from.
            at = -1;
            o.kind = autoOutcome::kRadio;
            o.text = row.label + ": the radio did not take " + std::to_string(r.value);
            return finish(o, row, at);
        }
        at = r.value;
    }
    o.kind = r.reached() ? autoOutcome::kReached : autoOutcome::kNotReached;
    o.to = r.value;
    o.reading = r.reading;
    std::string steps_words = std::to_string(r.steps) + (r.steps == 1 ? " step" : " steps");
    if (t.kind == Target::kOpen && !r.reached()) {
        // Open everywhere or nowhere: the search's own words say which.
        o.text = row.label + ": " + r.reason + "; left at " + std::to_string(r.value) + ", " + steps_words;
        return finish(o, row, at);
    }
    std::string what = t.kind == Target::kOpen ? row.label + " opens at " + std::to_string(r.value)
                                               : row.label + " " + reading_words(r.reading, t.unit) + " at " +
                                                     std::to_string(r.value);
    o.text = what + " (target " + target_words(t) + "), " + steps_words;
    if (!r.reached()) o.text += ": target not reached";
    return finish(o, row, at);
}

// Never calls row.step(), so there is nothing to put back and finish() is not needed. Each stage
// runs only if the one before succeeded, which keeps the first failure in s.
autoOutcome autoAlign::verify(const autoRow& row, const Target& t, double freq_hz) {
    autoOutcome o;
    o.from = o.to = row.value;
    Status s = begin(t, freq_hz);
    if (s.ok()) s = await_carrier(row.label, false, transmits(t.measure));
    double x = 0;
    if (s.ok()) s = reading(row, t, x);
    if (!s.ok()) {
        o.kind = s.fault == Fault::kCancelled ? autoOutcome::kCancelled
                 : s.fault == Fault::kRefused ? autoOutcome::kRefused
                                              : autoOutcome::kFault;
        o.text = fit(row.label + ": " + s.text);
        return o;
    }
    o.steps = 1;
    o.reading = x;
    // The tolerance includes its limits: for 50 +/- 1 a reading of 51 passes and 51.1 fails. One
    // reading cannot show a peak, so kMax passes once it is taken.
    bool pass = t.kind == Target::kMax ? true
                : t.kind == Target::kOpen ? x >= 0.5
                                          : std::fabs(x - t.value) <= t.tol;
    o.kind = pass ? autoOutcome::kReached : autoOutcome::kNotReached;
    std::string what = t.kind == Target::kOpen ? (pass ? "open" : "closed") : reading_words(x, t.unit);
    o.text = fit(row.label + " " + what + " at " + std::to_string(row.value) + " (target " + target_words(t) +
                 "): " + (pass ? "pass" : "FAIL"));
    return o;
}
