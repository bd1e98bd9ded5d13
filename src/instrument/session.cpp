/*
 * Holds the conversation with one instrument over a transport. open chooses the profile, by name
 * or by the identify reply, and brings the link and instrument to a known state. prepare then
 * fills in a measurement's commands without sending anything, start sends its setup, stepped
 * follows a value step and read takes the averaged reading; sources are prepared, started and
 * stopped alike. Transport results become a Status in lost, where a timeout also brings the
 * exchange back in step, and a link that is gone closes the session until the next open.
 */
#include "instrument/session.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "instrument/text_file.h"

namespace instrument {

namespace {

// The identify wait when no profile that can be asked gives one of its own.
constexpr int kIdnTimeoutMs = 2000;

std::string dbm(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g dBm", v);
    return buf;
}

// An error reply of SCPI's own: 0 (or +0) and then no further digit.
bool no_error(const std::string& reply) {
    std::string r = trim(reply);
    size_t i = !r.empty() && r[0] == '+' ? 1 : 0;
    // +0,"No error" passes, while 05 and -113 do not. An empty reply fails too, so resync_and_ask
    // tests for that separately.
    return i < r.size() && r[i] == '0' && (i + 1 == r.size() || !std::isdigit(static_cast<unsigned char>(r[i + 1])));
}

// Every command filled in, or the first that cannot be.
bool expand_all(const std::vector<std::string>& commands, const Options& options, double freq_hz,
                std::vector<std::string>& out, std::string& error) {
    out.clear();
    std::string c;
    for (const std::string& command : commands) {
        if (!expand(command, options, freq_hz, c, error)) return false;
        out.push_back(c);
    }
    return true;
}

bool any_uses(const std::vector<std::string>& commands, const std::string& name) {
    return std::any_of(commands.begin(), commands.end(), [&](const std::string& c) { return uses(c, name); });
}

}  // namespace

Waiter::Woke Session::Steady::wait(int fd, short events, int64_t deadline_ms) {
    Woke w = inner_.wait(fd, events, deadline_ms);
    // An Esc ends the run, not the switching off of its signals.
    while (w == kCancelled && steady) w = poll_waiter().wait(fd, events, deadline_ms);
    return w;
}

// The transport is given steady_, while the settling waits in read use waiter_ itself and so end
// at an Esc.
Session::Session(Waiter& waiter) : waiter_(waiter), steady_(waiter) {}

std::string Session::name() const { return profile_.name.empty() ? std::string("the instrument") : profile_.name; }

// `text` is a copy: it may be the words of the transport closed here.
Status Session::fail(Fault f, std::string text) {
    // With the transport dropped here, later commands and queries answer "no instrument connected"
    // instead of using a dead link.
    if (f == Fault::kGone) close();
    return Status{f, std::move(text)};
}

// Takes any transport result, kOk included, so that command and query can return through it
// directly. Only a timeout leaves the switch, since the link still stands then and can be brought
// back in step.
Status Session::lost(Io io, const std::string& what) {
    switch (io) {
        case Io::kOk: return {};
        case Io::kCancelled: return fail(Fault::kCancelled, "stopped");
        // The transport's words name the address.
        case Io::kGone: return fail(Fault::kGone, transport_ ? transport_->error() : what);
        case Io::kTimedOut: break;
    }
    std::string text = name() + " did not answer " + what + " within " + std::to_string(profile_.timeout_ms) + " ms";
    // The late reply must not be taken for the next one.
    return resync_and_ask(Fault::kNoAnswer, std::move(text));
}

// Needs an open transport. Old input is dropped first, then the recover commands go out, then the
// sync is asked until its reply matches; a reply still on its way from before is thus passed over
// and not taken for an answer.
Io Session::resync() {
    transport_->discard();
    // A hung instrument is brought round first (a device clear, an abort).
    int64_t deadline = now_ms() + profile_.timeout_ms;
    // The recover commands share one deadline; the first that fails ends the resync before the
    // sync is asked.
    for (const std::string& c : profile_.recover) {
        Io io = transport_->send(c, deadline);
        if (io != Io::kOk) return io;
    }
    // With no sync to wait for, a second discard is all that can be done about input that came
    // during the recover commands.
    if (profile_.sync.empty()) {
        transport_->discard();
        return Io::kOk;
    }
    const Pattern& done = profile_.sync_reply;
    return instrument::resync(*transport_, profile_.timeout_ms, profile_.sync,
                              [&](const std::string& line) { return done.matches(line); });
}

// Reports fault `f` even when the resync times out; only a lost link or a stop takes its place.
// The instrument's own error is added to the text where it can be had.
Status Session::resync_and_ask(Fault f, std::string text) {
    Io again = resync();
    if (again == Io::kGone) return fail(Fault::kGone, transport_->error());
    if (again == Io::kCancelled) return fail(Fault::kCancelled, "stopped");
    // An instrument that answers its sync can say what went wrong; one that
    // does not would only make the technician wait once more.
    if (again == Io::kOk) {
        std::string reply;
        Status s = ask_error(reply);
        // Any other failure of the error query is dropped, as the first fault tells more than a
        // second one.
        if (s.fault == Fault::kGone) return s;
        if (s.ok() && !trim(reply).empty() && !no_error(reply)) text += "; instrument error: " + trim(reply);
    }
    return fail(f, std::move(text));
}

Status Session::ask_error(std::string& reply) {
    // The error query is asked once: when it goes unanswered itself, nobody
    // asks it why.
    reply.clear();
    // The flag ends a loop: an unanswered error query goes through lost and resync_and_ask back to
    // here, and the inner call returns at once with an empty reply.
    if (profile_.error.empty() || asking_error_) return {};
    asking_error_ = true;
    Status s = query(profile_.error, reply);
    asking_error_ = false;
    return s;
}

// Run just before a query goes out, so that lines already waiting are not read as its reply.
// unasked_ adds them up from one open to the next.
void Session::drain() {
    int n = transport_->drain();
    if (n <= 0) return;
    unasked_ += n;
    if (trace_) trace_(name() + ": " + std::to_string(n) + (n == 1 ? " line" : " lines") + " came unasked, dropped");
}

// With answers_every the reply has to be read even though nobody wants its text, or it would be
// waiting when the next query is asked. A reply that is not ok needs no resync: it has been taken
// in, so the exchange is still in step.
Status Session::command(const std::string& line) {
    if (!transport_) return fail(Fault::kGone, "no instrument connected");
    if (!profile_.answers_every) return lost(transport_->send(line, now_ms() + profile_.timeout_ms), line);
    std::string reply;
    Status s = query(line, reply);
    if (!s.ok()) return s;
    if (!profile_.ok.matches(reply)) return fail(Fault::kInstrumentError, name() + " answered \"" + reply + "\" to " + line);
    return {};
}

// Stops at the first command that fails; an empty list succeeds.
Status Session::send_all(const std::vector<std::string>& commands) {
    for (const std::string& c : commands) {
        Status s = command(c);
        if (!s.ok()) return s;
    }
    return {};
}

// One deadline covers the send and all the lines: with 2000 ms and three lines, all three must be
// in within 2 s. The lines are joined by LF, which reply_field counts as a separator, so field 3
// of "1,2" and "3" is "3".
Status Session::query(const std::string& line, std::string& reply, int lines) {
    if (!transport_) return fail(Fault::kGone, "no instrument connected");
    // Whatever came unasked is no answer to this.
    drain();
    int64_t deadline = now_ms() + profile_.timeout_ms;
    Io io = transport_->send(line, deadline);
    reply.clear();
    for (int i = 0; io == Io::kOk && i < lines; ++i) {
        std::string one;
        io = transport_->receive(one, deadline);
        if (io == Io::kOk) reply += (i ? "\n" : "") + one;
    }
    return lost(io, line);
}

// Asks each different pair of query and line end once, then looks for a profile with that same
// pair that matches the reply. `found` points into `profiles`, so the caller copies what it needs.
// Fails with kNoProfile when something answered but nothing matched, and with the first timeout
// when nothing answered.
Status Session::identify(const std::vector<Profile>& profiles, const Profile*& found) {
    // Each identify query and line end the profiles use, in their order.
    std::vector<std::pair<std::string, Eol>> asks;
    for (const Profile& p : profiles)
        if (!p.identify.empty() && std::find(asks.begin(), asks.end(), std::make_pair(p.identify, p.eol)) == asks.end())
            asks.emplace_back(p.identify, p.eol);
    // With nothing to ask for, the standard query still lets the error quote what the instrument
    // says.
    if (asks.empty()) asks.emplace_back("*IDN?", Eol::kLf);
    Status first;
    std::string replied;
    bool any_reply = false;
    for (size_t i = 0; i < asks.size(); ++i) {
        const auto& [ask, eol] = asks[i];
        int64_t deadline = now_ms() + profile_.timeout_ms;
        Io io = Io::kOk;
        // A query sent with another line end is still waiting in the
        // instrument for its end: an empty line in this one ends it.
        if (i > 0 && asks[i - 1].second != eol) {
            transport_->set_eol(eol);
            io = transport_->send("", deadline);
        }
        // Needed on the first pass too, and after a change it simply sets the same line end again.
        transport_->set_eol(eol);
        drain();
        std::string reply;
        if (io == Io::kOk) io = transport_->send(ask, deadline);
        if (io == Io::kOk) io = transport_->receive(reply, deadline);
        // Neither of these two makes lost resync; only a timeout would, and that is handled here.
        if (io == Io::kGone || io == Io::kCancelled) return lost(io, ask);
        if (io == Io::kTimedOut) {
            // Not this one: the next query is asked without a sync, which an
            // instrument that does not know this query would not answer either.
            if (first.ok())
                first = {Fault::kNoAnswer,
                         name() + " did not answer " + ask + " within " + std::to_string(profile_.timeout_ms) + " ms"};
            // A late reply to this query must not be matched against the next one's profiles.
            transport_->discard();
            continue;
        }
        // Among profiles sharing the query and line end, the first in the list wins, which keeps
        // the folder order's preference.
        for (const Profile& p : profiles)
            if (p.identify == ask && p.eol == eol && p.matches(reply)) {
                found = &p;
                idn_ = reply;
                return {};
            }
        if (!any_reply) replied = reply;
        any_reply = true;
    }
    if (any_reply) return {Fault::kNoProfile, "no instrument profile matches \"" + replied + "\""};
    return first;
}

// Ends any earlier session first. With STEM@ADDRESS the named profile is used from the start;
// otherwise a default one carries the session until identify finds the real one. A failure after
// connecting closes the transport again, so a session is either fully opened or not open.
Status Session::open(const std::string& address, const std::vector<Profile>& profiles) {
    close();
    address_ = address;
    idn_.clear();
    unasked_ = 0;
    std::string stem, rest, error;
    split_stem(address, stem, rest);
    Address a;
    if (!parse_address(rest, a, error)) return fail(Fault::kBadAddress, error);
    const Profile* named = nullptr;
    if (!stem.empty()) {
        named = find_stem(profiles, stem);
        if (!named) return fail(Fault::kNoProfile, "no instrument profile " + stem + ".ins (named by " + address + ")");
    }
    // A copy, so the session does not depend on the caller's list afterwards.
    profile_ = named ? *named : Profile{};
    if (!named) {
        int timeout = kIdnTimeoutMs;
        if (!profiles.empty()) {
            // The longest timeout among the profiles that can be asked: with 1000 and 5000 ms each
            // query gets 5000, so the slowest instrument has time to answer. Zero left over means
            // that none can be asked.
            timeout = 0;
            for (const Profile& p : profiles)
                if (!p.identify.empty()) timeout = std::max(timeout, p.timeout_ms);
            if (timeout == 0) timeout = kIdnTimeoutMs;
        }
        profile_.timeout_ms = timeout;
    }
    transport_ = instrument::connect(a, profile_.timeout_ms, steady_, error);
    if (!transport_) return fail(Fault::kUnreachable, error);
    transport_->set_eol(profile_.eol);
    auto closed = [&](Status s) {
        close();
        return s;
    };
    // A GPIB adapter is set up before anything reaches the instrument behind it.
    auto connect_link = [&]() -> Status {
        int64_t deadline = now_ms() + profile_.timeout_ms;
        for (const std::string& c : profile_.connect) {
            Io io = transport_->send(c, deadline);
            if (io != Io::kOk) return lost(io, c);
        }
        return {};
    };
    Status s;
    if (named) {
        if (!(s = connect_link()).ok()) return closed(s);
        // The reply is kept in idn_ but not compared with the profile's match: the name given in
        // the address decides.
        if (!profile_.identify.empty()) {
            if (!(s = query(profile_.identify, idn_)).ok()) return closed(s);
        }
    } else {
        const Profile* found = nullptr;
        if (!(s = identify(profiles, found)).ok()) return closed(s);
        // From here the found profile's own timeout and line end hold, and its connect commands
        // are known for the first time.
        profile_ = *found;
        transport_->set_eol(profile_.eol);
        if (!(s = connect_link()).ok()) return closed(s);
    }
    if (!(s = send_all(profile_.init)).ok()) return closed(s);
    // Done with the init (a *RST takes its time) before the first run.
    if (!profile_.sync.empty()) {
        // resync instead of a plain query, as it reads on until the reply matches sync_reply.
        Io io = resync();
        if (io != Io::kOk) return closed(lost(io, profile_.sync));
    }
    // Commands filled in for the earlier profile must not be sent to this one; read sees `ready`
    // false and prepares anew.
    for (Prepared& p : prepared_) p = Prepared{};
    for (PreparedSource& p : sources_) p = PreparedSource{};
    return {};
}

// May be called when nothing is open. profile_ stays, so messages made afterwards can still name
// the instrument.
void Session::close() {
    if (transport_) transport_->close();
    transport_.reset();
}

// Tells prepare whether the level cap concerns this measurement at all.
bool Session::commands_use(Measure m, const std::string& name) const {
    const MeasureSpec& spec = profile_.spec(m);
    return any_uses(spec.setup, name) || any_uses(spec.pre, name) || any_uses(spec.after_step, name) ||
           uses(spec.query, name);
}

// Passes when the target gives no level or the profile sets no cap. The cap itself is allowed:
// with a cap of 10, a level of 10 goes through and 10.5 is refused.
Status Session::check_level(const Options& options) const {
    auto level = options.find("level_dbm");
    if (level == options.end() || !profile_.level_max_dbm) return {};
    double want = std::strtod(level->second.c_str(), nullptr);
    if (want <= *profile_.level_max_dbm) return {};
    return {Fault::kRefused, "the generator level " + dbm(want) + " is above " + profile_.name + "'s cap of " +
                                 dbm(*profile_.level_max_dbm) + " (level_max_dbm)"};
}

// Sends nothing. The commands are collected in a local Prepared that replaces the stored one only
// at the end, so a refusal leaves the earlier preparation as it was. An empty `unit` skips the
// unit checks.
Status Session::prepare(Measure m, const Options& options, double freq_hz, const std::string& unit) {
    const int i = static_cast<int>(m);
    if (!is_open()) return fail(Fault::kGone, "no instrument connected");
    const MeasureSpec& spec = profile_.spec(m);
    if (!spec.present)
        return fail(Fault::kRefused, profile_.name + "'s profile has no [" + measure_name(m) + "] section");
    Prepared p;
    // A state is compared with the threshold in the section's own unit.
    if (!unit.empty() && !is_state(m)) {
        const std::string what = profile_.name + " reads " + measure_name(m);
        if (spec.unit == Unit::kNone) {
            // Only a note: `convert` stays false and read hands the number on unchanged.
            p.note = profile_.name + "'s profile gives no unit for " + measure_name(m) + ": read as " + unit;
        } else if (unit == "-") {
            return fail(Fault::kRefused, "the target gives no unit, and " + what + " in " + unit_name(spec.unit));
        } else if (!unit_of(unit, p.to) || !convertible(spec.unit, p.to)) {
            // The units first, so that the message line shows them whatever
            // the profile's name.
            return fail(Fault::kRefused, measure_name(m) + std::string(" in ") + unit_name(spec.unit) +
                                             " cannot give the target's " + unit + " (" + profile_.name + ")");
        } else {
            // read converts each reading from the section's unit to p.to.
            p.convert = true;
        }
    }
    if (commands_use(m, "level_dbm")) {
        Status s = check_level(options);
        if (!s.ok()) return s;
    }
    // Every command is filled in before the first goes out.
    std::string error;
    std::vector<std::string> query;
    if (!expand_all(spec.setup, options, freq_hz, p.setup, error) ||
        !expand_all(spec.pre, options, freq_hz, p.pre, error) ||
        !expand_all(spec.after_step, options, freq_hz, p.after_step, error) ||
        !expand_all({spec.query}, options, freq_hz, query, error))
        return fail(Fault::kRefused, error);
    p.query = query.front();
    p.ready = true;
    prepared_[i] = std::move(p);
    return {};
}

// Relies on an earlier prepare; straight after open the setup list is empty and nothing is sent.
Status Session::start(Measure m) {
    if (!is_open()) return fail(Fault::kGone, "no instrument connected");
    return send_all(prepared_[static_cast<int>(m)].setup);
}

Status Session::begin(Measure m, const Options& options, double freq_hz, const std::string& unit) {
    Status s = prepare(m, options, freq_hz, unit);
    return s.ok() ? start(m) : s;
}

// The off commands are filled in now as well, so that a missing option is refused before the
// signal is on and not when it has to be switched off.
Status Session::prepare_source(Source s, const Options& options, double freq_hz) {
    if (!is_open()) return fail(Fault::kGone, "no instrument connected");
    const SourceSpec& spec = profile_.source(s);
    if (!spec.present) return fail(Fault::kRefused, profile_.name + "'s profile has no [" + source_name(s) + "]");
    if (s == Source::kRf) {
        Status st = check_level(options);
        if (!st.ok()) return st;
    }
    PreparedSource p;
    std::string error;
    if (!expand_all(spec.setup, options, freq_hz, p.setup, error) ||
        !expand_all(spec.off, options, freq_hz, p.off, error))
        return fail(Fault::kRefused, error);
    p.ready = true;
    sources_[static_cast<int>(s)] = std::move(p);
    return {};
}

// Waits until the instrument has finished, as its sync reply tells. Replies that do not match are
// read past: with ^\+?1$ a "0" is skipped and "1" or "+1" ends the wait. The further lines get a
// deadline of their own, counted from the first reply.
Status Session::done() {
    if (profile_.sync.empty()) return {};
    std::string reply;
    Status s = query(profile_.sync, reply);
    if (!s.ok()) return s;
    int64_t deadline = now_ms() + profile_.timeout_ms;
    while (!profile_.sync_reply.matches(reply)) {
        Io io = transport_->receive(reply, deadline);
        if (io != Io::kOk) return lost(io, profile_.sync);
    }
    return {};
}

Status Session::start_source(Source s) {
    if (!is_open()) return fail(Fault::kGone, "no instrument connected");
    Status st = send_all(sources_[static_cast<int>(s)].setup);
    return st.ok() ? done() : st;
}

Status Session::stop_source(Source s) {
    if (!is_open()) return fail(Fault::kGone, "no instrument connected");
    // An Esc that ended the run may still be pending, and must not keep the off commands from
    // going out. There is no return before the flag is cleared, so later transport waits can be
    // stopped again.
    steady_.steady = true;
    Status st = send_all(sources_[static_cast<int>(s)].off);
    if (st.ok()) st = done();
    steady_.steady = false;
    return st;
}

// Does not wait; the settling time is spent at the start of read.
Status Session::stepped(Measure m) {
    if (!is_open()) return fail(Fault::kGone, "no instrument connected");
    return send_all(prepared_[static_cast<int>(m)].after_step);
}

// Gives the mean of `average` readings in the target's unit, or 0 or 1 for a state. Each reading
// sends the pre commands, asks the query and, where the profile has one, the error query.
Status Session::read(Measure m, double& value) {
    const int i = static_cast<int>(m);
    if (!is_open()) return fail(Fault::kGone, "no instrument connected");
    const MeasureSpec& spec = profile_.spec(m);
    if (!spec.present)
        return fail(Fault::kRefused, profile_.name + "'s profile has no [" + measure_name(m) + "] section");
    if (!prepared_[i].ready) {
        // Without a preparation the section is begun with no options and frequency 0, so a command
        // that needs an option of the target is refused here.
        Status s = begin(m, {}, 0);
        if (!s.ok()) return s;
    }
    const Prepared& p = prepared_[i];
    auto settle = [&] {
        // No descriptor is given, so only the time or a stop ends this wait.
        return spec.settle_ms <= 0 || waiter_.wait(-1, 0, now_ms() + spec.settle_ms) != Waiter::kCancelled;
    };
    if (!settle()) return fail(Fault::kCancelled, "stopped");
    double sum = 0;
    for (int n = 0; n < spec.average; ++n) {
        // The count starts anew for each averaged reading: with retry 2, each may be asked three
        // times.
        for (int attempt = 0;; ++attempt) {
            // Sent again on every attempt, since a trigger serves one query.
            Status s = send_all(p.pre);
            if (!s.ok()) return s;
            std::string reply;
            s = query(p.query, reply, spec.lines);
            if (!s.ok()) return s;
            ReplyReading r = read_reply(spec, reply);
            // What else came with a reply that is no number is no answer to
            // the next query either.
            if (r.kind == ReplyReading::kNoNumber)
                return resync_and_ask(Fault::kNotANumber, profile_.name + " answered \"" + reply + "\" to " + p.query);
            // Asked for an invalid reading too, so an error the instrument reports ends the read
            // before any retry.
            if (!profile_.error.empty()) {
                std::string err;
                s = ask_error(err);
                if (!s.ok()) return s;
                if (!no_error(err)) return fail(Fault::kInstrumentError, profile_.name + " reports " + err);
            }
            double v = r.value;
            // A power of 0 W has no dBm.
            if (r.kind == ReplyReading::kNumber && p.convert && !convert(v, spec.unit, p.to, v))
                r.kind = ReplyReading::kInvalid;
            if (r.kind == ReplyReading::kNumber) {
                // Summed after conversion: 1 W and 100 W read as dBm are 30 and 50, and their mean
                // is 40.
                sum += v;
                break;
            }
            // No carrier, no signal: the carrier is off, the squelch closed.
            if (is_state(m)) {
                // One invalid reading settles a state as off, without a retry and whatever the
                // earlier readings of the average were.
                value = 0;
                return {};
            }
            if (attempt >= spec.retry)
                return fail(Fault::kNoReading, "no valid reading from " + profile_.name + ": " + reply);
            if (!settle()) return fail(Fault::kCancelled, "stopped");
        }
    }
    value = sum / spec.average;
    // The threshold is applied to the mean: readings of 1, 1, 0 and 0 give 0.5, which at a
    // threshold of 0.5 counts as on.
    if (is_state(m)) value = value >= spec.threshold ? 1 : 0;
    return {};
}

}  // namespace instrument
