#include "alignment/autoAlign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "alignment/search.h"

using instrument::Fault;
using instrument::Measure;
using instrument::Status;
using instrument::Target;

namespace {

// How often the instrument is asked for a carrier while the technician keys.
constexpr int kCarrierPollMs = 200;
const char kEscStops[] = "   <Esc> stops";
constexpr size_t kLineWidth = 80;  // the message line
// Stale readings (SCPI's -230) in a row that are read again before one is a fault.
constexpr int kStaleTries = 5;

// The tolerance sets the precision: 1.5 gives "25.0 +/- 1.5", 0.25 gives "3.00 +/- 0.25".
int decimals(const Target& t) { return t.kind == Target::kValue && t.tol >= 1 ? 1 : 2; }

// At least `places` decimals, up to three where the figure has them
// (0.375 kHz, not 0.38).
int places_for(double v, int places) {
    while (places < 3 && std::fabs(v * std::pow(10, places) - std::round(v * std::pow(10, places))) > 1e-6) ++places;
    return places;
}

std::string number(double v, int places) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

std::string autoAlign::fit(std::string s) {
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

std::string autoAlign::reading_words(double v, const Target& t) {
    if (t.measure == Measure::kSquelch) return v >= 0.5 ? "open" : "closed";
    return reading_words(v, t.unit);
}

std::string autoAlign::target_words(const Target& t) {
    switch (t.kind) {
        case Target::kMax: return t.has_min ? "max, min " + number(t.min, 1) : "max";
        case Target::kOpen: return "open";
        case Target::kValue: break;
    }
    int places = std::max(places_for(t.value, decimals(t)), places_for(t.tol, decimals(t)));
    return number(t.value, places) + " +/- " + number(t.tol, places);
}

std::string autoAlign::count_words(int steps, int readings) {
    return plural(steps, "step", "steps") + ", " + plural(readings, "reading", "readings");
}

// One run of a row: what the radio holds, what was read, and the way back.
class autoAlign::Run {
public:
    Run(autoAlign& a, const autoRow& row, const Target& t) : a_(a), row_(row), t_(t), at_(row.value) {
        o.from = o.to = row.value;
    }

    autoOutcome o;

    // The instrument's setup for the row (refused with nothing sent when the
    // line asks what the profile cannot give), then the row's own state with
    // its value as the screen shows it.
    bool start(double freq_hz) {
        tell("setting up ...");
        Status s = begin(freq_hz);
        if (!s.ok()) {
            failed(s);
            return false;
        }
        tell("sending " + std::to_string(row_.value) + " ...");
        autoRow::Stepped got = row_.step(row_.value);
        if (got != autoRow::kTaken) {
            // What the radio holds is not known: nothing more is sent.
            o.kind = got == autoRow::kGivenUp ? autoOutcome::kCancelled : autoOutcome::kRadio;
            o.text = row_.name() + (got == autoRow::kGivenUp ? ": stopped" : ": the radio did not take " +
                                                                                  std::to_string(row_.value));
            return false;
        }
        s = await_carrier(false);
        if (!s.ok()) {
            failed(s);
            return false;
        }
        return true;
    }

    // A step to v (unless the radio holds it) and a reading, for a search.
    instrument::Probe probe(int v) {
        if (v != at_) {
            autoRow::Stepped got = row_.step(v);
            // The value the radio holds is not known for sure: it goes back.
            at_ = -1;
            if (got == autoRow::kGivenUp) {
                last_ = Status{Fault::kCancelled, "stopped"};
                return {false, 0, "stopped"};
            }
            if (got == autoRow::kNotTaken) {
                radio_failed_ = true;
                return {false, 0, "the radio did not take " + std::to_string(v)};
            }
            at_ = v;
            ++o.steps;
            last_ = a_.bench_.stepped(t_.measure);
            if (!last_.ok()) return {false, 0, last_.text};
        }
        if (row_.point.full.empty())
            a_.say_(fit("Measuring " + row_.name() + " at " + std::to_string(v) + " ..." + kEscStops));
        else
            tell("measuring at " + std::to_string(v) + " ...");
        double x = 0;
        last_ = reading(x);
        if (!last_.ok()) return {false, 0, last_.text};
        ++o.readings;
        o.history.emplace_back(v, x);
        tell((o.steps ? "step " + std::to_string(o.steps) : std::string("reading")) + " at " + std::to_string(v) +
             ": " + reading_words(x, t_) + " (" + target_words(t_) + ")");
        return {true, x, ""};
    }

    // A probe that failed: the radio, Esc or the instrument.
    autoOutcome probe_failed(const std::string& reason) {
        if (radio_failed_) return back(autoOutcome::kRadio, row_.name() + ": " + reason);
        return failed(last_.ok() ? Status{Fault::kNoAnswer, reason} : last_);
    }

    autoOutcome failed(const Status& s) {
        autoOutcome::Kind k = s.fault == Fault::kCancelled ? autoOutcome::kCancelled
                              : s.fault == Fault::kRefused ? autoOutcome::kRefused
                                                           : autoOutcome::kFault;
        if (k == autoOutcome::kCancelled) return back(k, row_.name() + ": stopped");
        return back(k, row_.name() + ": " + s.text);
    }

    // The value before the run, sent again where the radio holds another.
    autoOutcome back(autoOutcome::Kind k, std::string text) {
        o.kind = k;
        if (at_ != o.from) {
            if (row_.step(o.from) == autoRow::kTaken) {
                at_ = o.from;
                ++o.steps;
            } else {
                text += "; the radio did not take " + std::to_string(o.from) + " back";
            }
        }
        if (at_ == o.from && k != autoOutcome::kRefused) text += ", back at " + std::to_string(o.from);
        o.to = o.from;
        o.text = std::move(text);
        return o;
    }

    // The run ends at v: stepped there unless the radio holds it.
    bool leave_at(int v) {
        if (v == at_) return true;
        autoRow::Stepped got = row_.step(v);
        at_ = got == autoRow::kTaken ? v : -1;
        if (got == autoRow::kTaken) ++o.steps;
        return got == autoRow::kTaken;
    }
    int at() const { return at_; }

    // The run is over, however it went: the bench's signals go off, and the
    // outcome names the instruments used.
    autoOutcome finish(autoOutcome out) {
        Status s = a_.bench_.end();
        if (!s.ok()) out.text += "; " + s.text;
        out.instruments = a_.bench_.used();
        out.notes = a_.bench_.take_notes();
        return out;
    }

private:
    // On the message line: the row's name (or the point) and what the run is
    // doing; Esc's hint where it fits.
    void tell(const std::string& what) {
        if (row_.point.full.empty()) {
            a_.say_(fit(row_.name() + ": " + what + kEscStops));
            return;
        }
        std::string s = row_.point.full + ": " + what;
        if (s.size() > kLineWidth && !row_.point.brief.empty()) s = row_.point.brief + ": " + what;
        if (s.size() + sizeof kEscStops - 1 <= kLineWidth) s += kEscStops;
        a_.say_(fit(s));
    }

    Status begin(double freq_hz) { return a_.bench_.begin(t_.measure, t_.options, t_.unit, freq_hz); }

    // Waits (Esc ends it) until the instrument sees a carrier for a
    // transmitter's row, or none for a receiver's (measured with the
    // transmitter off).
    Status await_carrier(bool lost) {
        instrument::Bench& bench = a_.bench_;
        if (!bench.measures(Measure::kCarrier)) return {};
        const bool wanted = transmits(t_.measure);
        bool told = false;
        for (;;) {
            double carrier = 0;
            Status s = bench.read(Measure::kCarrier, carrier);
            // Asked just as the technician keys or releases, the reading may be
            // stale: ask again.
            if (!s.ok() && !stale(s)) return s;
            if (s.ok() && (carrier >= 0.5) == wanted) return {};
            if (!told) {
                tell(!wanted ? "release PTT" : lost ? "carrier lost. Press and hold PTT" : "Press and hold PTT");
                told = true;
            }
            if (a_.waiter_.wait(-1, 0, instrument::now_ms() + kCarrierPollMs) == instrument::Waiter::kCancelled)
                return {Fault::kCancelled, "stopped"};
        }
    }

    Status reading(double& value) {
        instrument::Bench& bench = a_.bench_;
        const bool tx = transmits(t_.measure);
        // A reading asked for just as PTT was keyed or released may be stale:
        // the carrier says which, and it is read again (each read after the
        // profile's settling), a few times at most.
        for (int tries = 0;; ++tries) {
            Status s = bench.read(t_.measure, value);
            const bool was_stale = stale(s) && tries < kStaleTries;
            if (!s.ok() && !was_stale) return s;
            if (!bench.measures(Measure::kCarrier)) {
                if (was_stale) continue;
                return s;
            }
            // A transmitter's reading without a carrier is none, a receiver's
            // with one too: wait for the technician and read again.
            double carrier = 0;
            Status c = bench.read(Measure::kCarrier, carrier);
            if (stale(c) && tries < kStaleTries) continue;
            if (!c.ok()) return c;
            if ((carrier >= 0.5) == tx) {
                if (was_stale) continue;
                return s;
            }
            c = await_carrier(true);
            if (!c.ok()) return c;
        }
    }

    // SCPI's -230, "Data corrupt or stale": the signal changed as it was read.
    static bool stale(const Status& s) {
        return s.fault == Fault::kInstrumentError && s.text.find("-230") != std::string::npos;
    }

    autoAlign& a_;
    const autoRow& row_;
    const Target& t_;
    int at_;  // the value the radio holds; -1 when not known for sure
    Status last_;
    bool radio_failed_ = false;
};

autoOutcome autoAlign::align(const autoRow& row, const Target& t, double freq_hz) {
    Run run(*this, row, t);
    return run.finish(align_run(run, row, t, freq_hz));
}

autoOutcome autoAlign::verify(const autoRow& row, const Target& t, double freq_hz) {
    Run run(*this, row, t);
    return run.finish(verify_run(run, row, t, freq_hz));
}

autoOutcome autoAlign::align_run(Run& run, const autoRow& row, const Target& t, double freq_hz) {
    if (!run.start(freq_hz)) return run.o;
    auto probe = [&](int v) { return run.probe(v); };
    instrument::SearchResult r;
    switch (t.kind) {
        case Target::kValue: r = instrument::search_target(0, row.max, row.value, t.value, t.tol, probe); break;
        case Target::kMax: r = instrument::search_peak(0, row.max, probe); break;
        case Target::kOpen: r = instrument::search_open(0, row.max, row.value, probe); break;
    }
    autoOutcome& o = run.o;
    if (r.outcome == instrument::Outcome::kFailed) return run.probe_failed(r.reason);
    const std::string tw = target_words(t) + (t.kind == Target::kValue && t.unit != "-" ? " " + t.unit : "");
    bool below_min = t.kind == Target::kMax && r.reached() && t.has_min && r.reading < t.min;
    if (!r.reached() || below_min) {
        o.best = r.value;
        o.best_reading = r.reading;
        std::string why;
        if (t.kind == Target::kOpen)
            why = r.reason;  // open everywhere or nowhere: the search's own words say which
        else if (below_min)
            why = "the highest reading, " + reading_words(r.reading, t) + " at " + std::to_string(r.value) +
                  ", is below the least " + reading_words(t.min, t);
        else
            why = "target " + tw + " not reached, best " + std::to_string(r.value) + ": " +
                  reading_words(r.reading, t);
        autoOutcome out = run.back(autoOutcome::kNotReached, row.name() + ": " + why);
        out.text += ", " + count_words(out.steps, out.readings);
        return out;
    }
    if (!run.leave_at(r.value))
        return run.back(autoOutcome::kRadio, row.name() + ": the radio did not take " + std::to_string(r.value));
    o.kind = autoOutcome::kReached;
    o.to = r.value;
    o.reading = r.reading;
    o.measured = true;
    std::string what = t.kind == Target::kOpen ? row.name() + " opens at " + std::to_string(r.value)
                                               : row.name() + " " + reading_words(r.reading, t) + " at " +
                                                     std::to_string(r.value);
    o.text = what + " (target " + target_words(t) + "), " + count_words(o.steps, o.readings);
    return o;
}

autoOutcome autoAlign::verify_run(Run& run, const autoRow& row, const Target& t, double freq_hz) {
    if (!run.start(freq_hz)) return run.o;
    auto probe = [&](int v) { return run.probe(v); };
    instrument::CheckResult c;
    if (t.kind == Target::kValue) {
        instrument::Probe p = probe(row.value);
        if (p.ok) {
            c.reading = p.reading;
            c.points.emplace_back(row.value, p.reading);
            c.outcome = std::fabs(p.reading - t.value) <= t.tol ? instrument::Outcome::kReached
                                                                 : instrument::Outcome::kNotReached;
        } else {
            c.reason = p.error;
        }
    } else if (t.kind == Target::kMax) {
        c = instrument::check_peak(0, row.max, row.value, t.tol > 0 ? t.tol : 0, t.has_min, t.min, probe);
    } else {
        c = instrument::check_open(0, row.max, row.value, probe);
    }
    if (c.outcome == instrument::Outcome::kFailed) return run.probe_failed(c.reason);
    autoOutcome& o = run.o;
    o.reading = c.reading;
    o.measured = true;
    for (auto [v, x] : c.points)
        if (v != row.value) o.around.emplace_back(v, x);
    // The neighbours were read: the value goes back to what the screen shows.
    if (!run.leave_at(row.value))
        return run.back(autoOutcome::kRadio, row.name() + ": the radio did not take " + std::to_string(row.value));
    const bool pass = c.passed();
    o.kind = pass ? autoOutcome::kReached : autoOutcome::kNotReached;
    o.to = o.from;
    o.text = row.name() + " " + reading_words(c.reading, t) + " at " + std::to_string(row.value) + " (target " +
             target_words(t) + "): " + (pass ? "pass" : "FAIL");
    // The reason, unless the reading has said it ("closed at 128").
    if (!pass && !c.reason.empty() && c.reason != "closed at " + std::to_string(row.value)) o.text += ", " + c.reason;
    return o;
}
