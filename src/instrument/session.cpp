#include "instrument/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "instrument/text_file.h"

namespace instrument {

namespace {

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
    return i < r.size() && r[i] == '0' && (i + 1 == r.size() || !std::isdigit(static_cast<unsigned char>(r[i + 1])));
}

}  // namespace

bool reply_number(const std::string& reply, int field, double& out) {
    size_t from = 0;
    for (int i = 1; i < field; ++i) {
        size_t comma = reply.find(',', from);
        if (comma == std::string::npos) return false;
        from = comma + 1;
    }
    size_t comma = reply.find(',', from);
    std::string f = trim(reply.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    double v;
    // 9.91E37 is SCPI's "not a number".
    if (!parse_number(f, v) || std::fabs(v) >= 9.9e37) return false;
    out = v;
    return true;
}

// `text` is a copy: it may be the words of the transport closed here.
Status Session::fail(Fault f, std::string text) {
    if (f == Fault::kGone) close();
    return Status{f, std::move(text)};
}

Status Session::lost(Io io, const std::string& what) {
    switch (io) {
        case Io::kOk: return {};
        case Io::kCancelled: return fail(Fault::kCancelled, "stopped");
        case Io::kGone: return fail(Fault::kGone, transport_ ? transport_->error() : what);
        case Io::kTimedOut: break;
    }
    std::string text = profile_.name.empty() ? std::string("the instrument") : profile_.name;
    text += " did not answer " + what + " within " + std::to_string(profile_.timeout_ms) + " ms";
    // The late reply must not be taken for the next one.
    return resync_and_ask(Fault::kNoAnswer, std::move(text));
}

Status Session::resync_and_ask(Fault f, std::string text) {
    Io again = resync(*transport_, profile_.timeout_ms);
    if (again == Io::kGone) return fail(Fault::kGone, transport_->error());
    // An instrument that answers *OPC? can say what went wrong; one that
    // does not would only make the technician wait once more.
    if (again == Io::kOk) {
        std::string reply;
        Status s = ask_error(reply);
        if (s.fault == Fault::kGone) return s;
        if (s.ok() && !trim(reply).empty() && !no_error(reply)) text += "; instrument error: " + trim(reply);
    }
    return fail(f, std::move(text));
}

Status Session::ask_error(std::string& reply) {
    // The error query is asked once: when it goes unanswered itself, nobody
    // asks it why.
    reply.clear();
    if (profile_.error.empty() || asking_error_) return {};
    asking_error_ = true;
    Status s = query(profile_.error, reply);
    asking_error_ = false;
    return s;
}

Status Session::command(const std::string& line) {
    if (!transport_) return fail(Fault::kGone, "no instrument connected");
    return lost(transport_->send(line, now_ms() + profile_.timeout_ms), line);
}

Status Session::query(const std::string& line, std::string& reply) {
    if (!transport_) return fail(Fault::kGone, "no instrument connected");
    int64_t deadline = now_ms() + profile_.timeout_ms;
    Io io = transport_->send(line, deadline);
    if (io == Io::kOk) io = transport_->receive(reply, deadline);
    return lost(io, line);
}

Status Session::open(const std::string& address, const std::vector<Profile>& profiles) {
    close();
    Address a;
    std::string error;
    if (!parse_address(address, a, error)) return fail(Fault::kBadAddress, error);
    int timeout = kIdnTimeoutMs;
    if (!profiles.empty()) {
        timeout = 0;
        for (const Profile& p : profiles) timeout = std::max(timeout, p.timeout_ms);
    }
    profile_ = Profile{};
    profile_.timeout_ms = timeout;
    transport_ = connect(a, timeout, waiter_, error);
    if (!transport_) return fail(Fault::kUnreachable, error);
    std::string reply;
    Status s = query("*IDN?", reply);
    if (!s.ok()) {
        close();
        return s;
    }
    idn_ = reply;
    const Profile* p = find_profile(profiles, reply);
    if (!p) {
        close();
        return fail(Fault::kNoProfile, "no instrument profile matches \"" + reply + "\"");
    }
    profile_ = *p;
    for (const std::string& c : profile_.init) {
        s = command(c);
        if (!s.ok()) {
            close();
            return s;
        }
    }
    // Done with the init (a *RST takes its time) before the first run.
    Io io = resync(*transport_, profile_.timeout_ms);
    if (io != Io::kOk) {
        s = lost(io, "*OPC?");
        close();
        return s;
    }
    for (bool& b : begun_) b = false;
    return {};
}

void Session::close() {
    if (transport_) transport_->close();
    transport_.reset();
}

Status Session::begin(Measure m, const Options& options, double freq_hz) {
    const int i = static_cast<int>(m);
    if (!is_open()) return fail(Fault::kGone, "no instrument connected");
    const MeasureSpec& spec = profile_.spec(m);
    if (!spec.present)
        return fail(Fault::kRefused, profile_.name + "'s profile has no [" + measure_name(m) + "] section");
    auto level = options.find("level_dbm");
    if (level != options.end() && profile_.level_max_dbm) {
        double want = std::strtod(level->second.c_str(), nullptr);
        if (want > *profile_.level_max_dbm)
            return fail(Fault::kRefused, "the generator level " + dbm(want) + " is above the instrument's cap of " +
                                             dbm(*profile_.level_max_dbm) + " (level_max_dbm)");
    }
    // Every command is filled in before the first goes out.
    std::vector<std::string> setup;
    std::string out, error;
    for (const std::string& c : spec.setup) {
        if (!expand(c, options, freq_hz, out, error)) return fail(Fault::kRefused, error);
        setup.push_back(out);
    }
    if (!expand(spec.query, options, freq_hz, out, error)) return fail(Fault::kRefused, error);
    queries_[i] = out;
    for (const std::string& c : setup) {
        Status s = command(c);
        if (!s.ok()) return s;
    }
    begun_[i] = true;
    return {};
}

Status Session::read(Measure m, double& value) {
    const int i = static_cast<int>(m);
    if (!is_open()) return fail(Fault::kGone, "no instrument connected");
    const MeasureSpec& spec = profile_.spec(m);
    if (!spec.present)
        return fail(Fault::kRefused, profile_.name + "'s profile has no [" + measure_name(m) + "] section");
    if (!begun_[i]) {
        Status s = begin(m, {}, 0);
        if (!s.ok()) return s;
    }
    if (spec.settle_ms > 0 && waiter_.wait(-1, 0, now_ms() + spec.settle_ms) == Waiter::kCancelled)
        return fail(Fault::kCancelled, "stopped");
    double sum = 0;
    for (int n = 0; n < spec.average; ++n) {
        std::string reply;
        Status s = query(queries_[i], reply);
        if (!s.ok()) return s;
        double v;
        // What else came with a reply that is not a number is no answer to
        // the next query either.
        if (!reply_number(reply, spec.field, v))
            return resync_and_ask(Fault::kNotANumber, profile_.name + " answered \"" + reply + "\" to " + queries_[i]);
        if (!profile_.error.empty()) {
            std::string err;
            s = ask_error(err);
            if (!s.ok()) return s;
            if (!no_error(err)) return fail(Fault::kInstrumentError, profile_.name + " reports " + err);
        }
        sum += v;
    }
    value = sum / spec.average * spec.scale;
    return {};
}

}  // namespace instrument
