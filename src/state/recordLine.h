// The layout of a line of the alignment record, in plain arithmetic and byte
// copies: no allocation, no locale, nothing that is not async-signal-safe, so
// that the handler of a fatal signal may write the record's last line with it.
//
//   2026-12-23 14:20:31  taken      General Alignment, TX Power, Mid,  78 ->  80
//   |-- time ---------|  |- what -|  details
#pragma once

#include <cstddef>
#include <cstdint>

namespace record_line {

constexpr size_t kStampLength = 19;  // YYYY-MM-DD HH:MM:SS
constexpr size_t kWhatWidth = 9;     // "not taken"

// Writes `width` decimal digits of v at p.
char* digits(char* p, long v, int width);

// The local time `local` (seconds since the epoch, the offset to UTC already
// added) as YYYY-MM-DD HH:MM:SS.
char* stamp(char* p, int64_t local);

char* copy(char* p, const char* s);

// The start of a line: time, two blanks, the event padded, two blanks.
char* line_head(char* p, int64_t local, const char* what);

// The name of a signal that ends the program ("SIGTERM"), or null.
const char* signal_name(int sig);

}  // namespace record_line
