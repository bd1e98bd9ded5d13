/*
 * Reads instrument profiles from text files, picks the one that fits an *IDN? reply, and fills in
 * the commands it holds. load_profiles goes through the folders and hands each file to
 * read_profile and parse_profile, which check everything they can so that mistakes show up with a
 * line number rather than during a measurement. find_profile then takes the first match, which
 * makes folder and name order a matter of priority. expand works later, on one command at a time,
 * with the options of a target line.
 */
#include "instrument/profile.h"

#include <regex.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "instrument/text_file.h"
#include "pc/dosfs.h"

namespace instrument {

namespace {

// expand works out freq_hz and af_on itself and looks the others up in the options by these same
// names, so a new entry here needs an option of that name or a branch there.
const char* const kPlaceholders[] = {"freq_hz", "tone_hz", "level_v", "level_dbm", "af_on"};

// The C library expands a counted repetition ({m,n}) into copies of what it
// repeats, and x+ into xx*, so nested counts multiply: "(a{1,200}){1,200}"
// or "I++++++++++++++++++++" take gigabytes and minutes to compile.  A
// pattern that names an *IDN? reply needs nothing of the kind: its counts
// (a + counting 2) may multiply to 1000.
constexpr size_t kMaxPattern = 256;
constexpr double kMaxRepeats = 1000;

// Estimates the cost by multiplying all counts, nested or not: "(a{1,200}){1,200}" comes to 40000
// and is refused, "a{3}b{4}c+" to 3 x 4 x 2 = 24 and passes. Brackets are not parsed, so a +
// inside [...] counts too, which errs towards refusing.
bool too_complex(const std::string& re) {
    if (re.size() > kMaxPattern) return true;
    double product = 1;
    for (size_t i = 0; i < re.size(); ++i) {
        if (re[i] == '\\') {
            // Steps over the escaped character, so "\+" and "\{" count as literals.
            ++i;
            continue;
        }
        // x+ is compiled as xx*: each + doubles what it repeats.
        if (re[i] == '+') {
            product *= 2;
            if (product > kMaxRepeats) return true;
            continue;
        }
        if (re[i] != '{') continue;
        // The larger bound of {m}, {m,} or {m,n}.
        double bound = 0, n = 0;
        bool digits = false;
        for (size_t j = i + 1; j < re.size() && re[j] != '}'; ++j) {
            if (re[j] >= '0' && re[j] <= '9') {
                n = n * 10 + (re[j] - '0');
                digits = true;
                // Leaving here also keeps a long run of digits from growing without end.
                if (n > kMaxRepeats) return true;
            } else {
                // A character that is not a digit, such as the comma, ends one number; the last
                // one is taken in after the loop. {2,30} gives 30.
                bound = std::max(bound, n);
                n = 0;
            }
        }
        bound = std::max(bound, n);
        // The floor of 1 keeps {0} from zeroing the product, which would hide every other count.
        if (digits) product *= std::max(bound, 1.0);
        if (product > kMaxRepeats) return true;
    }
    return false;
}

// After true the caller owns the compiled pattern and must regfree it; after false there is
// nothing to free. REG_NOSUB fits because callers only ask whether it matches.
bool compile(const std::string& re, regex_t& out, std::string& error) {
    if (too_complex(re)) {
        error = "too long, or too many repetitions (their counts, a + as 2, multiply to more than 1000)";
        return false;
    }
    int rc = regcomp(&out, re.c_str(), REG_EXTENDED | REG_NOSUB);
    if (rc == 0) return true;
    char buf[160];
    regerror(rc, &out, buf, sizeof buf);
    error = buf;
    return false;
}

// Empty parts are dropped, so "A; ;B;" gives A and B, and an empty value gives an empty list.
std::vector<std::string> split_commands(const std::string& value) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t semi = value.find(';', from);
        std::string part = trim(value.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
        if (!part.empty()) out.push_back(part);
        if (semi == std::string::npos) return out;
        from = semi + 1;
    }
}

// A placeholder that is not one of ours is a typing error in the file.
bool check_placeholders(const std::string& command, std::string& error) {
    for (size_t open = command.find('{'); open != std::string::npos; open = command.find('{', open + 1)) {
        size_t close = command.find('}', open);
        if (close == std::string::npos) {
            error = "a '{' without its '}'";
            return false;
        }
        std::string name = command.substr(open + 1, close - open - 1);
        if (std::find(std::begin(kPlaceholders), std::end(kPlaceholders), name) == std::end(kPlaceholders)) {
            error = "unknown placeholder {" + name + "}";
            return false;
        }
    }
    return true;
}

}  // namespace

// The pattern may match anywhere in the reply unless it has its own ^ or $. It is compiled anew
// for each call, and one that does not compile matches nothing.
bool Profile::matches(const std::string& idn) const {
    regex_t re;
    std::string ignored;
    if (!compile(match, re, ignored)) return false;
    bool hit = regexec(&re, idn.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    return hit;
}

// Goes line by line and stops at the first mistake. All values collect in a local Profile, so
// `out` changes only when the whole text is good.
bool parse_profile(const std::string& text, const std::string& file, Profile& out, std::string& error) {
    Profile p;
    p.file = file;
    int section = -1;  // -1 none yet, kMeasures [instrument], else a measure
    int instrument_line = 0;
    // The section number is part of the key, so "query" may stand in both [power] and [sinad]
    // ("0/query" and "2/query") but not twice in one of them.
    std::map<std::string, int> keys_seen;  // "section/key" -> line
    auto fail = [&](int line, const std::string& what) {
        error = file + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    int n = 0;
    for (const std::string& raw : lines_of(text)) {
        // Counted before blank and comment lines are skipped, so that messages give the line as an
        // editor shows it.
        ++n;
        std::string line = trim(strip_comment(raw));
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') return fail(n, "a section header ends with ']'");
            std::string name = trim(line.substr(1, line.size() - 2));
            Measure m;
            int s;
            if (name == "instrument")
                s = kMeasures;
            else if (measure_of(name, m))
                s = static_cast<int>(m);
            else
                return fail(n, "unknown section [" + name +
                                   "] (instrument, power, deviation, sinad, squelch, audio, carrier)");
            // Lines count from 1, so an instrument_line of 0 means the section has not come yet.
            bool seen = s == kMeasures ? instrument_line != 0 : p.measures[s].present;
            if (seen) return fail(n, "section [" + name + "] given twice");
            section = s;
            if (s == kMeasures)
                instrument_line = n;
            else
                p.measures[s].present = true, p.measures[s].line = n;
            continue;
        }
        // Only the first '=' splits, so a command or pattern may contain others.
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail(n, "expected KEY = VALUE or [section]");
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (section < 0) return fail(n, "'" + key + "' before any [section]");
        std::string where = std::to_string(section) + "/" + key;
        if (keys_seen.count(where))
            return fail(n, "'" + key + "' given twice (first on line " + std::to_string(keys_seen[where]) + ")");
        keys_seen[where] = n;
        if (section == kMeasures) {
            if (key == "name") {
                if (value.empty()) return fail(n, "name is empty");
                p.name = value;
            } else if (key == "match") {
                regex_t re;
                std::string why;
                if (value.empty()) return fail(n, "match is empty");
                if (!compile(value, re, why)) return fail(n, "match is not a valid regular expression: " + why);
                regfree(&re);
                p.match = value;
            } else if (key == "init") {
                p.init = split_commands(value);
            } else if (key == "error") {
                p.error = value;
            } else if (key == "timeout_ms") {
                if (!parse_whole(value, 1, 600000, p.timeout_ms)) return fail(n, "timeout_ms must be a whole number from 1 to 600000");
            } else if (key == "level_max_dbm") {
                // The optional stays empty unless the key is given, which keeps a limit of 0 dBm
                // apart from no limit.
                double v;
                if (!parse_number(value, v)) return fail(n, "level_max_dbm must be a number");
                p.level_max_dbm = v;
            } else {
                return fail(n, "unknown key '" + key + "' in [instrument] (name, match, init, error, timeout_ms, level_max_dbm)");
            }
            continue;
        }
        MeasureSpec& m = p.measures[section];
        if (key == "setup") {
            // Placeholders are checked in each command now, while the line number is known;
            // whether the options supply them shows only in expand.
            m.setup = split_commands(value);
            std::string why;
            for (const std::string& c : m.setup)
                if (!check_placeholders(c, why)) return fail(n, why);
        } else if (key == "query") {
            std::string why;
            if (value.empty()) return fail(n, "query is empty");
            if (!check_placeholders(value, why)) return fail(n, why);
            m.query = value;
        } else if (key == "field") {
            if (!parse_whole(value, 1, 100, m.field)) return fail(n, "field must be a whole number from 1 to 100");
        } else if (key == "scale") {
            // A scale of 0 would turn every reading into 0.
            if (!parse_number(value, m.scale) || m.scale == 0) return fail(n, "scale must be a number other than 0");
        } else if (key == "settle_ms") {
            if (!parse_whole(value, 0, 600000, m.settle_ms)) return fail(n, "settle_ms must be a whole number from 0 to 600000");
        } else if (key == "average") {
            if (!parse_whole(value, 1, 100, m.average)) return fail(n, "average must be a whole number from 1 to 100");
        } else {
            return fail(n, "unknown key '" + key + "' (setup, query, field, scale, settle_ms, average)");
        }
    }
    if (!instrument_line) {
        error = file + ": no [instrument] section";
        return false;
    }
    // Keys may come in any order, so missing ones show only after the last line; the message
    // points at the section header instead.
    if (p.name.empty()) return fail(instrument_line, "[instrument] has no name");
    if (p.match.empty()) return fail(instrument_line, "[instrument] has no match");
    // A measurement without a section is fine, but a section that is there must say how to take a
    // reading.
    for (int i = 0; i < kMeasures; ++i)
        if (p.measures[i].present && p.measures[i].query.empty())
            return fail(p.measures[i].line, std::string("[") + measure_name(static_cast<Measure>(i)) + "] has no query");
    out = std::move(p);
    return true;
}

bool read_profile(const std::string& path, Profile& out, std::string& error) {
    std::string text;
    if (!read_text_file(path, text, error)) return false;
    return parse_profile(text, path, out, error);
}

// Folders are listed whether or not they exist, and two entries may lead to the same place;
// load_profiles copes with both. An empty cfg_dir means the current folder.
std::vector<std::string> profile_dirs(const std::string& cfg_dir) {
    std::vector<std::string> dirs;
    dirs.push_back((cfg_dir.empty() ? std::string(".") : cfg_dir) + "/instruments");
    std::string program = dosfs::program_dir();
    if (!program.empty()) dirs.push_back(program + "/../share/talvo/instruments");
    dirs.push_back(std::string(TALVO_DATA_INSTALL_DIR) + "/instruments");
    return dirs;
}

// One bad file costs only itself: its message goes to `errors` and the rest still load. Earlier
// folders come first in the result, which gives them priority in find_profile.
std::vector<Profile> load_profiles(const std::vector<std::string>& dirs, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    std::vector<Profile> out;
    std::vector<fs::path> done;  // the same folder reached twice is read once
    for (const std::string& dir : dirs) {
        std::error_code ec;
        // Resolves links and ".." so that two spellings of one folder compare equal; it also
        // accepts a path that does not exist.
        fs::path real = fs::weakly_canonical(dir, ec);
        if (ec || std::find(done.begin(), done.end(), real) != done.end()) continue;
        done.push_back(real);
        std::vector<std::string> names;
        // The error_code forms do not throw for a folder that is missing or unreadable: ec ends
        // the loop and the folder adds no message.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            // The suffix must be in lower case with a name before it, and names that start with a
            // dot are left out.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ins") == 0 && name[0] != '.')
                names.push_back(it->path().string());
        }
        // Directory order is unspecified; sorting makes the same profile win on every run.
        std::sort(names.begin(), names.end());
        for (const std::string& path : names) {
            Profile p;
            std::string error;
            if (read_profile(path, p, error))
                out.push_back(std::move(p));
            else
                errors.push_back(error);
        }
    }
    return out;
}

// The pointer leads into `profiles`, so it holds only as long as that vector is neither changed
// nor destroyed.
const Profile* find_profile(const std::vector<Profile>& profiles, const std::string& idn) {
    for (const Profile& p : profiles)
        if (p.matches(idn)) return &p;
    return nullptr;
}

// Copies the text between placeholders as it is and puts values in their place: "FREQ {freq_hz}"
// at 146520000 becomes "FREQ 146520000". Inserted values are not searched for placeholders again.
// After false, `out` may hold the part built so far and must not be sent.
bool expand(const std::string& command, const Options& options, double freq_hz, std::string& out,
            std::string& error) {
    out.clear();
    size_t from = 0;
    for (;;) {
        size_t open = command.find('{', from);
        if (open == std::string::npos) break;
        size_t close = command.find('}', open);
        if (close == std::string::npos) break;
        out += command.substr(from, open - from);
        std::string name = command.substr(open + 1, close - open - 1);
        if (name == "freq_hz") {
            char buf[32];
            // Whole hertz with no exponent, however large the frequency.
            std::snprintf(buf, sizeof buf, "%.0f", freq_hz);
            out += buf;
        } else if (name == "af_on") {
            // Derived from level_v: "0.5" gives ON, while 0, a missing option or text that is not
            // a number gives OFF.
            auto it = options.find("level_v");
            out += (it != options.end() && std::strtod(it->second.c_str(), nullptr) > 0) ? "ON" : "OFF";
        } else {
            auto it = options.find(name);
            if (it == options.end()) {
                error = "the command \"" + command + "\" needs " + name + "=, which the target line lacks";
                return false;
            }
            out += it->second;
        }
        from = close + 1;
    }
    out += command.substr(from);
    return true;
}

}  // namespace instrument
