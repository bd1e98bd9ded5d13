// The alignment targets: what reading a value of the radio is aligned to,
// per band and bandwidth (targets.txt; see docs/instruments.md).  A line
// names a row of a screen; it is the target of the radio values that row
// steps, so two screens that step one value share one target.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "instrument/measure.h"
#include "instrument/profile.h"

namespace instrument {

struct Target {
    enum Kind { kValue, kMax, kOpen };
    std::string screen;  // general, tone, power, deviation, receive
    std::string row;     // the row's label as the screen shows it
    std::string band;    // "*", "L", "V", "U" or a band's name (state/bands.h)
    Kind kind = kValue;
    double value = 0;    // kValue: the reading to reach
    double tol = -1;     // kValue: the tolerance; -1 when "-"
    std::string unit;    // as written ("-" for none)
    Measure measure = Measure::kPower;
    Options options;     // k=v as written, for the instrument's commands (tone_hz, level_v, level_dbm)
    int bw = -1;         // bw=wide 1, bw=narrow 0; -1 for both bandwidths
    bool has_min = false;
    double min = 0;      // kMax with min=X: the least reading that passes
    // The radio values the line is the target of, as the caller's ValuesOf
    // names them ("sqlWide"); the line's row alone ("general/TX Power")
    // when the Targets were made without one.
    std::vector<std::string> values;
    bool local = false;  // from the workshop's file beside TALVO.CFG
    std::string file;
    int line = 0;
};

// The radio values that a screen's row steps in bandwidth `bw` (1 wide, 0
// narrow, -1 both), named as the caller likes; empty when the screen has
// no such row (or the row steps nothing in that bandwidth).
using ValuesOf = std::function<std::vector<std::string>(const std::string& screen, const std::string& row, int bw)>;

// L, V or U for a band's name ("Low VHF A" is L, "VHF C" V, "UHF F" U), or 0
// for a name of no band; blanks around it and the letters' case do not count.
char band_class(const std::string& band_name);

class Targets {
public:
    explicit Targets(ValuesOf values_of = {}) : values_of_(std::move(values_of)) {}

    // Reads the shipped file and then the one beside TALVO.CFG (either may
    // be missing: an empty path or a file that is not there).  A bad line is
    // skipped and told in `problems` as "FILE:LINE: what is wrong"; the other
    // lines stay.  A file that cannot be read is one problem.
    void load(const std::string& shipped, const std::string& local, std::vector<std::string>& problems);
    // From a text, for tests and for load: the good lines in `out`, one
    // problem for each bad line.  Two lines of one text for one value, band
    // and bandwidth that disagree: the second is the bad line, and its
    // problem names the first's line too.
    void parse(const std::string& text, const std::string& file, std::vector<Target>& out,
               std::vector<std::string>& problems) const;
    // The lines of the shipped file and of the workshop's (marked local).
    void set(std::vector<Target> shipped, std::vector<Target> local);

    // The target of `value` in bandwidth `wide` (1, 0) for `band_name`: of
    // the lines naming the value for that bandwidth or for both, the band's
    // own name over L, V or U over *; then the workshop's line over the
    // shipped one (a workshop's line for both bandwidths is meant for both);
    // then a line for that bandwidth over one for both.  Null when the value
    // has none.
    const Target* find(const std::string& value, int wide, const std::string& band_name) const;
    // The values a screen's row steps (ValuesOf, or "screen/row" without one).
    std::vector<std::string> values_of(const std::string& screen, const std::string& row, int bw) const;
    const std::vector<Target>& all() const { return lines_; }

private:
    ValuesOf values_of_;
    std::vector<Target> lines_;
};

// A file shipped with the program: share/talvo beside the program, else the
// installed one.
std::string shipped_file_path(const std::string& name);
// The shipped targets.txt.
std::string shipped_targets_path();

}  // namespace instrument
