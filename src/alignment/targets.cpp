/*
 * Reads target lines from text, keeps them and picks the one that applies to a value, bandwidth
 * and band. load parses the shipped and the local file separately, so clashes are looked for only
 * within one file, and set then joins them with the local lines marked. A bad line adds a message
 * to the problems and is left out while the rest go on. find ranks the matching lines, so lines
 * may overlap where one is more specific.
 */
#include "alignment/targets.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "alignment/screens.h"
#include "instrument/text_file.h"
#include "pc/dosfs.h"
#include "state/bands.h"

namespace instrument {

namespace {

// The options the instrument's commands take; bw= and min= are the line's own.
const char* const kCommandOptions[] = {"tone_hz", "level_v", "level_dbm"};
// Shown when read_options turns a word down; it has to name the same options as kCommandOptions,
// plus bw and min.
const char kOptionList[] = "tone_hz=, level_v=, level_dbm=, bw=, min=";

std::string name_key(const std::string& band) {
    std::string s = trim(band);
    // tolower is undefined for a negative char, hence the cast through unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}


const char* bw_name(int bw) { return bw ? "wide" : "narrow"; }

// Whether two lines set the same thing, so that either may stand for both.
bool same_target(const Target& a, const Target& b) {
    // Numbers must match exactly and options as written: tone_hz=1000 and tone_hz=1000.0 count as
    // different.
    return a.kind == b.kind && a.value == b.value && a.tol == b.tol && a.unit == b.unit && a.measure == b.measure &&
           a.options == b.options && a.has_min == b.has_min && (!a.has_min || a.min == b.min);
}

// A value both lines are the target of, for a band and a bandwidth they
// share; empty when there is none.
std::string shared_value(const Target& a, const Target& b) {
    // Bands are compared by their text, so a line for * and one for U do not clash; find prefers
    // the narrower one.
    if (name_key(a.band) != name_key(b.band)) return {};
    // A line without bw= holds -1, covers both bandwidths and so meets either.
    if (a.bw != -1 && b.bw != -1 && a.bw != b.bw) return {};
    for (const std::string& v : a.values)
        if (std::find(b.values.begin(), b.values.end(), v) != b.values.end()) return v;
    return {};
}

// The line's options after the measure: false with the words in `why`.
bool read_options(const std::vector<std::string>& f, size_t from, Target& t, std::string& why) {
    bool has_bw = false;
    for (size_t i = from; i < f.size(); ++i) {
        size_t eq = f[i].find('=');
        std::string k = f[i].substr(0, eq), v = eq == std::string::npos ? "" : f[i].substr(eq + 1);
        bool command = false;
        for (const char* o : kCommandOptions) command = command || k == o;
        if (eq == std::string::npos || (!command && k != "bw" && k != "min")) {
            why = "unknown option '" + f[i] + "' (" + kOptionList + ")";
            return false;
        }
        if (t.options.count(k) || (k == "bw" && has_bw) || (k == "min" && t.has_min)) {
            why = "the option " + k + " given twice";
            return false;
        }
        double x;
        if (k == "bw") {
            if (v != "wide" && v != "narrow") {
                why = "the option bw is wide or narrow, not '" + v + "'";
                return false;
            }
            t.bw = v == "wide" ? 1 : 0;
            has_bw = true;
        } else if (!parse_number(v, x)) {
            why = "the option " + k + " needs a number, not '" + v + "'";
            return false;
        } else if (k == "min") {
            // The kind has to be set before the options are read, as parse does.
            if (t.kind != Target::kMax) {
                why = "min= is for a max target only";
                return false;
            }
            t.has_min = true;
            t.min = x;
        } else {
            t.options[k] = v;
        }
    }
    return true;
}

}  // namespace

// Gives the range letter of a band found by name, whatever its case, or 0 when no band has that
// name. parse takes 0 as unknown, and in find it matches no line's letter.
char band_class(const std::string& band_name) {
    std::string s = name_key(band_name);
    for (int b = 0; b < kBands; ++b)
        if (name_key(band_info(b).name) == s) return band_info(b).range;
    return 0;
}

std::vector<std::string> Targets::values_of(const std::string& screen, const std::string& row, int bw) const {
    // Without a function to name the values, each row stands for a value of its own, such as
    // receive/Squelch, and shares no target with another row.
    if (values_of_) return values_of_(screen, row, bw);
    return {screen + "/" + row};
}

void Targets::parse(const std::string& text, const std::string& file,
                    std::vector<Target>& out, std::vector<std::string>& problems) const {
    out.clear();
    int n = 0;
    auto bad = [&](const std::string& what) { problems.push_back(file + ":" + std::to_string(n) + ": " + what); };
    for (const std::string& line : lines_of(text)) {
        // Blank and bad lines count too, so that messages give the line's place in the file; 0
        // stays free to mean no clash.
        ++n;
        std::vector<std::string> f;
        std::vector<bool> q;
        std::string why;
        if (!fields_of(line, f, q, why)) {
            bad(why);
            continue;
        }
        if (f.empty()) continue;
        if (f.size() < 7) {
            bad("expected: screen \"row\" band target tol unit measure [options]");
            continue;
        }
        Target t;
        t.file = file;
        t.line = n;
        t.screen = f[0];
        if (!screen_named(t.screen)) {
            bad("unknown screen '" + f[0] + "' (" + screen_names() + ")");
            continue;
        }
        if (!q[1] || f[1].empty()) {
            bad("the row's label goes in double quotes");
            continue;
        }
        t.row = f[1];
        t.band = f[2];
        if (t.band != "*" && t.band != "L" && t.band != "V" && t.band != "U") {
            if (!band_class(t.band)) {
                bad("unknown band '" + f[2] + "' (L, V, U, *, or a band name in quotes such as \"UHF F\")");
                continue;
            }
        }
        if (f[3] == "max") {
            t.kind = Target::kMax;
        } else if (f[3] == "open") {
            t.kind = Target::kOpen;
        } else if (!parse_number(f[3], t.value)) {
            bad("the target '" + f[3] + "' is not a number, max or open");
            continue;
        }
        // A dash leaves the tolerance out: refused for a number, zero for max, and left at its
        // default for open.
        if (f[4] != "-") {
            if (!parse_number(f[4], t.tol) || t.tol < 0) {
                bad("the tolerance '" + f[4] + "' is not a number of 0 or more, or -");
                continue;
            }
        } else if (t.kind == Target::kValue) {
            bad("a target number needs a tolerance");
            continue;
        } else if (t.kind == Target::kMax) {
            t.tol = 0;  // no noise: any neighbour reading higher fails a verification
        }
        t.unit = f[5];
        if (!measure_of(f[6], t.measure)) {
            bad("unknown measure '" + f[6] + "' (power, deviation, sinad, squelch, audio, carrier)");
            continue;
        }
        if (!read_options(f, 7, t, why)) {
            bad(why);
            continue;
        }
        // Needs the bandwidth that read_options has just set, since the row is looked up in it.
        t.values = values_of(t.screen, t.row, t.bw);
        if (t.values.empty()) {
            std::string in = t.bw < 0 ? "" : std::string(" in ") + bw_name(t.bw);
            bad("the " + t.screen + " screen has no row \"" + t.row + "\"" + in);
            continue;
        }
        // One value has one target for a band and bandwidth, whichever row
        // names it; a second line that says the same is harmless.
        std::string clash;
        int clash_line = 0;
        // `out` holds only lines accepted from this text, so a local line is free to differ from a
        // shipped one.
        for (const Target& other : out) {
            std::string v = shared_value(other, t);
            if (!v.empty() && !same_target(other, t)) {
                clash = v;
                clash_line = other.line;
                break;
            }
        }
        if (clash_line) {
            bad("another target for " + clash + " than line " + std::to_string(clash_line));
            continue;
        }
        out.push_back(std::move(t));
    }
}

void Targets::set(std::vector<Target> shipped, std::vector<Target> local) {
    for (Target& t : local) {
        t.local = true;
        shipped.push_back(std::move(t));
    }
    lines_ = std::move(shipped);
}

void Targets::load(const std::string& shipped, const std::string& local, std::vector<std::string>& problems) {
    std::vector<Target> parts[2];
    const std::string* paths[2] = {&shipped, &local};
    for (int i = 0; i < 2; ++i) {
        // An empty path or an absent file is no problem; a file that is there but cannot be read
        // is reported, and the other one is still parsed.
        if (paths[i]->empty() || dosfs::file_size(paths[i]->c_str()) < 0) continue;
        std::string text, error;
        if (!read_text_file(*paths[i], text, error)) {
            problems.push_back(error);
            continue;
        }
        parse(text, *paths[i], parts[i], problems);
    }
    set(std::move(parts[0]), std::move(parts[1]));
}

// The pointer goes into lines_, so it must not be kept across the next set or load. Null means
// that no line matches.
const Target* Targets::find(const std::string& value, int wide, const std::string& band_name) const {
    const Target* best = nullptr;
    int best_rank = -1;
    const char cls = band_class(band_name);
    for (const Target& t : lines_) {
        if (t.bw != -1 && t.bw != wide) continue;
        if (std::find(t.values.begin(), t.values.end(), value) == t.values.end()) continue;
        int band = -1;
        if (t.band == "*")
            band = 0;
        else if (t.band.size() == 1 && t.band[0] == cls)
            band = 1;
        else if (name_key(t.band) == name_key(band_name))
            band = 2;
        if (band < 0) continue;
        // The band weighs more than the file, and the file more than bw=. A shipped line for U
        // ranks 4 and beats a local one for * with bw=wide, which ranks 0 + 2 + 1 = 3; a local
        // line for U ranks 6.
        int rank = band * 4 + t.local * 2 + (t.bw != -1);
        // The strict comparison leaves the earliest of equally ranked lines in place.
        if (rank > best_rank) best = &t, best_rank = rank;
    }
    return best;
}

// Prefers a readable copy placed relative to the program's directory and otherwise falls back on
// the install directory. That second path is returned unchecked, so the file may not exist; load
// passes over an absent file.
std::string shipped_file_path(const std::string& name) {
    std::string program = dosfs::program_dir();
    if (!program.empty()) {
        std::string beside = program + "/../share/talvo/" + name;
        if (access(beside.c_str(), R_OK) == 0) return beside;
    }
    return std::string(TALVO_DATA_INSTALL_DIR) + "/" + name;
}

std::string shipped_targets_path() { return shipped_file_path("targets.txt"); }

}  // namespace instrument
