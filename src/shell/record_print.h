// talvo -r<serial>: a radio's record on standard output.
#pragma once

#include <cstdio>

// Prints the radio's record to out; a radio without one is said on err.
// Returns the exit status: 0 printed, 1 no record or unreadable.
int print_record(const char* serial, std::FILE* out, std::FILE* err);
