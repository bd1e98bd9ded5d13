/*
 * Turns a client's bytes into SCPI commands, runs them on one simulated instrument and queues the
 * replies with the time they are due. feed() gathers a line, line() splits it at ';', and
 * command() finds each header in a table and passes it to run(). Settings are kept in the monitor
 * and sent on to the bench port, while measurements are fetched from the port when asked for.
 * Sessions on the same monitor share its settings and its error queue, so one client can read an
 * error that another caused; the line being gathered and the replies belong to the session.
 */
#include "ScpiMonitor.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace sim {

namespace {

enum Id {
    kIdn,
    kRst,
    kCls,
    kOpc,
    kErr,
    kAnalyserFreq,
    kTxPower,
    kTxDeviation,
    kTxCarrier,
    kAfFreq,
    kAfLevel,
    kAfState,
    kRfFreq,
    kRfLevel,
    kRfState,
    kRxSinad,
    kRxSquelch,
    kRxAfLevel,
};

constexpr double kRfLevelMinDbm = -140;  // the generator's floor

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_upper(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A mnemonic of the tree ("MEASure") is met by its short form (the capitals,
// "MEAS") or its long one ("MEASURE"), in any case, and by nothing between.
bool mnemonic_matches(std::string_view pattern, std::string_view given) {
    // For "MEASure" the count stops at 4: "meas" and "measure" match, "measu" does not. In "SINAD"
    // it runs to the end and both forms are the same.
    size_t capitals = 0;
    while (capitals < pattern.size() && !(pattern[capitals] >= 'a' && pattern[capitals] <= 'z')) ++capitals;
    return same_upper(given, pattern.substr(0, capitals)) || same_upper(given, pattern);
}

// Keeps empty parts: "A::B" gives three, and the empty one matches no mnemonic, so such a header
// is undefined. The parts are views into `s`.
std::vector<std::string_view> split(std::string_view s, char by) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (;;) {
        size_t at = s.find(by, from);
        out.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

// A number as the wire carries it, with `digits` significant digits, in any locale.
std::string format(int digits, double v) {
    // Trailing zeros are dropped and large values take an exponent: with 6 digits 12500000 becomes
    // 1.25e+07, with 10 it stays 12500000. to_chars() adds no terminating null, hence r.ptr.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    return std::string(buf, r.ptr);
}

}  // namespace

struct ScpiMonitor::Node {
    const char* header;
    int id;
    bool set;    // takes the form without '?'
    bool query;  // takes the form with '?'
    Unit unit;   // of the setting's parameter
};

const char* scpi_error_text(int code) {
    switch (code) {
        case -104: return "Data type error";
        case -108: return "Parameter not allowed";
        case -109: return "Missing parameter";
        case -113: return "Undefined header";
        case -131: return "Invalid suffix";
        case -221: return "Settings conflict";
        case -222: return "Data out of range";
        case -223: return "Too much data";
        case -224: return "Illegal parameter value";
        case -230: return "Data corrupt or stale";
        case -350: return "Queue overflow";
        default: return "Error";
    }
}

// Lists the paths a header may stand for, in the order to try them. After MEAS:TX:POW? the path is
// MEAS, TX, so CARR? is tried as MEAS:TX:CARR and then as CARR from the root; a leading ':' leaves
// only the root.
std::vector<std::vector<std::string_view>> scpi_header_paths(const std::vector<std::string>& path,
                                                             std::string_view header) {
    bool absolute = !header.empty() && header.front() == ':';
    if (absolute) header.remove_prefix(1);
    std::vector<std::string_view> given = split(header, ':');
    std::vector<std::vector<std::string_view>> tries;
    if (!absolute && !path.empty()) {
        std::vector<std::string_view> full(path.begin(), path.end());
        full.insert(full.end(), given.begin(), given.end());
        tries.push_back(full);
    }
    tries.push_back(given);
    return tries;
}

// 0 means the suffix does not fit the dimension, which number() reports as -131. Case is ignored,
// so "mHz" is 1e6 with 'f', while "mV" is 1e-3 with 'v'.
double scpi_suffix_scale(char dimension, std::string_view suffix) {
    static const struct {
        char dimension;
        const char* name;
        double scale;
    } kSuffixes[] = {
        {'f', "HZ", 1},  {'f', "KHZ", 1e3},   {'f', "MHZ", 1e6},   {'f', "GHZ", 1e9}, {'v', "V", 1},
        {'v', "MV", 1e-3}, {'v', "UV", 1e-6}, {'l', "DBM", 1},     {'r', "DB", 1},
    };
    if (suffix.empty()) return 1;
    for (const auto& x : kSuffixes)
        if (x.dimension == dimension && same_upper(suffix, x.name)) return x.scale;
    return 0;
}

bool parse_monitor_fault(const std::string& spec, MonitorFaults& faults) {
    // Writes `out` only when the name fits and the whole rest is a number from 0 to max, so a
    // refused option changes no fault. "slow=" fails on the empty rest.
    auto value = [&](const char* name, long max, int& out) {
        std::string prefix = std::string(name) + "=";
        if (spec.compare(0, prefix.size(), prefix) != 0) return false;
        const char* s = spec.c_str() + prefix.size();
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(s, &end, 10);
        if (!*s || *end || errno || v < 0 || v > max) return false;
        out = static_cast<int>(v);
        return true;
    };
    if (spec == "silent") return faults.silent = true;
    if (spec == "garbage") return faults.garbage = true;
    return value("slow", 600000, faults.slow_ms) || value("drop-after", 1000000, faults.drop_after);
}

bool parse_monitor_dialect(const std::string& name, MonitorDialect& out) {
    if (name == "si") return out = MonitorDialect::kSi, true;
    if (name == "dbm") return out = MonitorDialect::kDbm, true;
    return false;
}

ScpiMonitor::ScpiMonitor(BenchPort& port, std::string serial, double level_max_dbm, MonitorFaults faults,
                         MonitorDialect dialect)
    : port_(port), serial_(std::move(serial)), level_max_dbm_(level_max_dbm), faults_(faults), dialect_(dialect) {
    reset();
}

// The error queue is left alone: *CLS empties it, *RST does not.
void ScpiMonitor::reset() {
    analyser_hz_ = rf_hz_ = 100e6;
    af_hz_ = 1000;
    af_v_ = 0.05;
    af_on_ = rf_on_ = false;
    // With a highest level of -120 the start level is -120, not -100, so a reset does not break
    // the limit that run() enforces.
    rf_dbm_ = std::min(-100.0, level_max_dbm_);
    port_.set_analyser_hz(analyser_hz_);
    port_.set_af_hz(af_hz_);
    port_.set_af_level_v(af_v_);
    port_.set_af_on(af_on_);
    port_.set_rf_hz(rf_hz_);
    port_.set_rf_level_dbm(rf_dbm_);
    port_.set_rf_on(rf_on_);
}

// In a full queue the newest entry becomes -350 and the new code is lost; the older ones keep
// their places.
void ScpiMonitor::error(int code) {
    if (errors_.size() >= kMaxErrors) {
        errors_.back() = -350;
        return;
    }
    errors_.push_back(code);
}

std::string ScpiMonitor::next_error() {
    if (errors_.empty()) return "0,\"No error\"";
    int code = errors_.front();
    errors_.pop_front();
    return std::to_string(code) + ",\"" + scpi_error_text(code) + "\"";
}

// True only when `reply` holds an answer. False covers a setting that was carried out as well as a
// failure, and only the error queue tells them apart.
bool ScpiMonitor::command(std::string_view text, Path& path, int64_t now, std::string& reply) {
    static const Node kTree[] = {
        {"*IDN", kIdn, false, true, Unit::kNone},
        {"*RST", kRst, true, false, Unit::kNone},
        {"*CLS", kCls, true, false, Unit::kNone},
        {"*OPC", kOpc, true, true, Unit::kNone},
        {"SYSTem:ERRor", kErr, false, true, Unit::kNone},
        {"SYSTem:ERRor:NEXT", kErr, false, true, Unit::kNone},
        {"RFANalyzer:FREQuency", kAnalyserFreq, true, true, Unit::kHz},
        {"MEASure:TX:POWer", kTxPower, false, true, Unit::kNone},
        {"MEASure:TX:FM:DEViation", kTxDeviation, false, true, Unit::kNone},
        {"MEASure:TX:CARRier", kTxCarrier, false, true, Unit::kNone},
        {"SOURce:AF:FREQuency", kAfFreq, true, true, Unit::kHz},
        {"SOURce:AF:LEVel", kAfLevel, true, true, Unit::kVolt},
        {"SOURce:AF:STATe", kAfState, true, true, Unit::kBool},
        {"SOURce:RF:FREQuency", kRfFreq, true, true, Unit::kHz},
        {"SOURce:RF:LEVel", kRfLevel, true, true, Unit::kDbm},
        {"SOURce:RF:STATe", kRfState, true, true, Unit::kBool},
        {"MEASure:RX:SINAD", kRxSinad, false, true, Unit::kNone},
        {"MEASure:RX:SQUelch", kRxSquelch, false, true, Unit::kNone},
        {"MEASure:RX:AF:LEVel", kRxAfLevel, false, true, Unit::kNone},
    };

    text = trim(text);
    size_t gap = 0;
    while (gap < text.size() && !blank(text[gap])) ++gap;
    std::string_view header = text.substr(0, gap);
    std::string_view params = trim(text.substr(gap));
    bool query = !header.empty() && header.back() == '?';
    if (query) header.remove_suffix(1);

    const Node* found = nullptr;
    std::vector<std::string_view> given;
    if (!header.empty() && header.front() == '*') {
        for (const Node& n : kTree)
            if (n.header[0] == '*' && same_upper(header, n.header)) found = &n;
    } else {
        for (const auto& t : scpi_header_paths(path, header)) {
            for (const Node& n : kTree) {
                if (n.header[0] == '*') continue;
                auto pattern = split(n.header, ':');
                if (pattern.size() != t.size()) continue;
                size_t i = 0;
                while (i < t.size() && mnemonic_matches(pattern[i], t[i])) ++i;
                if (i == t.size()) {
                    found = &n;
                    given = t;
                    break;
                }
            }
            if (found) break;
        }
    }
    // A known header in a form it lacks gets the same -113 as an unknown one. `path` is still
    // untouched, so the next part of the line continues from where the last accepted header left
    // it.
    if (!found || (query ? !found->query : !found->set)) {
        error(-113);
        return false;
    }
    // The last mnemonic is dropped and common commands leave the path alone:
    // "MEAS:TX:POW?;*OPC?;CARR?" still reaches MEAS:TX:CARR. This is done before run(), so a
    // refused parameter moves the path too.
    if (found->header[0] != '*') path.assign(given.begin(), given.end() - 1);
    return run(*found, query, params, now, reply);
}

// Each failure queues exactly one error, so run() just returns on false. As an example, "12.5 kHz"
// splits into "12.5" and "kHz" and gives 12500.
bool ScpiMonitor::number(std::string_view p, Unit unit, double& out) {
    if (p.empty()) {
        error(-109);
        return false;
    }
    if (unit == Unit::kBool) {
        bool on = same_upper(p, "ON") || p == "1";
        if (!on && !same_upper(p, "OFF") && p != "0") {
            error(-104);
            return false;
        }
        out = on;
        return true;
    }
    // A decimal number: [+-] digits [. digits] [E [+-] digits]; then a suffix.
    size_t i = 0, digits = 0;
    auto run_of_digits = [&] {
        size_t from = i;
        while (i < p.size() && p[i] >= '0' && p[i] <= '9') ++i;
        return i - from;
    };
    if (i < p.size() && (p[i] == '+' || p[i] == '-')) ++i;
    digits += run_of_digits();
    if (i < p.size() && p[i] == '.') {
        ++i;
        digits += run_of_digits();
    }
    if (digits && i < p.size() && (p[i] == 'e' || p[i] == 'E')) {
        // Steps back when no digits follow: "1E" leaves i at 1 and "E" as the suffix, which ends
        // in -131.
        size_t mark = i++;
        if (i < p.size() && (p[i] == '+' || p[i] == '-')) ++i;
        if (!run_of_digits()) i = mark;  // not an exponent: the start of a suffix ("1E" is no number)
    }
    if (!digits) {
        error(-104);
        return false;
    }
    std::string num(p.substr(0, i));
    std::string_view suffix = trim(p.substr(i));
    for (char c : suffix)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            error(-104);  // a second parameter or stray characters
            return false;
        }
    double scale = scpi_suffix_scale(unit == Unit::kHz ? 'f' : unit == Unit::kVolt ? 'v' : 'l', suffix);
    if (scale == 0) {
        error(-131);
        return false;
    }
    // Whatever the locale: the wire's decimal point is '.'.
    double v = 0;
    std::from_chars(num.data() + (num[0] == '+'), num.data() + num.size(), v);
    out = v * scale;
    // The scaling itself can overflow: 1E308 GHZ has a finite number but an infinite product.
    if (!std::isfinite(out)) {
        error(-222);
        return false;
    }
    return true;
}

// A stale value is still sent; the -230 in the queue is the only sign of it. The garbage strings
// take turns across all sessions, as the counter is the monitor's.
std::string ScpiMonitor::reading(Reading r) {
    if (r.stale) error(-230);
    if (faults_.garbage) {
        static const char* const kGarbage[] = {"#####", "--.--", "OVER", "4..2"};
        return kGarbage[garbage_turn_++ % (sizeof kGarbage / sizeof *kGarbage)];
    }
    return format(6, r.value);
}

std::string ScpiMonitor::power_reading(int64_t now) {
    Reading w = port_.tx_power_w(now);
    if (dialect_ == MonitorDialect::kSi) return reading(w);
    // dBm has no figure for 0 W: without a carrier there is no reading.
    Reading carrier = port_.tx_carrier(now);
    // One call for both readings queues at most one -230. Its text is used only under the garbage
    // fault, where it goes out without the "0," in front.
    std::string r = reading({w.value, w.stale || carrier.stale});
    if (faults_.garbage) return r;
    // Must come before log10(), which has no finite result for 0. With a carrier, 40 W gives
    // 10*log10(40000) = 46.02.
    if (carrier.value == 0 || w.value <= 0) return "NAV";
    char buf[40];
    auto end = std::to_chars(buf, buf + sizeof buf, 10 * std::log10(w.value * 1000), std::chars_format::fixed, 2);
    return "0," + std::string(buf, end.ptr);
}

bool ScpiMonitor::run(const Node& node, bool query, std::string_view params, int64_t now, std::string& reply) {
    const int id = node.id;
    // A query takes no parameter whatever its row says: "SOUR:AF:FREQ? 5" gets -108.
    const Unit unit = query ? Unit::kNone : node.unit;
    if (unit == Unit::kNone && !params.empty()) {
        error(-108);
        return false;
    }
    if (query) {
        switch (id) {
            case kIdn: reply = "TALVO Bench,QM4400-SIM," + serial_ + ",1.30"; break;
            case kOpc: reply = "1"; break;
            case kErr: reply = next_error(); break;
            // Settings are read back with 10 digits, readings with 6, so 145512345 Hz comes back
            // whole rather than as 1.45512e+08.
            case kAnalyserFreq: reply = format(10, analyser_hz_); break;
            case kTxPower: reply = power_reading(now); break;
            case kTxDeviation: reply = reading(port_.tx_deviation_hz(now)); break;
            case kTxCarrier: reply = reading(port_.tx_carrier(now)); break;
            case kAfFreq: reply = format(10, af_hz_); break;
            case kAfLevel: reply = format(10, af_v_); break;
            case kAfState: reply = af_on_ ? "1" : "0"; break;
            case kRfFreq: reply = format(10, rf_hz_); break;
            case kRfLevel: reply = format(10, rf_dbm_); break;
            case kRfState: reply = rf_on_ ? "1" : "0"; break;
            case kRxSinad: reply = reading(port_.rx_sinad_db(now)); break;
            case kRxSquelch: reply = reading(port_.rx_squelch_open(now)); break;
            case kRxAfLevel: reply = reading(port_.rx_af_level_v(now)); break;
        }
        return true;
    }
    double v = 0;
    if (unit != Unit::kNone && !number(params, unit, v)) return false;
    bool in_range = true;
    // Two passes: this one judges the value and the next stores it, so a refused value does not
    // reach the port. *RST and *CLS carry no value and act here.
    switch (id) {
        case kRst: reset(); break;
        case kCls: errors_.clear(); break;
        case kOpc: break;  // every operation is complete at once
        case kAnalyserFreq:
        case kAfFreq:
        case kRfFreq: in_range = v > 0; break;
        case kAfLevel: in_range = v >= 0; break;
        case kRfLevel: in_range = v >= kRfLevelMinDbm && v <= level_max_dbm_; break;
        default: break;
    }
    if (!in_range) {
        error(-222);  // and the setting stays as it was
        return false;
    }
    switch (id) {
        case kAnalyserFreq: port_.set_analyser_hz(analyser_hz_ = v); break;
        case kAfFreq: port_.set_af_hz(af_hz_ = v); break;
        case kAfLevel: port_.set_af_level_v(af_v_ = v); break;
        case kAfState: port_.set_af_on(af_on_ = v != 0); break;
        case kRfFreq: port_.set_rf_hz(rf_hz_ = v); break;
        case kRfLevel: port_.set_rf_level_dbm(rf_dbm_ = v); break;
        case kRfState: port_.set_rf_on(rf_on_ = v != 0); break;
        default: break;
    }
    return false;
}

// A negative drop_after means no limit. 0 is used up before the first command.
bool ScpiSession::used_up() const {
    int n = monitor_.faults().drop_after;
    return n >= 0 && commands_ >= n;
}

// A line may arrive in any number of pieces; line_ carries the unfinished part to the next call.
// Once the commands are used up, the remaining bytes are thrown away.
void ScpiSession::feed(const char* data, size_t n, int64_t now) {
    if (monitor_.faults().silent) return;  // it hears nothing and says nothing
    for (size_t i = 0; i < n && !used_up(); ++i) {
        char c = data[i];
        if (c == '\n') {
            if (overlong_)
                monitor_.error(-223);
            else
                line(now);
            line_.clear();
            overlong_ = false;
        } else if (c == '\r' || c == '\0') {
            // padding some clients send: not part of the line
        } else if (overlong_) {
        } else if (line_.size() >= kMaxLine) {
            // From here to the next newline bytes are skipped, so line_ never grows past kMaxLine.
            overlong_ = true;
            line_.clear();
        } else {
            line_ += c;
        }
    }
}

// `path` starts empty with each line, so a header depends only on earlier parts of its own line.
// Empty parts do not count as commands, failed ones do.
void ScpiSession::line(int64_t now) {
    ScpiMonitor::Path path;
    std::string reply, one;
    for (std::string_view part : split(line_, ';')) {
        if (trim(part).empty()) continue;
        // With one command left, "A;B" stops here before B, and the reply to A still goes out.
        if (used_up()) break;
        ++commands_;
        if (!monitor_.command(part, path, now, one)) continue;
        // Several queries of a line answer in one message, joined by ';'.
        if (!reply.empty()) reply += ';';
        reply += one;
    }
    if (reply.empty()) return;
    reply += '\n';
    pending_bytes_ += reply.size();
    // With slow=500, a line ended at 2000 is due at 2500. The delay is the same for all, so
    // replies stand in the order they fall due and take_due() need look only at the front.
    replies_.push_back({now + monitor_.faults().slow_ms, std::move(reply)});
}

// What it returns has left the session, and pending_bytes_ falls by the same size line() added.
std::string ScpiSession::take_due(int64_t now) {
    std::string out;
    while (!replies_.empty() && replies_.front().at <= now) {
        out += replies_.front().bytes;
        pending_bytes_ -= replies_.front().bytes.size();
        replies_.pop_front();
    }
    return out;
}

int64_t ScpiSession::next_due() const { return replies_.empty() ? -1 : replies_.front().at; }

}  // namespace sim
