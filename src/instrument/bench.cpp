/*
 * Shares a run's work among several instrument sessions and remembers which one failed. A run goes
 * through begin(), then read() and stepped() as often as needed, then end(). begin() chooses the
 * sessions, has them check everything, and enters in on_ each signal it starts, which is the list
 * end() works through. Results of calls that talk to an instrument in a run pass through note(),
 * which sets failed_ for close_failed() to act on. Sessions exist for all kMax places from the
 * start, and addresses_ says how many of them are in use.
 */
#include "instrument/bench.h"

#include <algorithm>

namespace instrument {

Bench::Bench(Waiter& waiter) : waiter_(waiter) {
    for (auto& s : sessions_) s = std::make_unique<Session>(waiter);
}

void Bench::set_addresses(const std::vector<std::string>& addresses) {
    // Closed while the old list still stands. After this, failed_ has to go back to -1, because a
    // place number means nothing against a new list.
    close_all();
    addresses_.clear();
    for (const std::string& a : addresses)
        if (!a.empty() && addresses_.size() < kMax) addresses_.push_back(a);
    on_.clear();
    used_.clear();
    failed_ = -1;
}

Status Bench::open(size_t i, const std::vector<Profile>& profiles) {
    if (i >= addresses_.size()) return {Fault::kBadAddress, "no instrument address " + std::to_string(i + 1)};
    return sessions_[i]->open(addresses_[i], profiles);
}

void Bench::close_all() {
    for (auto& s : sessions_) s->close();
    on_.clear();
}

size_t Bench::open_count() const {
    size_t n = 0;
    for (size_t i = 0; i < addresses_.size(); ++i) n += sessions_[i]->is_open();
    return n;
}

Session* Bench::serving(Measure m) {
    for (size_t i = 0; i < addresses_.size(); ++i)
        if (sessions_[i]->measures(m)) return sessions_[i].get();
    return nullptr;
}

Session* Bench::giving(Source s) {
    for (size_t i = 0; i < addresses_.size(); ++i)
        if (sessions_[i]->gives(s)) return sessions_[i].get();
    return nullptr;
}

bool Bench::measures(Measure m) const { return const_cast<Bench*>(this)->serving(m) != nullptr; }

int Bench::index_of(const Session* s) const {
    // Looks through all kMax places, in use or not, and gives the place that failed_ holds and
    // close_failed() uses as an index.
    for (size_t i = 0; i < kMax; ++i)
        if (sessions_[i].get() == s) return static_cast<int>(i);
    return -1;
}

// Hands `st` back unchanged, so a call can be wrapped in it and tested in the same expression. A
// later success does not clear failed_; only begin(), set_addresses() and close_failed() do.
Status Bench::note(Session* s, Status st) {
    // A refusal, an Esc or an instrument with no reading to give is no fault
    // of the connection.
    if (!st.ok() && st.fault != Fault::kRefused && st.fault != Fault::kCancelled && st.fault != Fault::kNoReading)
        failed_ = index_of(s);
    return st;
}

Status Bench::begin(Measure m, const Options& options, const std::string& unit, double freq_hz) {
    used_.clear();
    failed_ = -1;
    Session* meter = serving(m);
    if (!meter) return {Fault::kRefused, std::string("no instrument measures ") + measure_name(m)};
    // Null in a carrier run, where the meter already reads the carrier and would otherwise be
    // prepared and started twice.
    Session* carrier = m == Measure::kCarrier ? nullptr : serving(Measure::kCarrier);
    // A signal no instrument gives is the measuring one's, where it sets it.
    auto self = [&](std::initializer_list<const char*> names) {
        // Alone on the bench, the instrument is taken to give the signal even if none of its
        // commands names the option.
        if (open_count() == 1) return true;
        for (const char* n : names)
            if (meter->commands_use(m, n)) return true;
        return false;
    };
    Session* rf = nullptr;
    Session* af = nullptr;
    auto level = options.find("level_dbm");
    if (level != options.end()) {
        rf = giving(Source::kRf);
        if (!rf && !self({"level_dbm"}))
            return {Fault::kRefused, "no instrument gives the RF signal (level_dbm=" + level->second + ")"};
    }
    if (options.count("tone_hz") || options.count("level_v")) {
        af = giving(Source::kAf);
        if (!af && !self({"tone_hz", "level_v", "af_on"}))
            return {Fault::kRefused, "no instrument gives the tone (tone_hz=, level_v=)"};
    }
    Status s;
    // The four prepare() calls come before the first start, so a failed check leaves nothing to
    // switch off. Their results do not go through note(): a refused option must not mark an
    // instrument as failed.
    if (rf && !(s = rf->prepare_source(Source::kRf, options, freq_hz)).ok()) return s;
    if (af && !(s = af->prepare_source(Source::kAf, options, freq_hz)).ok()) return s;
    if (!(s = meter->prepare(m, options, freq_hz, unit)).ok()) return s;
    if (carrier && !(s = carrier->prepare(Measure::kCarrier, options, freq_hz, "")).ok()) return s;
    const std::string& said = meter->unit_note(m);
    // said_ is never emptied, so a note is queued once in the life of the Bench, even after
    // take_notes() has fetched it.
    if (!said.empty() && said_.insert(said).second) notes_.push_back(said);
    // Named now: an instrument that fails in the run is closed, and its profile with it.
    for (size_t i = 0; i < addresses_.size(); ++i)
        for (const Session* x : {rf, af, meter, carrier})
            if (x == sessions_[i].get()) {
                // The break names an instrument once even if it fills several roles, such as a
                // test set that is rf, af and meter together.
                used_.push_back(x->profile()->name);
                break;
            }

    // A signal set up only in part is switched off as well.
    if (rf) {
        on_.push_back({rf, Source::kRf});
        if (!(s = note(rf, rf->start_source(Source::kRf))).ok()) return s;
    }
    if (af) {
        on_.push_back({af, Source::kAf});
        if (!(s = note(af, af->start_source(Source::kAf))).ok()) return s;
    }
    if (!(s = note(meter, meter->start(m))).ok()) return s;
    if (carrier && !(s = note(carrier, carrier->start(Measure::kCarrier))).ok()) return s;
    // The setup changed the instrument's settings (a tone switched on): no
    // reading, not even of the carrier, before it has settled.
    int settle = meter->profile()->spec(m).after_setup_ms();
    // The wait ends at a fixed time, settle milliseconds from now; -1 stands where a descriptor
    // would go.
    if (settle > 0 && waiter_.wait(-1, 0, now_ms() + settle) == Waiter::kCancelled)
        return {Fault::kCancelled, "stopped"};
    return {};
}

Status Bench::read(Measure m, double& value) {
    Session* s = serving(m);
    if (!s) return {Fault::kRefused, std::string("no instrument measures ") + measure_name(m)};
    return note(s, s->read(m, value));
}

Status Bench::stepped(Measure m) {
    Session* s = serving(m);
    // With nobody measuring `m` there is nothing to send after a step, so this is a success,
    // whereas read() refuses.
    if (!s) return {};
    return note(s, s->stepped(m));
}

Status Bench::end() {
    Status first;
    // The last one set up goes off first.
    for (auto it = on_.rbegin(); it != on_.rend(); ++it) {
        // A session closed since begin(), for instance by close_failed(), can take no command and
        // is passed over.
        if (!it->session->is_open()) continue;
        Status s = note(it->session, it->session->stop_source(it->source));
        // Goes on after a failure so that the remaining signals are still switched off; the caller
        // gets the first fault.
        if (!s.ok() && first.ok()) first = s;
    }
    on_.clear();
    return first;
}

void Bench::close_failed() {
    if (failed_ >= 0) sessions_[failed_]->close();
    failed_ = -1;
}

std::vector<std::string> Bench::take_notes() {
    std::vector<std::string> out;
    out.swap(notes_);
    return out;
}

}  // namespace instrument
