// The instruments on the bench, up to four in the order given: a test set
// alone, or separate boxes (a power meter, a generator, an audio analyser).
// Each measurement and each signal is served by the first instrument whose
// profile has it; a run's signals are set up before its measurement and
// switched off when it ends, and a fault is the failing instrument's alone.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "instrument/session.h"

namespace instrument {

class Bench {
public:
    static constexpr size_t kMax = 4;

    explicit Bench(Waiter& waiter = poll_waiter());

    // The addresses, in order (the first four; "" entries are left out).
    // Closes whatever was open.
    void set_addresses(const std::vector<std::string>& addresses);
    const std::vector<std::string>& addresses() const { return addresses_; }
    size_t size() const { return addresses_.size(); }
    // The session of the instrument at `i` (< kMax), open or not.
    Session& at(size_t i) { return *sessions_[i]; }
    const Session& at(size_t i) const { return *sessions_[i]; }
    // Opens the instrument at `i` (< size()), closing it first.
    Status open(size_t i, const std::vector<Profile>& profiles);
    void close_all();
    size_t open_count() const;

    // The first open instrument whose profile measures `m` or gives `s`, or null.
    Session* serving(Measure m);
    Session* giving(Source s);
    bool measures(Measure m) const;

    // The start of a run of `m` for a target line (its options and unit) at
    // the test channel's frequency.  A level_dbm= option is the RF source's
    // to give, tone_hz= or level_v= the tone source's; with no instrument
    // giving it, the measuring instrument gives it itself when its commands
    // set it (a test set) or when it is alone on the bench, else the run is
    // refused.  Everything is checked first (the units, the level cap of
    // whoever gives the RF signal, the options the commands need), and
    // nothing is sent to any instrument when a check fails; then the
    // signals are set up, then the measurement's and the carrier's setup are
    // sent, and the wait after the setup is waited.
    Status begin(Measure m, const Options& options, const std::string& unit, double freq_hz);
    Status read(Measure m, double& value);
    // After a value step: the measurement's after_step commands.
    Status stepped(Measure m);
    // The end of a run, however it ends: each signal set up is switched off.
    Status end();

    // The names of the instruments the run since begin() used, in the bench's order.
    const std::vector<std::string>& used() const { return used_; }
    // The instrument that failed last (its place), or -1: a reply that did
    // not come, or was no number or an error, or the connection gone.
    int failed() const { return failed_; }
    // Closes that one alone; the others stay connected.
    void close_failed();
    // What the runs have to say once: a profile without a unit.
    std::vector<std::string> take_notes();

private:
    Status note(Session* s, Status st);
    int index_of(const Session* s) const;

    Waiter& waiter_;
    std::unique_ptr<Session> sessions_[kMax];
    std::vector<std::string> addresses_;
    struct On {
        Session* session;
        Source source;
    };
    std::vector<On> on_;
    std::vector<std::string> used_;
    int failed_ = -1;
    std::vector<std::string> notes_;
    std::set<std::string> said_;
};

}  // namespace instrument
