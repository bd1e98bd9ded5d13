#include "Hp8903b.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace doubles {

namespace {

constexpr int kNoSignal = 96;
constexpr int kUnknownCode = 21;
constexpr double kLeastAudioV = 1e-3;  // below it there is nothing to take a ratio of

std::string error_reading(int code) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "+900%02dE+05", code);
    return buf;
}

}  // namespace

std::string hp8903_number(double v) {
    if (v == 0) return "+00000E+00";
    int e = static_cast<int>(std::floor(std::log10(std::fabs(v)))) - 4;
    long digits = std::lround(std::fabs(v) / std::pow(10.0, e));
    if (digits >= 100000) digits /= 10, ++e;  // 99999.5 rounds up a decade
    // Room for any long and int, so that no digit can be cut.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c%05ldE%c%02d", v < 0 ? '-' : '+', digits, e < 0 ? '-' : '+', std::abs(e));
    return buf;
}

void Hp8903b::command(std::string_view line, int64_t) {
    // Codes of two characters, a letter and a digit or letter; blanks and
    // commas between them are nothing.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == ',' || c == '\t') {
            ++i;
            continue;
        }
        std::string code(line.substr(i, 2));
        i += 2;
        for (char& ch : code) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        if (code == "M1" || code == "M2") {
            function_ = code[1];
        } else if (code == "S2") {
            function_ = '5';
        } else if (code == "LN" || code == "LG") {
            log_ = code == "LG";
        } else if (code == "H0" || code == "H1" || code == "H2" || code == "L0" || code == "L1" || code == "L2") {
            // filters: the stand-in's audio passes them all
        } else if (code == "T0") {
            hold_ = false;
        } else if (code == "T1") {
            hold_ = true;
        } else if (code == "T2" || code == "T3") {
            hold_ = true;
            held_ = measure();
        } else {
            error_ = kUnknownCode;
            return;  // the rest of the line is not taken
        }
    }
}

std::string Hp8903b::measure() {
    double v = radio_.audio_v();
    if (function_ == '1') {
        if (!std::isfinite(v)) return error_reading(kNoSignal);
        if (!log_) return hp8903_number(v);
        return v > 0 ? hp8903_number(20 * std::log10(v)) : error_reading(kNoSignal);
    }
    double ratio = radio_.sinad_db();
    if (!(v >= kLeastAudioV) || !std::isfinite(ratio)) return error_reading(kNoSignal);
    return hp8903_number(ratio);
}

std::string Hp8903b::talk(int64_t) {
    std::string out;
    if (error_) {
        out = error_reading(error_);
        error_ = 0;
    } else if (!hold_) {
        out = measure();
    } else {
        out.swap(held_);
    }
    return out.empty() ? out : out + "\r\n";
}

}  // namespace doubles
