/*
 * Finds or checks an integer setting by calling a probe that sets it and returns a reading. The
 * three searches probe through a Prober, which caches readings, counts steps against a budget and
 * latches the first failure, and they return through finish. The two checks use a Checker instead,
 * which probes afresh each time and keeps the readings in order. A search may end with its last
 * probe at another value than the one it reports, so the caller has to set the reported value
 * itself.
 */
#include "alignment/search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace instrument {

namespace {

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// The probes of one search: each value is read once, within a budget.
class Prober {
public:
    Prober(const ProbeFn& probe, int budget) : probe_(probe), budget_(budget) {}

    // The reading at v: cached, or a fresh probe.  False when the budget is
    // spent or the probe failed.
    bool take(int v, double& reading) {
        // A cached value costs no step and is still given after a failure or once the budget is
        // spent, so callers may ask for it again freely.
        auto it = seen_.find(v);
        if (it != seen_.end()) {
            reading = it->second;
            return true;
        }
        // False has two meanings for the caller, a failed probe or a spent budget; failed() tells
        // them apart.
        if (failed_ || steps_ >= budget_) return false;
        Probe p = probe_(v);
        ++steps_;
        if (!p.ok) {
            failed_ = true;
            error_ = p.error;
            return false;
        }
        seen_[v] = p.reading;
        reading = p.reading;
        return true;
    }
    bool seen(int v) const { return seen_.count(v) != 0; }
    bool spent() const { return steps_ >= budget_; }
    bool failed() const { return failed_; }
    int steps() const { return steps_; }
    const std::string& error() const { return error_; }
    const std::map<int, double>& points() const { return seen_; }

private:
    const ProbeFn& probe_;
    int budget_;
    int steps_ = 0;
    bool failed_ = false;
    std::string error_;
    std::map<int, double> seen_;
};

// A failed probe overrides the outcome and reason passed in, which is why callers on a failure
// path can hand over an empty reason.
SearchResult finish(const Prober& p, Outcome outcome, int value, double reading, std::string reason) {
    SearchResult r;
    r.outcome = p.failed() ? Outcome::kFailed : outcome;
    r.value = value;
    r.reading = reading;
    r.steps = p.steps();
    r.reason = p.failed() ? p.error() : std::move(reason);
    return r;
}

}  // namespace

// Counts the halvings that bring the range down to one value and adds two. For 0..255, 2^8 covers
// the 256 values, so the limit is 10; a single value or a reversed range gives 2.
int target_step_limit(int lo, int hi) {
    int range = std::max(0, hi - lo);
    int bits = 0;
    while ((1L << bits) < static_cast<long>(range) + 1) ++bits;
    return bits + 2;
}

// While all readings lie on one side of the target, the loop extrapolates from the two latest
// points; once both sides have been read it interpolates between them. `note` keeps the nearest
// reading for the answers that fall short.
SearchResult search_target(int lo, int hi, int start, double target, double tol, const ProbeFn& probe) {
    Prober p(probe, target_step_limit(lo, hi));
    start = std::clamp(start, lo, hi);
    int best = start;
    double best_reading = 0, best_err = INFINITY;
    auto err_of = [&](double r) { return r - target; };
    auto near_enough = [&](double r) { return std::fabs(err_of(r)) <= tol; };
    auto note = [&](int v, double r) {
        if (std::fabs(err_of(r)) < best_err) {
            best_err = std::fabs(err_of(r));
            best = v;
            best_reading = r;
        }
    };
    auto not_reached = [&](const std::string& why) {
        return finish(p, Outcome::kNotReached, best, best_reading,
                      "target not reached: " + why + "; the nearest reading is " + num(best_reading) + " at " +
                          std::to_string(best));
    };

    // Within tolerance, but in its outer half: a step either way may come
    // nearer the target, which leaves the meter's noise room when the value
    // is verified (the steps allowing).
    auto reached = [&](int v, double rv) {
        // With target 5 and tol 0.2, a reading of 5.15 is off by more than 0.1, so both neighbours
        // are tried; one reading 5.05 takes over and ends the loop. Once the budget is spent,
        // unread neighbours are passed over and the value in hand stands.
        for (int turn = 0; turn < 2 && std::fabs(err_of(rv)) > tol / 2; ++turn) {
            int nearer = v;
            double nearer_r = rv;
            for (int n : {v - 1, v + 1}) {
                double rn;
                if (n < lo || n > hi || !p.take(n, rn)) continue;
                if (std::fabs(err_of(rn)) < std::fabs(err_of(nearer_r))) nearer = n, nearer_r = rn;
            }
            if (p.failed()) return finish(p, Outcome::kFailed, v, rv, "");
            if (nearer == v) break;
            v = nearer;
            rv = nearer_r;
        }
        return finish(p, Outcome::kReached, v, rv, "within tolerance");
    };

    double r;
    if (!p.take(start, r)) return finish(p, Outcome::kFailed, start, 0, "");
    note(start, r);
    if (near_enough(r)) return reached(start, r);
    if (lo == hi) return not_reached("the value has no room to move");

    // The two latest points give the secant; a point either side of the
    // target gives the bracket.
    int v1 = start, v2;
    double r1 = r, r2;
    {
        // The first step is a sixteenth of the range, at least 1, towards the side with more room:
        // 0..255 from 100 gives 115. It never equals start, so the first slope has no zero
        // divisor.
        int d = std::max(1, (hi - lo) / 16);
        v2 = (hi - start >= start - lo) ? std::min(hi, start + d) : std::max(lo, start - d);
    }
    bool have_below = err_of(r) < 0, have_above = err_of(r) > 0;
    int below = start, above = start;
    int width_before = hi - lo + 1;
    const int reach = std::max(1, (hi - lo + 1) / 4);
    for (;;) {
        if (!p.take(v2, r2)) break;
        note(v2, r2);
        if (near_enough(r2)) return reached(v2, r2);
        if (err_of(r2) < 0) {
            have_below = true;
            below = v2;
        } else {
            have_above = true;
            above = v2;
        }

        int next;
        if (have_below && have_above) {
            // Crossed: interpolate inside the bracket, halve it when the last
            // step gained less than half.
            int a = std::min(below, above), b = std::max(below, above);
            int width = b - a;
            if (width <= 1) return not_reached("the target lies between two steps");
            // Both ends have been probed, so at() finds them, and their readings lie on opposite
            // sides of the target, so rb - ra is not zero.
            double ra = p.points().at(a), rb = p.points().at(b);
            double x = a + (b - a) * (target - ra) / (rb - ra);
            next = static_cast<int>(std::lround(x));
            // A bracket of 100..115 that narrowed only to 103..115 is 12 wide, and 24 > 15, so the
            // middle, 109, is next. This keeps a curved response from creeping in from one end.
            if (width * 2 > width_before) next = a + width / 2;
            next = std::clamp(next, a + 1, b - 1);
            width_before = width;
        } else {
            double slope = (r2 - r1) / (v2 - v1);
            int way = v2 > v1 ? 1 : -1;
            // So small a change may be mere noise, and a slope taken from it would be meaningless.
            // Steps of 100 and 115 lead on to 145.
            if (slope == 0 || std::fabs(r2 - r1) < tol / 4) {
                // No slope to go by (a flat or saturated stretch): go on further.
                next = v2 + 2 * (v2 - v1);
            } else {
                double x = v2 + (target - r2) / slope;
                if (!std::isfinite(x)) x = way > 0 ? hi : lo;
                next = static_cast<int>(std::lround(std::clamp(x, double(lo), double(hi))));
                way = next >= v2 ? 1 : -1;
            }
            // The secant of a flat stretch points far away, past where the
            // response turns: a quarter of the range at most.
            next = std::clamp(next, v2 - reach, v2 + reach);
            next = std::clamp(next, lo, hi);
            if (next == v2) next = std::clamp(v2 + way, lo, hi);
            // A value already read would come from the cache without costing a step, so the budget
            // could no longer be relied on to end the loop.
            if (p.seen(next)) {
                // The secant points at a limit already read: the radio cannot
                // go further that way.
                if (next == lo || next == hi) return not_reached("the reading goes no further at the value's limit");
                int step = way;
                while (p.seen(next) && next + step >= lo && next + step <= hi) next += step;
                if (p.seen(next)) return not_reached("no value left to try");
            }
        }
        v1 = v2;
        r1 = r2;
        v2 = next;
    }
    if (p.failed()) return finish(p, Outcome::kFailed, best, best_reading, "");
    return not_reached("the steps ran out");
}

// Keeps two inner points c < d with their readings in fc and fd, and drops the end beside the
// lower reading. This relies on readings that rise to a single top and fall after it.
SearchResult search_peak(int lo, int hi, const ProbeFn& probe) {
    Prober p(probe, 2 * target_step_limit(lo, hi));
    const double g = 0.6180339887;
    int a = lo, b = hi;
    double fc, fd;
    auto done = [&]() {
        int best = lo;
        double best_r = -INFINITY;
        for (auto [v, r] : p.points())
            if (r > best_r) best = v, best_r = r;
        if (p.points().empty()) return finish(p, Outcome::kFailed, lo, 0, "");
        // The true peak may lie beyond a limit, so this does not count as reached; a range of one
        // or two values can therefore never give kReached.
        if (best == lo || best == hi)
            return finish(p, Outcome::kNotReached, best, best_r,
                          "target not reached: the highest reading (" + num(best_r) + ") is at the value's limit");
        return finish(p, Outcome::kReached, best, best_r, "the highest reading");
    };
    if (b - a > 3) {
        int c = b - static_cast<int>(std::lround(g * (b - a)));
        int d = a + static_cast<int>(std::lround(g * (b - a)));
        if (d <= c) d = c + 1;
        if (!p.take(c, fc) || !p.take(d, fd)) return done();
        while (b - a > 3) {
            if (fc < fd) {
                // The old d serves as the new c, so a round needs one probe: 0..100 starts at 38
                // and 62, and when 62 reads higher, 38..100 goes on with 62 and 76.
                a = c;
                c = d;
                fc = fd;
                d = a + static_cast<int>(std::lround(g * (b - a)));
                if (d <= c) d = c + 1;
                if (d >= b) break;
                if (!p.take(d, fd)) return done();
            } else {
                b = d;
                d = c;
                fd = fc;
                c = b - static_cast<int>(std::lround(g * (b - a)));
                if (c >= d) c = d - 1;
                if (c <= a) break;
                if (!p.take(c, fc)) return done();
            }
        }
    }
    double r;
    // Reads what is left of a..b one by one; values already probed come from the cache without a
    // step.
    for (int v = a; v <= b; ++v)
        if (!p.take(v, r)) break;
    return done();
}

// Halves between an open and a closed value, which needs the squelch to change over once in the
// range. For 0..255 the two ends and eight halvings take 10 of the 20 steps allowed.
SearchResult search_open(int lo, int hi, int start, const ProbeFn& probe) {
    Prober p(probe, 2 * target_step_limit(lo, hi));
    double rl, rh;
    if (!p.take(lo, rl) || !p.take(hi, rh)) return finish(p, Outcome::kFailed, start, 0, "");
    bool open_lo = rl >= 0.5, open_hi = rh >= 0.5;
    if (open_lo && open_hi)
        return finish(p, Outcome::kNotReached, start, 1, "target not reached: the squelch opens over the whole range");
    if (!open_lo && !open_hi)
        return finish(p, Outcome::kNotReached, start, 0, "target not reached: the squelch never opens at this level");
    // o stays open and c closed throughout, whichever end each began at, so o is the answer once
    // they are adjacent.
    int o = open_lo ? lo : hi, c = open_lo ? hi : lo;
    double ro = open_lo ? rl : rh;
    while (std::abs(o - c) > 1) {
        int m = (o + c) / 2;
        double rm;
        if (!p.take(m, rm)) return finish(p, Outcome::kFailed, start, 0, "");
        if (rm >= 0.5)
            o = m, ro = rm;
        else
            c = m;
    }
    return finish(p, Outcome::kReached, o, ro, "the tightest value at which the squelch opens");
}

namespace {

// The readings of a verification, in the order read; a failed probe ends it.
class Checker {
public:
    explicit Checker(const ProbeFn& probe) : probe_(probe) {}

    // Unlike Prober this neither caches nor counts. After a failure the points read before it stay
    // in the result.
    bool take(int v, double& reading) {
        Probe p = probe_(v);
        if (!p.ok) {
            result_.outcome = Outcome::kFailed;
            result_.reason = p.error;
            return false;
        }
        result_.points.emplace_back(v, p.reading);
        reading = p.reading;
        return true;
    }
    CheckResult& result() { return result_; }
    CheckResult end(Outcome outcome, std::string reason) {
        result_.outcome = outcome;
        result_.reason = std::move(reason);
        return result_;
    }

private:
    const ProbeFn& probe_;
    CheckResult result_;
};

// The values beside `value` within lo..hi, the lower first.
std::vector<int> neighbours(int lo, int hi, int value) {
    std::vector<int> out;
    // At a limit one neighbour is left, and with lo equal to hi none.
    if (value - 1 >= lo) out.push_back(value - 1);
    if (value + 1 <= hi) out.push_back(value + 1);
    return out;
}

std::string outside(int lo, int hi, int value) {
    return std::to_string(value) + " lies outside " + std::to_string(lo) + ".." + std::to_string(hi);
}

}  // namespace

CheckResult check_peak(int lo, int hi, int value, double noise, bool has_min, double min, const ProbeFn& probe) {
    Checker c(probe);
    if (value < lo || value > hi) return c.end(Outcome::kNotReached, outside(lo, hi, value));
    double y;
    if (!c.take(value, y)) return c.result();
    c.result().reading = y;
    // Both neighbours are read whatever the value reads, so that a
    // verification says all three.
    std::vector<std::pair<int, double>> beside;
    for (int n : neighbours(lo, hi, value)) {
        double x;
        if (!c.take(n, x)) return c.result();
        beside.emplace_back(n, x);
    }
    // Tested before the neighbours, so this is the reason given even when a neighbour reads too
    // high as well.
    if (has_min && y < min)
        return c.end(Outcome::kNotReached, "the reading " + num(y) + " is below the least " + num(min));
    // With y at 10 and noise 0.2, a neighbour at 10.1 passes and one at 10.3 fails. Without
    // neighbours the least reading alone decides.
    for (auto [n, x] : beside)
        if (x > y + noise)
            return c.end(Outcome::kNotReached, "the neighbour reads " + num(x) + " at " + std::to_string(n) +
                                                   ", more than " + num(noise) + " above " + num(y) + " at " +
                                                   std::to_string(value));
    return c.end(Outcome::kReached, "the peak");
}

CheckResult check_open(int lo, int hi, int value, const ProbeFn& probe) {
    Checker c(probe);
    if (value < lo || value > hi) return c.end(Outcome::kNotReached, outside(lo, hi, value));
    double y;
    if (!c.take(value, y)) return c.result();
    c.result().reading = y;
    if (y < 0.5) return c.end(Outcome::kNotReached, "closed at " + std::to_string(value));
    std::vector<int> beside = neighbours(lo, hi, value);
    if (beside.empty()) return c.end(Outcome::kNotReached, "no value beside " + std::to_string(value) + " to close at");
    // The first closed neighbour settles it, so the upper one is read only when the lower is open
    // or out of range.
    for (int n : beside) {
        double x;
        if (!c.take(n, x)) return c.result();
        if (x < 0.5) return c.end(Outcome::kReached, "closed at " + std::to_string(n) + ": the boundary");
    }
    std::string at = std::to_string(beside[0]);
    if (beside.size() == 2) at += " and " + std::to_string(beside[1]);
    return c.end(Outcome::kNotReached, "open at " + at + " as well: not at the boundary");
}

}  // namespace instrument
