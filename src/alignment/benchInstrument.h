// The service monitor on the bench, as the screens and the shell use it: the
// session with it, the profiles and targets it is used with, the address it
// is reached at, and the waits for it that see the keyboard (Esc ends them).
#pragma once

#include <string>
#include <vector>

#include "instrument/session.h"
#include "alignment/targets.h"
#include "instrument/waiter.h"

class benchInstrument {
public:
    benchInstrument();

    // Reads the profiles and targets (beside TALVO.CFG, then the shipped
    // ones).  What does not read is kept as words for the message line.
    void load(const std::string& cfg_dir);
    // The address to use ("" for none): connects, and on failure says why
    // (the session stays closed; manual alignment goes on).
    instrument::Status connect(const std::string& address);
    // The address to connect to later (at the first run).
    void connect_later(const std::string& address) {
        session_.close();
        address_ = address;
    }
    // Before a run: true when the session is open, else tries the address
    // again once (after a fault the connection was closed).  False with
    // the words for the message line.
    bool ready(std::string& why);
    // A fault in a run: the connection is closed and tried again next time.
    void fault();
    void forget() { address_.clear(); session_.close(); }

    const std::string& address() const { return address_; }
    // The profile's name as the panel shows it, or "none".
    std::string panel_name() const;
    instrument::Session& session() { return session_; }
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
    instrument::Session session_;
    std::vector<instrument::Profile> profiles_;
    instrument::Targets targets_;
    std::string address_;
    std::vector<std::string> problems_;
};

extern benchInstrument bench;
