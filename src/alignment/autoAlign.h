// The automatic alignment of one row: the instrument measures, the row's own
// action steps the value (the same frames, timing and record as Page Up),
// and a search from the instrument layer chooses the next value; or, to
// verify, readings at the value as it stands (and, for a peak or the
// squelch's boundary, one step either side).  Every run first sends the
// row's value as the screen shows it, through the row's action, so that the
// radio is in the row's own state (its power level, its signalling, its
// bandwidth) and holds that value before anything is read.  The bench's
// signals for the row (the RF generator, the tone) are set up with the
// measurement and switched off when the run ends, however it ends.  Transmit rows
// wait for the technician to key the radio, receive rows for the key's
// release.  Esc, a fault, a failed step or a target not reached put the
// value back where it was.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "instrument/bench.h"
#include "alignment/targets.h"
#include "instrument/waiter.h"

// What a run needs of a row.
struct autoRow {
    std::string label;  // as the screen shows it ("TX Power")
    std::string band;   // the bandwidth the row is aligned in ("Wide", "Narrow")
    int max = 255;      // the value runs 0..max
    int value = 0;      // the value before the run, as the screen shows it
    // One step to v through the row's own action: kTaken, kNotTaken (the
    // radio did not acknowledge it), or kGivenUp (Esc while the radio was
    // awaited).
    enum Stepped { kTaken, kNotTaken, kGivenUp };
    std::function<Stepped(int)> step;
    // For the message line: "TX Power, Wide".
    std::string name() const { return band.empty() ? label : label + ", " + band; }
    // A point of the procedure: what leads the message line in place of the
    // name ("Point 12 of 44: TX Deviation, DCS Deviation, Low, Narrow"), and
    // the same without the screen where a message would not fit the line.
    struct Lead {
        std::string full, brief;
    };
    Lead point;
};

struct autoOutcome {
    enum Kind {
        kReached,     // within tolerance, the peak, the squelch's boundary; verify: pass
        kNotReached,  // the radio cannot meet the target (the value is back); verify: fail
        kCancelled,   // Esc: the value is back where it was
        kFault,       // the instrument failed (the value is back; the connection is to be closed)
        kRefused,     // nothing read: over the level cap, an option or a measurement missing
        kRadio,       // the radio did not take a step (the value is back)
    };
    Kind kind = kFault;
    int from = 0, to = 0;
    double reading = 0;      // at `to` (align) or at the value (verify), when measured
    bool measured = false;   // `reading` was taken
    int steps = 0;           // value steps sent by the search (not the first, known-state send)
    int readings = 0;        // readings taken
    int best = -1;           // not reached: the value nearest the target, and its reading
    double best_reading = 0;
    std::vector<std::pair<int, double>> around;  // verify of max/open: the neighbours read
    std::vector<std::pair<int, double>> history;  // every reading of the run, in order: value, reading
    std::string text;        // whole, for the message line (which shows what fits) or a notice
    std::vector<std::string> instruments;  // the profile names of the instruments the run used
    std::vector<std::string> notes;        // said once: a profile that gives no unit
    bool ok() const { return kind == kReached; }
};

class autoAlign {
public:
    using Say = std::function<void(const std::string&)>;
    autoAlign(instrument::Bench& bench, instrument::Waiter& waiter, Say say)
        : bench_(bench), waiter_(waiter), say_(std::move(say)) {}

    // Steps the row to its target.
    autoOutcome align(const autoRow& row, const instrument::Target& target, double freq_hz);
    // Reads the row at its value and says whether it meets its target: a
    // number within its tolerance; max: no neighbour higher by more than the
    // noise, and at least the line's min; open: open at the value, closed
    // one step tighter.
    autoOutcome verify(const autoRow& row, const instrument::Target& target, double freq_hz);

    // What the message line shows of a text: its first 80 characters.
    static std::string fit(std::string s);
    // Whether a measurement is made with the radio transmitting.
    static bool transmits(instrument::Measure m);
    // "50.0 +/- 1.0", "max", "max, min 12.0", "open".
    static std::string target_words(const instrument::Target& t);
    // A reading with its unit: "50.2 W"; a squelch reading "open" or "closed".
    static std::string reading_words(double v, const instrument::Target& t);
    static std::string reading_words(double v, const std::string& unit);
    // "6 steps, 7 readings".
    static std::string count_words(int steps, int readings);

private:
    class Run;
    autoOutcome align_run(Run& run, const autoRow& row, const instrument::Target& target, double freq_hz);
    autoOutcome verify_run(Run& run, const autoRow& row, const instrument::Target& target, double freq_hz);
    instrument::Bench& bench_;
    instrument::Waiter& waiter_;
    Say say_;
};
