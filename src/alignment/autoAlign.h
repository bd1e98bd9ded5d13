// The automatic alignment of one row: the instrument measures, the row's own
// action steps the value (the same frames, timing and record as Page Up),
// and a search from the instrument layer chooses the next value; or, to
// verify, one reading at the value as it stands.  Transmit rows wait for
// the technician to key the radio, receive rows for the key's release.  Esc, a fault or a failed step put the
// value back where it was.
#pragma once

#include <functional>
#include <string>

#include "instrument/session.h"
#include "instrument/targets.h"
#include "instrument/waiter.h"

// What a run needs of a row.
struct autoRow {
    std::string label;  // as the screen shows it ("TX Power")
    int max = 255;      // the value runs 0..max
    int value = 0;      // the value before the run
    // One step to v through the row's own action: kTaken, kNotTaken (the
    // radio did not acknowledge it), or kGivenUp (Esc while the radio was
    // awaited).
    enum Stepped { kTaken, kNotTaken, kGivenUp };
    std::function<Stepped(int)> step;
};

struct autoOutcome {
    enum Kind {
        kReached,     // within tolerance, the peak, the squelch's boundary; verify: pass
        kNotReached,  // the radio cannot meet the target (left at the best value); verify: fail
        kCancelled,   // Esc: the value is back where it was
        kFault,       // the instrument failed (the value is back; the connection is to be closed)
        kRefused,     // nothing sent: over the level cap, an option or a measurement missing
        kRadio,       // the radio did not take a step (the value is back)
    };
    Kind kind = kFault;
    int from = 0, to = 0;
    double reading = 0;
    int steps = 0;
    std::string text;  // for the message line (which shows its first 80 characters) or a notice
    bool ok() const { return kind == kReached; }
};

class autoAlign {
public:
    using Say = std::function<void(const std::string&)>;
    autoAlign(instrument::Session& session, instrument::Waiter& waiter, Say say)
        : session_(session), waiter_(waiter), say_(std::move(say)) {}

    // Steps the row to its target.
    autoOutcome align(const autoRow& row, const instrument::Target& target, double freq_hz);
    // Reads the row at its value and says whether it meets its target
    // (max: a reading is taken, it passes; open: the squelch opens).
    autoOutcome verify(const autoRow& row, const instrument::Target& target, double freq_hz);

    // What the message line shows of a text: its first 80 characters.
    static std::string fit(std::string s);
    // Whether a measurement is made with the radio transmitting.
    static bool transmits(instrument::Measure m);
    // "50.0 +/- 1.0 W", "max dB", "open".
    static std::string target_words(const instrument::Target& t);
    // A reading with its unit: "50.2 W".
    static std::string reading_words(double v, const std::string& unit);

private:
    // Waits (Esc ends it) until the instrument sees a carrier (`wanted`), or
    // none (a receiver is measured with the transmitter off).
    instrument::Status await_carrier(const std::string& label, bool lost, bool wanted);
    instrument::Status begin(const instrument::Target& t, double freq_hz);
    instrument::Status reading(const autoRow& row, const instrument::Target& t, double& value);
    autoOutcome finish(autoOutcome o, const autoRow& row, int at);

    instrument::Session& session_;
    instrument::Waiter& waiter_;
    Say say_;
};
