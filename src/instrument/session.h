// A measurement session with one instrument: connect by address, identify it
// against the profiles (or take the one STEM@ADDRESS names), and take
// readings and give signals the profile's way.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "instrument/measure.h"
#include "instrument/profile.h"
#include "instrument/reply.h"
#include "instrument/transport.h"
#include "instrument/units.h"
#include "instrument/waiter.h"

namespace instrument {

enum class Fault {
    kNone,
    kBadAddress,       // the address is not one of the forms
    kUnreachable,      // no connection could be made
    kNoProfile,        // the identify reply matched no profile (the reply is in the text)
    kNoAnswer,         // a reply did not come in time (the session has resynchronised)
    kGone,             // the connection or device has gone (the session is closed)
    kNotANumber,       // a reading that is no number (the reply is in the text; resynchronised)
    kInstrumentError,  // the error query reported an error, or a command's reply was not ok
    kRefused,          // not sent: a unit, the level cap, an option, a measurement or a source missing
    kCancelled,        // the waiter was told to stop
    kNoReading,        // the instrument had no valid reading, asked again `retry` times
};

struct Status {
    Fault fault = Fault::kNone;
    std::string text;  // for the message line or a notice
    bool ok() const { return fault == Fault::kNone; }
};

class Session {
public:
    explicit Session(Waiter& waiter = poll_waiter());
    ~Session() { close(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Connects and finds the profile: the one STEM@ names, or the first whose
    // match finds the identify reply (each profile's own identify query and
    // line end; waiting the longest timeout_ms of the profiles, 2000 ms when
    // there are none).  Sends its connect and init commands and syncs.  On
    // failure the session stays closed.
    Status open(const std::string& address, const std::vector<Profile>& profiles);
    void close();
    bool is_open() const { return transport_ != nullptr; }
    // The matched profile (valid while open), the identify reply, the
    // address as given to open().
    const Profile* profile() const { return is_open() ? &profile_ : nullptr; }
    const std::string& idn() const { return idn_; }
    const std::string& address() const { return address_; }
    // The profile's name, or "the instrument" before one is known.
    std::string name() const;
    // Whether the profile has a section for `m`, or gives `s`.
    bool measures(Measure m) const { return is_open() && profile_.spec(m).present; }
    bool gives(Source s) const { return is_open() && profile_.source(s).present; }
    // Whether any command of `m`'s section (setup, pre, after_step, query)
    // has the placeholder {name}.
    bool commands_use(Measure m, const std::string& name) const;

    // The start of a run of `m` for a target line's options at the test
    // channel's frequency, read in `unit` (the target's; "" to take the
    // readings as they come): refused, nothing sent, when the section's unit
    // cannot be given in `unit`, when its commands set a generator level
    // above the profile's cap, or lack an option they need; else the setup
    // is sent.  prepare() and start() are its two halves, for a bench that
    // checks every instrument before it sends anything to any.
    Status begin(Measure m, const Options& options, double freq_hz, const std::string& unit = "");
    Status prepare(Measure m, const Options& options, double freq_hz, const std::string& unit);
    Status start(Measure m);
    // When the section gives no unit and a unit was asked for, the words
    // that say so (from the last prepare), else "".
    const std::string& unit_note(Measure m) const { return prepared_[static_cast<int>(m)].note; }

    // The same for a signal: the level cap is checked for the RF source.
    // Its setup is done (the sync answered) before start_source() returns,
    // so that it comes before what another instrument is sent next.
    Status prepare_source(Source s, const Options& options, double freq_hz);
    Status start_source(Source s);
    // Switches it off, done as well: sent even when Esc is typed meanwhile.
    Status stop_source(Source s);

    // One reading after a step: waits settle_ms, averages `average` valid
    // readings (an invalid one asked again after settle_ms, `retry` times),
    // each followed by the error query, in the unit asked at begin().  The
    // carrier and the squelch read 1 (on, open) at or above the threshold
    // and 0 below it or when the reading is invalid.
    Status read(Measure m, double& value);
    // After a value step: the section's after_step commands.
    Status stepped(Measure m);

    // A command as it is (its reply read and checked with answers = every).
    Status command(const std::string& line);

    // The lines that came unasked and were dropped before a query, since open.
    int unasked() const { return unasked_; }
    // Where each such drop is told, for a trace.
    void set_trace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }

private:
    struct Prepared {
        std::vector<std::string> setup, pre, after_step;
        std::string query;
        bool ready = false;
        bool convert = false;
        Unit to = Unit::kNone;
        std::string note;
    };
    struct PreparedSource {
        std::vector<std::string> setup, off;
        bool ready = false;
    };
    // The waits of the transport: the session's waiter, but never cancelled
    // while a signal is switched off.
    class Steady : public Waiter {
    public:
        explicit Steady(Waiter& inner) : inner_(inner) {}
        Woke wait(int fd, short events, int64_t deadline_ms) override;
        bool steady = false;

    private:
        Waiter& inner_;
    };

    Status query(const std::string& line, std::string& reply, int lines = 1);
    Status fail(Fault f, std::string text);
    Status lost(Io io, const std::string& what);
    // After a reply out of step: resynchronises, then adds the instrument's
    // own words from the error query (when the profile has one) to `text`.
    Status resync_and_ask(Fault f, std::string text);
    Io resync();
    // Waits until the instrument has done what it was sent: the sync, when
    // the profile has one.
    Status done();
    // The profile's error query, once; nothing asked (and `reply` empty)
    // without one or while it is being asked.
    Status ask_error(std::string& reply);
    Status send_all(const std::vector<std::string>& commands);
    Status check_level(const Options& options) const;
    Status identify(const std::vector<Profile>& profiles, const Profile*& found);
    void drain();

    Waiter& waiter_;
    Steady steady_;
    std::unique_ptr<Transport> transport_;
    Profile profile_;
    std::string idn_, address_;
    Prepared prepared_[kMeasures];
    PreparedSource sources_[kSources];
    bool asking_error_ = false;
    int unasked_ = 0;
    std::function<void(const std::string&)> trace_;
};

}  // namespace instrument
