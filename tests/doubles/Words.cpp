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

bool leading_number(std::string_view p, double& out, std::string_view& rest) {
    size_t i = 0, digits = 0;
    auto run_of_digits = [&] {
        size_t from = i;
        while (i < p.size() && p[i] >= '0' && p[i] <= '9') ++i;
        return i - from;
    };
    if (i < p.size() && (p[i] == '+' || p[i] == '-')) ++i;
    digits += run_of_digits();
    if (i < p.size() && p[i] == '.') ++i, digits += run_of_digits();
    if (!digits) return false;
    if (i < p.size() && (p[i] == 'e' || p[i] == 'E')) {
        size_t mark = i++;
        if (i < p.size() && (p[i] == '+' || p[i] == '-')) ++i;
        if (!run_of_digits()) i = mark;  // "1 E" is no exponent
    }
    size_t plus = p[0] == '+' ? 1 : 0;  // from_chars takes no '+'
    if (std::from_chars(p.data() + plus, p.data() + i, out).ec == std::errc::result_out_of_range) out = HUGE_VAL;
    rest = p.substr(i);
    return true;
}

}  // namespace doubles
