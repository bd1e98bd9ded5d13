// The alignment targets: one line per row of a screen, per band, saying what
// reading the row is aligned to (targets.txt; see docs/instruments.md).
#pragma once

#include <string>
#include <vector>

#include "instrument/measure.h"
#include "instrument/profile.h"

namespace instrument {

struct Target {
    enum Kind { kValue, kMax, kOpen };
    std::string screen;  // general, tone, power, deviation, receive
    std::string row;     // the row's label as the screen shows it
    std::string band;    // "*", "L", "V", "U" or a band name as the band list shows it
    Kind kind = kValue;
    double value = 0;    // kValue: the reading to reach
    double tol = -1;     // kValue: the tolerance; -1 when "-"
    std::string unit;    // as written ("-" for none)
    Measure measure = Measure::kPower;
    Options options;     // k=v as written
    std::string file;
    int line = 0;
};

// The band names in the order of the band list (index 0..6), as
// BandSelect names them; trailing blanks do not count.
using BandNames = std::vector<std::string>;

// L, V or U for a band name ("Low VHF A" is L, "VHF C" V, "UHF F" U), or 0.
char band_class(const std::string& band_name);

class Targets {
public:
    // Reads the shipped file and then the one beside TALVO.CFG (either may
    // be missing: an empty path or a file that is not there).  A line of the
    // second replaces the shipped line of the same screen, row and band.
    // False with "FILE:LINE: what is wrong" in `error`; the table is then as before.
    bool load(const std::string& shipped, const std::string& local, const BandNames& bands, std::string& error);
    // From texts, for tests and for load.
    bool parse(const std::string& text, const std::string& file, const BandNames& bands,
               std::vector<Target>& out, std::string& error) const;
    void set(std::vector<Target> shipped, const std::vector<Target>& local);

    // The most specific line for `band_name`: the band's own name over L, V
    // or U over *; null when the row has no target.
    const Target* find(const std::string& screen, const std::string& row, const std::string& band_name) const;
    const std::vector<Target>& all() const { return lines_; }

private:
    std::vector<Target> lines_;
};

// The shipped targets.txt: share/talvo beside the program, else the installed one.
std::string shipped_targets_path();

}  // namespace instrument
