/*
 * Reads alignment targets from text into a table and picks the one that fits a screen row on a
 * given band. Each line is split into fields and checked in full before it joins the result, and
 * the first bad line ends the parse with its file and line number. Shipped and local lines are
 * parsed separately and then merged by a key of screen, row and band. A lookup ranks the lines
 * that remain by how closely their band fits.
 */
#include "instrument/targets.h"

#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "instrument/text_file.h"
#include "pc/dosfs.h"

namespace instrument {

namespace {

const char* const kScreens[] = {"general", "tone", "power", "deviation", "receive"};
const char* const kOptions[] = {"tone_hz", "level_v", "level_dbm"};

// Band names compare without regard to case or to blanks at either end, so "UHF F " and "uhf f"
// are the same band.
std::string name_key(const std::string& band) {
    std::string s = trim(band);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The fields of a line: blank-separated, "quoted" fields may hold blanks; a
// '#' outside quotes starts a comment.
bool fields_of(const std::string& line, std::vector<std::string>& out, std::vector<bool>& quoted, std::string& error) {
    // `quoted` grows in step with `out`, so parse() can tell a quoted label from a bare word. The
    // line power "RF out" V gives three fields, of which only the second is marked quoted.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "a '\"' without its closing '\"'";
                return false;
            }
            out.push_back(line.substr(i + 1, close - i - 1));
            quoted.push_back(true);
            i = close + 1;
            if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                error = "a blank is needed after a quoted field";
                return false;
            }
            continue;
        }
        // A bare field runs to the next blank, so a '#' or '"' inside it is an ordinary character:
        // a#b is one field.
        size_t end = line.find_first_of(" \t", i);
        out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        quoted.push_back(false);
        i = end == std::string::npos ? line.size() : end;
    }
    return true;
}

// Fields come from a single line and cannot hold a newline, so joining with it keeps different
// triples apart. Case counts in the screen and the row, but not in the band.
std::string key_of(const Target& t) { return t.screen + "\n" + t.row + "\n" + name_key(t.band); }

}  // namespace

char band_class(const std::string& band_name) {
    std::string s = name_key(band_name);
    // rfind() at position 0 tests for a prefix, so "Low VHF A" is not taken for V although it
    // contains "vhf".
    if (s.rfind("low vhf", 0) == 0) return 'L';
    if (s.rfind("vhf", 0) == 0) return 'V';
    if (s.rfind("uhf", 0) == 0) return 'U';
    return 0;
}

bool Targets::parse(const std::string& text, const std::string& file, const BandNames& bands,
                    std::vector<Target>& out, std::string& error) const {
    out.clear();
    int n = 0;
    auto fail = [&](const std::string& what) {
        error = file + ":" + std::to_string(n) + ": " + what;
        return false;
    };
    for (const std::string& line : lines_of(text)) {
        // Blank and comment lines count too, so that messages give the line number an editor
        // shows.
        ++n;
        std::vector<std::string> f;
        std::vector<bool> q;
        std::string why;
        if (!fields_of(line, f, q, why)) return fail(why);
        if (f.empty()) continue;
        if (f.size() < 7) return fail("expected: screen \"row\" band target tol unit measure [options]");
        Target t;
        t.file = file;
        t.line = n;
        t.screen = f[0];
        bool screen_ok = false;
        for (const char* s : kScreens) screen_ok = screen_ok || t.screen == s;
        if (!screen_ok) return fail("unknown screen '" + f[0] + "' (general, tone, power, deviation, receive)");
        if (!q[1] || f[1].empty()) return fail("the row's label goes in double quotes");
        t.row = f[1];
        t.band = f[2];
        // The class letters must be capitals; anything else has to be one of the names in `bands`.
        if (t.band != "*" && t.band != "L" && t.band != "V" && t.band != "U") {
            bool known = false;
            for (const std::string& b : bands) known = known || name_key(b) == name_key(t.band);
            if (!known) return fail("unknown band '" + f[2] + "' (L, V, U, *, or a band name in quotes such as \"UHF F\")");
        }
        if (f[3] == "max") {
            t.kind = Target::kMax;
        } else if (f[3] == "open") {
            t.kind = Target::kOpen;
        } else if (!parse_number(f[3], t.value)) {
            return fail("the target '" + f[3] + "' is not a number, max or open");
        }
        // A "-" leaves tol at -1, which is accepted only for max and open, since a number cannot
        // be judged as reached without a tolerance.
        if (f[4] != "-") {
            if (!parse_number(f[4], t.tol) || t.tol < 0) return fail("the tolerance '" + f[4] + "' is not a number of 0 or more, or -");
        } else if (t.kind == Target::kValue) {
            return fail("a target number needs a tolerance");
        }
        t.unit = f[5];
        if (!measure_of(f[6], t.measure))
            return fail("unknown measure '" + f[6] + "' (power, deviation, sinad, squelch, audio, carrier)");
        for (size_t i = 7; i < f.size(); ++i) {
            size_t eq = f[i].find('=');
            std::string k = f[i].substr(0, eq), v = eq == std::string::npos ? "" : f[i].substr(eq + 1);
            bool known = false;
            for (const char* o : kOptions) known = known || k == o;
            double x;
            if (eq == std::string::npos || !known)
                return fail("unknown option '" + f[i] + "' (tone_hz=, level_v=, level_dbm=)");
            if (!parse_number(v, x)) return fail("the option " + k + " needs a number, not '" + v + "'");
            if (t.options.count(k)) return fail("the option " + k + " given twice");
            // The number is only checked above; the text is kept as written.
            t.options[k] = v;
        }
        // Only an equal key is a duplicate: a row may have lines for "*", "U" and "UHF F" side by
        // side, but not for both "UHF F" and "uhf f".
        for (const Target& other : out)
            if (key_of(other) == key_of(t))
                return fail("the same screen, row and band as line " + std::to_string(other.line));
        out.push_back(std::move(t));
    }
    return true;
}

void Targets::set(std::vector<Target> shipped, const std::vector<Target>& local) {
    // A local line first removes what has its key and is then added at the end, so replaced lines
    // change their place in all(). erase() returns the next element, which is why the loop header
    // has no step of its own.
    for (const Target& t : local) {
        for (auto it = shipped.begin(); it != shipped.end();)
            it = key_of(*it) == key_of(t) ? shipped.erase(it) : it + 1;
        shipped.push_back(t);
    }
    lines_ = std::move(shipped);
}

bool Targets::load(const std::string& shipped, const std::string& local, const BandNames& bands,
                   std::string& error) {
    // Both files are parsed into these before the table is touched, so an error in either leaves
    // lines_ as it was.
    std::vector<Target> parts[2];
    const std::string* paths[2] = {&shipped, &local};
    for (int i = 0; i < 2; ++i) {
        if (paths[i]->empty() || dosfs::file_size(paths[i]->c_str()) < 0) continue;
        std::string text;
        if (!read_text_file(*paths[i], text, error)) return false;
        if (!parse(text, *paths[i], bands, parts[i], error)) return false;
    }
    set(std::move(parts[0]), parts[1]);
    return true;
}

const Target* Targets::find(const std::string& screen, const std::string& row, const std::string& band_name) const {
    const Target* best = nullptr;
    int best_rank = -1;
    // For a name of no known class this is 0, which equals none of the class letters, so only "*"
    // or the exact name can match.
    const char cls = band_class(band_name);
    for (const Target& t : lines_) {
        if (t.screen != screen || t.row != row) continue;
        int rank = -1;
        if (t.band == "*")
            rank = 0;
        else if (t.band.size() == 1 && t.band[0] == cls)
            rank = 1;
        else if (name_key(t.band) == name_key(band_name))
            rank = 2;
        if (rank > best_rank) best = &t, best_rank = rank;
    }
    return best;
}

std::string shipped_targets_path() {
    std::string program = dosfs::program_dir();
    if (!program.empty()) {
        std::string beside = program + "/../share/talvo/targets.txt";
        if (access(beside.c_str(), R_OK) == 0) return beside;
    }
    // Returned without a check that it exists; load() skips a file that is not there.
    return std::string(TALVO_DATA_INSTALL_DIR) + "/targets.txt";
}

}  // namespace instrument
