// The instruments on the bench, as the screens and the shell use them: up
// to four, in order (instrument/bench.h), the profiles and targets they are
// used with, the addresses they are reached at, and the waits for them that
// see the keyboard (Esc ends them).
#pragma once

#include <string>
#include <vector>

#include "alignment/targets.h"
#include "instrument/bench.h"
#include "instrument/waiter.h"

class benchInstrument {
public:
    benchInstrument();

    // Reads the profiles and targets (beside TALVO.CFG, then the shipped
    // ones).  What does not read is kept as words for the message line.
    void load(const std::string& cfg_dir);
    // The addresses to use (the first four; none for no instrument):
    // connects to each in order, one status each; one that fails stays
    // closed and manual alignment goes on.
    std::vector<instrument::Status> connect(const std::vector<std::string>& addresses);
    // One address ("" for none).
    instrument::Status connect(const std::string& address);
    // Connects the i-th of the addresses given to connect_later (the shell
    // says which it is trying, one at a time).
    instrument::Status open(size_t i);
    // The addresses to connect to later (at the first run).
    void connect_later(const std::vector<std::string>& addresses) { instruments_.set_addresses(addresses); }
    void connect_later(const std::string& address) { connect_later(std::vector<std::string>{address}); }
    // Before a run: each instrument that is not open is tried again once
    // (after a fault it was closed).  True when at least one is open; what
    // failed is in `why`, one "Instrument ADDRESS: ..." after the other.
    bool ready(std::string& why);
    // A fault in a run: the instrument that failed is closed and tried again
    // next time; the others stay connected.
    void fault() { instruments_.close_failed(); }
    void forget() { instruments_.set_addresses({}); }

    // The first address, or "".
    const std::string& address() const;
    const std::vector<std::string>& addresses() const { return instruments_.addresses(); }
    // As the panel shows it in 14 characters: the first connected
    // instrument's name, with "+N" for N others connected; or "none".
    std::string panel_name() const;
    // The first instrument's session.
    instrument::Session& session() { return instruments_.at(0); }
    instrument::Bench& instruments() { return instruments_; }
    const instrument::Targets& targets() const { return targets_; }
    instrument::Waiter& waiter();
    // Between the rows of a run: true when Esc was typed.  Other keys typed
    // during a run are kept, and given back to the event queue after it.
    bool esc_pending();
    void give_back_keys();
    // What did not read (profiles, targets), one line each.
    const std::vector<std::string>& problems() const { return problems_; }

    // For tests: profiles and targets as given (made with target_values, so
    // that a line names the radio values of its row).
    void set(std::vector<instrument::Profile> profiles, instrument::Targets targets);

private:
    instrument::Bench instruments_;
    std::vector<instrument::Profile> profiles_;
    instrument::Targets targets_;
    std::vector<std::string> problems_;
};

extern benchInstrument bench;
