// The searches of an automatic alignment, over an integer value lo..hi and a
// probe that steps the radio to a value and reads the instrument.  They know
// nothing of radios or instruments: a probe gives a reading or a failure.
#pragma once

#include <functional>
#include <string>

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
// the secant gains too little.  The response may rise or fall with the value.
SearchResult search_target(int lo, int hi, int start, double target, double tol, const ProbeFn& probe);

// The value giving the highest reading (golden-section search), in at most
// twice the target search's steps.
SearchResult search_peak(int lo, int hi, const ProbeFn& probe);

// The tightest value at which the squelch still opens (a reading of 0.5 or
// more is open): the open value next to the closed side, in at most twice
// the target search's steps.  When the squelch opens everywhere or nowhere
// the value given is `start`.  On kFailed the caller puts the value back.
SearchResult search_open(int lo, int hi, int start, const ProbeFn& probe);

}  // namespace instrument
