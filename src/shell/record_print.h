// talvo -r<serial>: a radio's record on standard output; talvo -p<serial>:
// the certificate of a run in it written again.
#pragma once

#include <cstdio>

// Prints the radio's record to out; a radio without one is said on err.
// Returns the exit status: 0 printed, 1 no record or unreadable.
int print_record(const char* serial, std::FILE* out, std::FILE* err);

// Writes the certificate of the radio's last procedure run in its record
// again (`back` runs before the last one when not 0) into the records'
// folder, and prints the HTML file's path to out; what went wrong on err.
// Returns the exit status: 0 written, 1 no record, no such run, or a file
// that could not be written (nothing half-written is left).
int print_certificate(const char* serial, int back, std::FILE* out, std::FILE* err);
