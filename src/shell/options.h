// The command line, read before anything is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the options ask for.  They are read in order; the first one that ends
// the program (a box to show, a path given where an option was expected)
// stops the reading, so only what came before it is here.
struct Options {
    // The box that ends the program: the usage, or the usage under the error's line.
    enum class Box { kNone, kUsage, kBadComPort, kBadOption };
    Box box = Box::kNone;
    bool path = false;        // `stopped_at` names an existing file, not an option
    std::string stopped_at;   // the argument that ended the reading
    int16_t com_port = -1;    // -c1 or -c2: 0 or 1; -1 when not given
    std::vector<int> modes;   // -v<n>, in the order given
    std::string device;       // -d<device>, as typed
    std::string trace;        // -t<file>, the last one given
    std::string record;       // -r<serial>: print that radio's record and end
    std::string certificate;  // -p<serial>[,<n>]: write the certificate of a run in that radio's record again and end
    int certificate_back = 0; // its n: the run that many before the last one
    std::vector<std::string> instruments;  // -i<address> as typed, up to four in order; "none" forgets the remembered ones

    bool ends() const { return box != Box::kNone || path || !record.empty() || !certificate.empty(); }
};

Options parse_options(int argc, char** argv);

// For an argument that names a file: how to give it instead, on standard
// error; the program's exit status (1).
int explain_path(const Options& opt);
// After a box, once the terminal is back: the usage on standard output, or the
// error's line on standard error.  Nothing when no box was shown.
void print_after_box(const Options& opt);
