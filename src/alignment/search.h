// The searches of an automatic alignment, over an integer value lo..hi and a
// probe that steps the radio to a value and reads the instrument.  They know
// nothing of radios or instruments: a probe gives a reading or a failure.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace instrument {

// One step and reading.  ok false: the reading failed (the text says why)
// and the search stops where it is.
struct Probe {
    bool ok = true;
    double reading = 0;
    std::string error;
};
using ProbeFn = std::function<Probe(int value)>;

enum class Outcome {
    kReached,     // within tolerance (target), the peak found (max), the boundary found (open)
    kNotReached,  // the radio cannot meet the target: the best value is given
    kFailed,      // a probe failed; value and reading are the best seen before
};

struct SearchResult {
    Outcome outcome = Outcome::kFailed;
    int value = 0;        // the value to leave the radio at
    double reading = 0;   // the reading there
    int steps = 0;        // probes taken
    std::string reason;   // why it stopped, in words
    bool reached() const { return outcome == Outcome::kReached; }
};

// The most probes a target search takes over lo..hi: ceil(log2(range+1)) + 2.
int target_step_limit(int lo, int hi);

// Steps towards `target` (within `tol`) from `start`: a secant on the
// readings, kept inside a bracket once the target is crossed and halved when
// the secant gains too little; before the bracket no step goes further than
// a quarter of the range, since the response may be far from linear (flat
// near its ends).  The response may rise or fall with the value.
SearchResult search_target(int lo, int hi, int start, double target, double tol, const ProbeFn& probe);

// The value giving the highest reading (golden-section search), in at most
// twice the target search's steps.
SearchResult search_peak(int lo, int hi, const ProbeFn& probe);

// The tightest value at which the squelch still opens (a reading of 0.5 or
// more is open): the open value next to the closed side, in at most twice
// the target search's steps.  When the squelch opens everywhere or nowhere
// the value given is `start`.  On kFailed the caller puts the value back.
SearchResult search_open(int lo, int hi, int start, const ProbeFn& probe);

// A verification at `value`, which the radio holds: kReached passes,
// kNotReached fails (`reason` says why), kFailed is a probe that failed.
// `points` are the values read with their readings, in the order read; the
// value's own reading is `reading`.
struct CheckResult {
    Outcome outcome = Outcome::kFailed;
    double reading = 0;
    std::vector<std::pair<int, double>> points;
    std::string reason;
    bool passed() const { return outcome == Outcome::kReached; }
};

// Whether `value` is the peak: reads value, then value - 1 and value + 1
// (those within lo..hi).  Passes when no neighbour reads more than `noise`
// above the value's reading and, with `has_min`, the reading is `min` or
// more.
CheckResult check_peak(int lo, int hi, int value, double noise, bool has_min, double min, const ProbeFn& probe);

// Whether `value` is the squelch's boundary: open at value (a reading of
// 0.5 or more), and closed one step tighter, that is at value - 1 or value +
// 1 (whichever lie within lo..hi; the squelch may tighten either way).
CheckResult check_open(int lo, int hi, int value, const ProbeFn& probe);

}  // namespace instrument
