/*
 * Compares, trims, prints and reads short texts by plain ASCII rules, independent of the locale.
 * The number reader stops where the number ends and hands back the rest, so that a caller can
 * interpret a unit after it.
 */
#include "Words.h"

#include <charconv>
#include <cmath>

namespace doubles {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// scientific(1250, 2, true) gives "+1.25E+03"; upper() is there for the exponent's 'e'.
std::string scientific(double v, int decimals, bool plus) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
    std::string s(buf, r.ptr);
    for (char& c : s) c = upper(c);
    return plus && s[0] != '-' ? "+" + s : s;
}

std::string fixed(double v, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

bool leading_number(std::string_view s, double& out, std::string_view& rest) {
    // from_chars takes no '+', and would take "inf" and "nan", which are no numbers on the wire.
    size_t sign = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    auto digit = [&](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    // A digit must follow the optional sign, directly or after a point: "5" and "-.5" pass, "."
    // and "+-5" do not.
    if (!digit(sign) && !(sign < s.size() && s[sign] == '.' && digit(sign + 1))) return false;
    // Only a '+' is stepped over; from_chars reads a '-' itself.
    const char* from = s.data() + (s[0] == '+' ? 1 : 0);
    auto r = std::from_chars(from, s.data() + s.size(), out, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    if (r.ec == std::errc::result_out_of_range) out = HUGE_VAL;
    // Counted from the start of s, so a skipped '+' is included: "+10 kHz" gives 10 and leaves "
    // kHz".
    rest = s.substr(static_cast<size_t>(r.ptr - s.data()));
    return true;
}

}  // namespace doubles
