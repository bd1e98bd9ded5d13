// A measurement session with one instrument: connect by address, identify it
// by *IDN? against the profiles, and take readings the profile's way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "instrument/measure.h"
#include "instrument/profile.h"
#include "instrument/transport.h"
#include "instrument/waiter.h"

namespace instrument {

enum class Fault {
    kNone,
    kBadAddress,       // the address is not one of the forms
    kUnreachable,      // no connection could be made
    kNoProfile,        // *IDN? matched no profile (the reply is in the text)
    kNoAnswer,         // a reply did not come in time (the session has resynchronised)
    kGone,             // the connection or device has gone (the session is closed)
    kNotANumber,       // a reading that is not a number (the reply is in the text; resynchronised)
    kInstrumentError,  // the error query reported an error (the reply is in the text)
    kRefused,          // not sent: over the level cap, an option missing, a measure the profile lacks
    kCancelled,        // the waiter was told to stop
};

struct Status {
    Fault fault = Fault::kNone;
    std::string text;  // for the message line or a notice
    bool ok() const { return fault == Fault::kNone; }
};

class Session {
public:
    explicit Session(Waiter& waiter = poll_waiter()) : waiter_(waiter) {}
    ~Session() { close(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Connects, asks *IDN? (waiting the longest timeout_ms of the profiles,
    // 2000 ms when there are none), takes the first profile that matches and
    // sends its init.  On failure the session stays closed.
    Status open(const std::string& address, const std::vector<Profile>& profiles);
    void close();
    bool is_open() const { return transport_ != nullptr; }
    // The matched profile (valid while open) and the *IDN? reply.
    const Profile* profile() const { return is_open() ? &profile_ : nullptr; }
    const std::string& idn() const { return idn_; }
    // Whether the profile has a section for `m`.
    bool measures(Measure m) const { return is_open() && profile_.spec(m).present; }

    // The start of a run of `m` for a target line's options at the test
    // channel's frequency: refused, nothing sent, when the line asks for a
    // generator level above the profile's cap or lacks an option the
    // commands need; else the setup commands are sent.
    Status begin(Measure m, const Options& options, double freq_hz);
    // One reading after a step: waits settle_ms, averages `average`
    // readings of the field, scaled, each followed by the error query.
    Status read(Measure m, double& value);

    // A command line as it is, for the checks of a caller (tests, carrier).
    Status command(const std::string& line);

private:
    Status query(const std::string& line, std::string& reply);
    Status fail(Fault f, std::string text);
    Status lost(Io io, const std::string& what);
    // After a reply out of step: resynchronises, then adds the instrument's
    // own words from the error query (when the profile has one) to `text`.
    Status resync_and_ask(Fault f, std::string text);
    // The profile's error query, once; nothing asked (and `reply` empty)
    // without one or while it is being asked.
    Status ask_error(std::string& reply);

    Waiter& waiter_;
    std::unique_ptr<Transport> transport_;
    Profile profile_;
    std::string idn_;
    std::string queries_[kMeasures];  // expanded at begin()
    bool begun_[kMeasures] = {};
    bool asking_error_ = false;
};

// Takes the numeric field `field` (from 1) of a reply; false when it is not
// a number.
bool reply_number(const std::string& reply, int field, double& out);

}  // namespace instrument
