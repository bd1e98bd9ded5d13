/*
 * Serves a line protocol of GET, SET and DO on a menu and an item, where each reply opens with a
 * status digit and a colon, 0 for success. command() appends the reply from answer() to out_, and
 * talk() takes out all that has gathered. Accepted SETs and the RF Power toggle end in
 * feed_generator(), and busy_until_ links set() to get() by holding back measurements for a while
 * after a change.
 */
#include "R8000.h"

#include <cmath>

#include "Words.h"

namespace doubles {

namespace {

const char kUnknown[] = "2:Unknown command";
const char kBadValue[] = "3:Bad value";

// "450000000 Hz", "450 MHz", "450000000": a frequency in Hz.
bool frequency(std::string_view text, double& hz) {
    std::string_view rest;
    if (!leading_number(text, hz, rest)) return false;
    rest = trimmed(rest);
    // An unknown unit gives scale 0, so the last test refuses it along with zero and negative
    // values; "450 MHz" gives 4.5e8. hz is overwritten even then, so callers pass a scratch
    // variable.
    double scale = rest.empty() || iequal(rest, "Hz") ? 1 : iequal(rest, "kHz") ? 1e3 : iequal(rest, "MHz") ? 1e6 : 0;
    hz *= scale;
    return hz > 0;
}

bool level(std::string_view text, double& dbm) {
    std::string_view rest;
    return leading_number(text, dbm, rest) && (trimmed(rest).empty() || iequal(trimmed(rest), "dBm"));
}

}  // namespace

R8000::R8000(Radio& radio, int busy_ms) : radio_(radio), busy_ms_(busy_ms) {}

void R8000::command(std::string_view line, int64_t now) {
    // A blank line gets no reply, not even an error.
    if (trimmed(line).empty()) return;
    out_ += answer(trimmed(line), now) + "\r\n";
}

std::string R8000::talk(int64_t) {
    std::string out;
    out.swap(out_);
    return out;
}

// Monitor mode silences the generator but leaves rf_power_ set, so a change to Generate or Duplex
// brings it back.
void R8000::feed_generator() { radio_.rf_generator(generate_hz_, generate_dbm_, rf_power_ && mode_ != "Monitor"); }

std::string R8000::answer(std::string_view line, int64_t now) {
    if (iequal(line, "*IDN?")) return "0:Astronics,R8100,R8100-001234,2.1.0";
    size_t gap = line.find(' ');
    if (gap == std::string_view::npos) return kUnknown;
    std::string_view verb = line.substr(0, gap), rest = trimmed(line.substr(gap + 1));
    // Item names contain spaces, so the verb ends at the first space and the menu at the first
    // colon: "SET RF:Generate Level=-50 dBm" gives RF, Generate Level and -50 dBm.
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return kUnknown;
    std::string_view menu = trimmed(rest.substr(0, colon)), item = trimmed(rest.substr(colon + 1));
    if (iequal(verb, "GET")) return get(menu, item, now);
    if (iequal(verb, "SET")) {
        size_t eq = item.find('=');
        if (eq == std::string_view::npos) return kBadValue;
        return set(menu, trimmed(item.substr(0, eq)), trimmed(item.substr(eq + 1)), now);
    }
    if (iequal(verb, "DO") && iequal(menu, "RF") && iequal(item, "RF Power")) {
        // This is a toggle: sent twice it ends where it began, so a client needs GET RF:RF Power
        // to know the state.
        rf_power_ = !rf_power_;
        feed_generator();
        return "0:OK";
    }
    return kUnknown;
}

std::string R8000::get(std::string_view menu, std::string_view item, int64_t now) {
    auto is = [&](const char* m, const char* i) { return iequal(menu, m) && iequal(item, i); };
    if (is("SYSTEM", "Mode Request")) return "0:" + mode_;
    if (is("RF", "Monitor Frequency")) return "0:" + fixed(monitor_hz_, 0) + " Hz";
    if (is("RF", "Generate Frequency")) return "0:" + fixed(generate_hz_, 0) + " Hz";
    if (is("RF", "Generate Level")) return "0:" + fixed(generate_dbm_, 1) + " dBm";
    if (is("RF", "RF Power")) return rf_power_ ? "0:On" : "0:Off";
    bool power = is("METER", "Measured Power"), deviation = is("MONITOR", "Deviation+"),
         error = is("MONITOR", "Frequency Error");
    if (!power && !deviation && !error) return kUnknown;
    // An unknown item is refused even while busy, and the settings above are still answered. With
    // busy_ms_ at 5000, a change at 1000 gives Busy up to 5999 and a measurement from 6000.
    if (now < busy_until_) return "1:Busy";
    if (mode_ == "Generate" || !radio_.carrier()) return "0:---";
    // 5 W gives 36.99 dBm and a deviation of 3000 Hz gives 3 kHz; the frequency error stays in Hz.
    // Zero power makes log10() minus infinity, which the next test turns into dashes.
    double v = power ? 10 * std::log10(radio_.power_w() * 1000)
                     : deviation ? radio_.deviation_hz() / 1000 : radio_.freq_error_hz();
    if (!std::isfinite(v)) return "0:---";
    return "0:" + fixed(v, power ? 2 : deviation ? 3 : 1);
}

std::string R8000::set(std::string_view menu, std::string_view item, std::string_view value, int64_t now) {
    auto is = [&](const char* m, const char* i) { return iequal(menu, m) && iequal(item, i); };
    double v = 0;
    if (is("SYSTEM", "Mode Request")) {
        bool known = false;
        // mode_ takes the list's spelling, not the client's, because get() and feed_generator()
        // compare it case-sensitively: "duplex" is stored as "Duplex".
        for (const char* m : {"Monitor", "Generate", "Duplex"})
            if (iequal(value, m)) mode_ = m, known = true;
        if (!known) return kBadValue;
        busy_until_ = now + busy_ms_;
    } else if (is("RF", "Monitor Frequency")) {
        if (!frequency(value, v)) return kBadValue;
        monitor_hz_ = v;
        busy_until_ = now + busy_ms_;
    } else if (is("RF", "Generate Frequency")) {
        // Generator settings start no busy time, unlike the mode and the monitor frequency.
        if (!frequency(value, v)) return kBadValue;
        generate_hz_ = v;
    } else if (is("RF", "Generate Level")) {
        if (!level(value, v) || v < -130 || v > -10) return kBadValue;
        generate_dbm_ = v;
    } else {
        return kUnknown;
    }
    feed_generator();
    return "0:OK";
}

}  // namespace doubles
