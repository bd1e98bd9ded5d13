#include "state/recordLine.h"

#include <csignal>
#include <cstring>

namespace record_line {

// Writes `width` decimal digits of v at p.
char* digits(char* p, long v, int width) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return p + width;
}

// The local time `local` (seconds since the epoch, the offset to UTC already
// added) as YYYY-MM-DD HH:MM:SS.  Plain arithmetic, so that a signal handler
// may use it (the civil calendar from a day count).
char* stamp(char* p, int64_t local) {
    int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    long secs = static_cast<long>(local - days * 86400);
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    long day = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
    long month = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
    long year = static_cast<long>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    p = digits(p, year, 4);
    *p++ = '-';
    p = digits(p, month, 2);
    *p++ = '-';
    p = digits(p, day, 2);
    *p++ = ' ';
    p = digits(p, secs / 3600, 2);
    *p++ = ':';
    p = digits(p, secs / 60 % 60, 2);
    *p++ = ':';
    return digits(p, secs % 60, 2);
}

char* copy(char* p, const char* s) {
    while (*s) *p++ = *s++;
    return p;
}

// The start of a line: time, two blanks, the event padded, two blanks.
char* line_head(char* p, int64_t local, const char* what) {
    p = stamp(p, local);
    p = copy(p, "  ");
    size_t n = std::strlen(what);
    p = copy(p, what);
    for (; n < kWhatWidth; ++n) *p++ = ' ';
    return copy(p, "  ");
}

const char* signal_name(int sig) {
    switch (sig) {
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        case SIGQUIT: return "SIGQUIT";
        case SIGSEGV: return "SIGSEGV";
        case SIGABRT: return "SIGABRT";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        default: return nullptr;
    }
}

}  // namespace record_line
