/*
 * Turns the text of a profile into a checked Profile, and later picks a profile for an instrument
 * and fills in its commands. load_profiles() goes through the folders and passes .ins files by way
 * of read_profile() to parse_profile(), which reads line by line, checks the sections once the
 * whole text is read, and only then cuts the command lists. find_profile() chooses by
 * identification reply, find_stem() by file name; both take the first hit, so the order of folders
 * and files decides between rivals. expand() fills the placeholders whose form parsing has
 * checked.
 */
#include "instrument/profile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "instrument/text_file.h"
#include "pc/dosfs.h"

namespace instrument {

namespace {

// Measures use their enum values, 0 to 5, as section numbers, so these two must stay above
// kMeasures, and the source sections above this one: the parser tells the kinds apart by comparing
// sizes.
constexpr int kInstrumentSection = 100;
constexpr int kSourceSection = 200;  // + the source

// These two lists are only quoted in error messages. The chain of comparisons in parse_profile()
// decides what is accepted, so a new key goes in both places.
const char kInstrumentKeys[] =
    "name, match, identify, connect, init, sync, recover, eol, answers, ok, split, error, timeout_ms, level_max_dbm";
const char kMeasureKeys[] =
    "setup, pre, after_step, query, lines, field, pattern, status_field, status_ok, invalid, invalid_above, scale, "
    "unit, retry, threshold, settle_ms, setup_settle_ms, average";

// A placeholder is {name}, the name in letters, digits and '_': an option
// of the target line or one of ours.
bool check_placeholders(const std::string& command, std::string& error) {
    // Only an opening brace starts a check, so a lone '}' passes. "{freq_hz}" is fine; "{}",
    // "{freq hz}" and "{a{b}" are refused, the last because its name would be "a{b".
    for (size_t open = command.find('{'); open != std::string::npos; open = command.find('{', open + 1)) {
        size_t close = command.find('}', open);
        if (close == std::string::npos) {
            error = "a '{' without its '}'";
            return false;
        }
        std::string name = command.substr(open + 1, close - open - 1);
        bool word = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '_';
        });
        if (!word) {
            error = "the placeholder {" + name + "} is not a name of letters, digits and '_'";
            return false;
        }
    }
    return true;
}

// A COMMANDS value as written, cut once the file's split is known.
struct RawCommands {
    // Points into the Profile being built, so the commands must be cut before that Profile is
    // moved to the caller.
    std::vector<std::string>* into;
    std::string value;
    int line;
};

// "instruments/abc.ins" gives "abc"; a name without the ending stays whole.
std::string stem_of(const std::string& file) {
    std::string name = std::filesystem::path(file).filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ins") == 0) name.resize(name.size() - 4);
    return name;
}

// Fixed notation with `places` decimals, never an exponent: 145500000 with 0 places gives
// "145500000", not "1.455e+08".
std::string format_number(double v, int places) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

}  // namespace

// A profile without a match line has an empty pattern, which matches no reply, so it cannot be
// chosen this way.
bool Profile::matches(const std::string& idn) const { return match_re_.matches(idn); }

// Cuts at each ';' outside quotes and drops empty pieces. The quotes stay in the command: A; B
// "x;y";; C gives the three commands A, B "x;y" and C. Without `split` the whole value is one
// command, or none if it is blank.
std::vector<std::string> split_commands(const std::string& value, bool split) {
    std::vector<std::string> out;
    std::string part;
    char quote = 0;
    auto cut = [&] {
        std::string c = trim(part);
        if (!c.empty()) out.push_back(c);
        part.clear();
    };
    for (char c : value) {
        if (quote) {
            // Only the same kind of quote closes, so "it's; on" in double quotes stays in one
            // piece. A quote left open runs to the end of the value.
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';' && split) {
            cut();
            continue;
        }
        part += c;
    }
    cut();
    return out;
}

// Stops at the first error, which names the file and, where there is one, the line. The work is
// done on a local Profile, so `out` is untouched unless the whole text is good.
bool parse_profile(const std::string& text, const std::string& file, Profile& out, std::string& error) {
    Profile p;
    p.file = file;
    p.stem = stem_of(file);
    std::string why;
    // Defaults, which the file's own sync and ok lines replace: a sync reply of "1" or "+1", and
    // for ok a reply with at least one character in it.
    p.sync_reply.compile("^\\+?1$", why);
    p.ok.compile(".", why);
    int section = -1;  // -1 none yet, kInstrumentSection, kSourceSection + source, else a measure
    int instrument_line = 0;
    bool split = true;
    // Whether the key was written at all, which the value in the spec cannot tell once it has a
    // default. Needed for the check that field and pattern are not both given.
    bool field_given[kMeasures] = {}, pattern_given[kMeasures] = {};
    std::vector<RawCommands> commands;
    std::map<std::string, int> keys_seen;  // "section/key" -> line
    // Returns false so that an error can be reported and parsing left in one statement.
    auto fail = [&](int line, const std::string& what) {
        error = file + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    auto regex = [&](int line, const std::string& key, const std::string& value, Pattern& into) {
        std::string why;
        if (value.empty()) return fail(line, key + " is empty");
        if (!into.compile(value, why)) return fail(line, key + " is not a valid regular expression: " + why);
        return true;
    };
    int n = 0;
    for (const std::string& raw : lines_of(text)) {
        ++n;
        std::string line = trim(strip_comment(raw));
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') return fail(n, "a section header ends with ']'");
            std::string name = trim(line.substr(1, line.size() - 2));
            Measure m;
            int s = -1;
            // Points at the place where this section's line number is kept. Lines count from 1, so
            // 0 there means the section has not been seen yet; the number also serves the error
            // messages of the checks after the loop.
            int* seen_line = nullptr;
            if (name == "instrument") {
                s = kInstrumentSection;
                seen_line = &instrument_line;
            } else if (measure_of(name, m)) {
                s = static_cast<int>(m);
                seen_line = &p.measures[s].line;
            } else {
                for (int i = 0; i < kSources; ++i)
                    if (name == source_name(static_cast<Source>(i))) {
                        s = kSourceSection + i;
                        seen_line = &p.sources[i].line;
                    }
            }
            if (s < 0)
                return fail(n, "unknown section [" + name +
                                   "] (instrument, power, deviation, sinad, squelch, audio, carrier, rf_source, "
                                   "af_source)");
            if (*seen_line) return fail(n, "section [" + name + "] given twice");
            *seen_line = n;
            section = s;
            if (s < kMeasures) p.measures[s].present = true;
            if (s >= kSourceSection) p.sources[s - kSourceSection].present = true;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail(n, "expected KEY = VALUE or [section]");
        // Cut at the first '=', so a value such as a regular expression may contain more of them.
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (section < 0) return fail(n, "'" + key + "' before any [section]");
        // A list of commands may go on over several lines; any other key is given once.
        auto more_commands = [&](std::vector<std::string>& into) {
            // Only stored here, with its target and line. Repeated keys therefore add their
            // commands in the order of the file.
            commands.push_back({&into, value, n});
            return true;
        };
        static const char* const kCommandKeys[] = {"init", "connect", "recover", "setup", "pre", "after_step", "off"};
        bool listed = std::find(std::begin(kCommandKeys), std::end(kCommandKeys), key) != std::end(kCommandKeys);
        // Said at its line, before the sections are checked; once cut, each command is checked again.
        if (listed && !check_placeholders(value, why)) return fail(n, why);
        // The section number keeps equal keys apart: query in [power] is "0/query", in [deviation]
        // "1/query".
        std::string where = std::to_string(section) + "/" + key;
        if (!listed && keys_seen.count(where))
            return fail(n, "'" + key + "' given twice (first on line " + std::to_string(keys_seen[where]) + ")");
        // emplace() leaves an existing entry alone, so the line kept is that of the first use.
        keys_seen.emplace(where, n);
        if (section == kInstrumentSection) {
            if (key == "name") {
                if (value.empty()) return fail(n, "name is empty");
                p.name = value;
            } else if (key == "match") {
                if (!regex(n, "match", value, p.match_re_)) return false;
                p.match = value;
            } else if (key == "identify") {
                if (value.empty()) return fail(n, "identify is a query, or none");
                // "none" is stored as an empty query. The check of match below and find_profile()
                // both rely on that.
                p.identify = value == "none" ? std::string() : value;
            } else if (key == "connect") {
                more_commands(p.connect);
            } else if (key == "init") {
                more_commands(p.init);
            } else if (key == "recover") {
                more_commands(p.recover);
            } else if (key == "sync") {
                if (value == "none") {
                    p.sync.clear();
                    // Clears the default pattern along with the query, so no reply pattern is left
                    // without a query to go with it.
                    p.sync_reply = Pattern{};
                    continue;
                }
                // The query may have blanks in it; the reply's pattern is the last word.
                size_t blank = value.find_last_of(" \t");
                if (blank == std::string::npos) return fail(n, "sync is QUERY REGEX (*OPC? ^\\+?1$), or none");
                // "*OPC? ^\+?1$" gives the query "*OPC?" and the pattern "^\+?1$". The pattern
                // itself can therefore hold no blank.
                p.sync = trim(value.substr(0, blank));
                if (!regex(n, "sync's reply", value.substr(blank + 1), p.sync_reply)) return false;
            } else if (key == "eol") {
                if (value == "lf")
                    p.eol = Eol::kLf;
                else if (value == "cr")
                    p.eol = Eol::kCr;
                else if (value == "crlf")
                    p.eol = Eol::kCrLf;
                else
                    return fail(n, "eol is lf, cr or crlf");
            } else if (key == "answers") {
                if (value != "queries" && value != "every") return fail(n, "answers is queries or every");
                p.answers_every = value == "every";
            } else if (key == "ok") {
                if (!regex(n, "ok", value, p.ok)) return false;
            } else if (key == "split") {
                if (value != ";" && value != "none") return fail(n, "split is ; or none");
                // Holds for the whole file, also for commands on earlier lines, since none has
                // been cut yet.
                split = value == ";";
            } else if (key == "error") {
                p.error = value;
            } else if (key == "timeout_ms") {
                if (!parse_whole(value, 1, 600000, p.timeout_ms)) return fail(n, "timeout_ms must be a whole number from 1 to 600000");
            } else if (key == "level_max_dbm") {
                double v;
                if (!parse_number(value, v)) return fail(n, "level_max_dbm must be a number");
                p.level_max_dbm = v;
            } else {
                return fail(n, "unknown key '" + key + "' in [instrument] (" + kInstrumentKeys + ")");
            }
            continue;
        }
        if (section >= kSourceSection) {
            SourceSpec& s = p.sources[section - kSourceSection];
            if (key == "setup")
                more_commands(s.setup);
            else if (key == "off")
                more_commands(s.off);
            else
                return fail(n, "unknown key '" + key + "' in [" + source_name(static_cast<Source>(section - kSourceSection)) +
                                   "] (setup, off)");
            continue;
        }
        // The two blocks above have dealt with the other sections and gone on to the next line, so
        // `section` is a valid index from 0 to 5 here.
        MeasureSpec& m = p.measures[section];
        const Measure which = static_cast<Measure>(section);
        if (key == "setup") {
            more_commands(m.setup);
        } else if (key == "pre") {
            more_commands(m.pre);
        } else if (key == "after_step") {
            more_commands(m.after_step);
        } else if (key == "query") {
            if (value.empty()) return fail(n, "query is empty");
            if (!check_placeholders(value, why)) return fail(n, why);
            // Kept whole: a query does not go through `commands`, so a ';' in it is never a cut,
            // whatever split says.
            m.query = value;
        } else if (key == "lines") {
            if (!parse_whole(value, 1, 20, m.lines)) return fail(n, "lines must be a whole number from 1 to 20");
        } else if (key == "field") {
            if (!parse_whole(value, 1, 100, m.field)) return fail(n, "field must be a whole number from 1 to 100");
            field_given[section] = true;
        } else if (key == "pattern") {
            if (!regex(n, "pattern", value, m.pattern)) return false;
            // The reading is taken from the first group, and Pattern::group() fails for an
            // expression that has none.
            if (m.pattern.groups() < 1) return fail(n, "pattern needs a group, ( ), around the reading");
            pattern_given[section] = true;
        } else if (key == "status_field") {
            if (!parse_whole(value, 1, 100, m.status_field)) return fail(n, "status_field must be a whole number from 1 to 100");
        } else if (key == "status_ok") {
            if (!regex(n, "status_ok", value, m.status_ok)) return false;
        } else if (key == "invalid") {
            if (!regex(n, "invalid", value, m.invalid)) return false;
        } else if (key == "invalid_above") {
            double v;
            if (!parse_number(value, v)) return fail(n, "invalid_above must be a number");
            m.invalid_above = v;
        } else if (key == "scale") {
            if (!parse_number(value, m.scale) || m.scale == 0) return fail(n, "scale must be a number other than 0");
        } else if (key == "unit") {
            if (!unit_of(value, m.unit)) return fail(n, std::string("unit is one of ") + unit_names());
        } else if (key == "retry") {
            if (!parse_whole(value, 0, 20, m.retry)) return fail(n, "retry must be a whole number from 0 to 20");
        } else if (key == "threshold") {
            // Only a measure read as a state, on or off, is compared with a threshold.
            if (!is_state(which)) return fail(n, "threshold is for [carrier] and [squelch]");
            if (!parse_number(value, m.threshold)) return fail(n, "threshold must be a number");
        } else if (key == "settle_ms") {
            if (!parse_whole(value, 0, 600000, m.settle_ms)) return fail(n, "settle_ms must be a whole number from 0 to 600000");
        } else if (key == "setup_settle_ms") {
            if (!parse_whole(value, 0, 600000, m.setup_settle_ms))
                return fail(n, "setup_settle_ms must be a whole number from 0 to 600000");
        } else if (key == "average") {
            if (!parse_whole(value, 1, 100, m.average)) return fail(n, "average must be a whole number from 1 to 100");
        } else {
            return fail(n, "unknown key '" + key + "' (" + kMeasureKeys + ")");
        }
    }
    if (!instrument_line) {
        // There is no line to point at, so only the file is named.
        error = file + ": no [instrument] section";
        return false;
    }
    if (p.name.empty()) return fail(instrument_line, "[instrument] has no name");
    // Without a match the profile could not be found from a reply, which is acceptable only if it
    // asks for none.
    if (p.match.empty() && !p.identify.empty())
        return fail(instrument_line, "[instrument] has no match (or identify = none, for STEM@ADDRESS alone)");
    // These checks wait for the end of the text because keys may come in any order: status_ok may
    // stand before its status_field. They report the line of the section header, as the missing
    // key has none.
    for (int i = 0; i < kMeasures; ++i) {
        const MeasureSpec& m = p.measures[i];
        if (!m.present) continue;
        const std::string name = std::string("[") + measure_name(static_cast<Measure>(i)) + "]";
        if (m.query.empty()) return fail(m.line, name + " has no query");
        if (field_given[i] && pattern_given[i]) return fail(m.line, name + " gives field and pattern: the one or the other");
        if (m.status_field && m.status_ok.empty()) return fail(m.line, name + " gives status_field without status_ok");
        if (!m.status_field && !m.status_ok.empty()) return fail(m.line, name + " gives status_ok without status_field");
    }
    for (int i = 0; i < kSources; ++i) {
        const SourceSpec& s = p.sources[i];
        if (!s.present) continue;
        const std::string name = std::string("[") + source_name(static_cast<Source>(i)) + "]";
        bool has_setup = false, has_off = false;
        for (const RawCommands& c : commands) {
            // The spec's own lists are still empty at this point, so the stored commands are
            // searched for ones aimed at them.
            has_setup |= c.into == &s.setup;
            has_off |= c.into == &s.off;
        }
        if (!has_setup) return fail(s.line, name + " has no setup");
        if (!has_off) return fail(s.line, name + " has no off (the signal is switched off after every run)");
    }
    // The commands are cut only now: `split` may come after them.
    for (const RawCommands& c : commands)
        for (const std::string& command : split_commands(c.value, split)) {
            if (!check_placeholders(command, why)) return fail(c.line, why);
            c.into->push_back(command);
        }
    // Moved only after the last push_back(), because the `into` pointers refer to `p`.
    out = std::move(p);
    return true;
}

bool read_profile(const std::string& path, Profile& out, std::string& error) {
    std::string text;
    if (!read_text_file(path, text, error)) return false;
    return parse_profile(text, path, out, error);
}

// The order is one of preference, as the first matching profile wins: the user's own folder beside
// the configuration, then the one belonging to the running program, then the installed one.
std::vector<std::string> profile_dirs(const std::string& cfg_dir) {
    std::vector<std::string> dirs;
    dirs.push_back((cfg_dir.empty() ? std::string(".") : cfg_dir) + "/instruments");
    std::string program = dosfs::program_dir();
    if (!program.empty()) dirs.push_back(program + "/../share/talvo/instruments");
    dirs.push_back(std::string(TALVO_DATA_INSTALL_DIR) + "/instruments");
    return dirs;
}

// A profile that cannot be read or parsed costs one entry in `errors`, and the others are still
// loaded.
std::vector<Profile> load_profiles(const std::vector<std::string>& dirs, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    std::vector<Profile> out;
    std::vector<fs::path> done;  // the same folder reached twice is read once
    for (const std::string& dir : dirs) {
        std::error_code ec;
        // Resolves links and "..", so that "/usr/bin/../share/talvo/instruments" and
        // "/usr/share/talvo/instruments" count as one folder. Otherwise its profiles would be
        // loaded, and their errors reported, twice.
        fs::path real = fs::weakly_canonical(dir, ec);
        if (ec || std::find(done.begin(), done.end(), real) != done.end()) continue;
        done.push_back(real);
        std::vector<std::string> names;
        // The error code replaces exceptions: a folder that does not exist sets `ec`, the loop
        // ends at once, and nothing is reported.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            // Takes names with something before ".ins" and leaves out hidden files.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ins") == 0 && name[0] != '.')
                names.push_back(it->path().string());
        }
        // A directory is listed in no particular order; sorting makes it predictable which of two
        // matching profiles comes first.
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

const Profile* find_profile(const std::vector<Profile>& profiles, const std::string& idn,
                            const std::string& identify) {
    // The reply counts only for a profile that asks the very query that produced it. Profiles with
    // identify = none are skipped and can be had through find_stem() alone. The pointer leads into
    // `profiles` and lasts only as long as that vector is left unchanged.
    for (const Profile& p : profiles)
        if (!p.identify.empty() && p.identify == identify && p.matches(idn)) return &p;
    return nullptr;
}

const Profile* find_stem(const std::vector<Profile>& profiles, const std::string& stem) {
    // If two folders hold a file of the same name, the one loaded first hides the other.
    for (const Profile& p : profiles)
        if (p.stem == stem) return &p;
    return nullptr;
}

bool uses(const std::string& command, const std::string& name) {
    // The braces belong to the search, so "level" is not found in "{level_v}".
    return command.find("{" + name + "}") != std::string::npos;
}

// Works in one pass from left to right and does not look at inserted values again, so a brace in
// an option's value is copied as it is. At 145500000 Hz, "FREQ {freq_mhz}MHZ" becomes "FREQ
// 145.500000MHZ". On failure `out` holds only the part done so far and must not be sent.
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
        // The built-in names are tried first, so an option of the same name on the target line has
        // no effect here.
        if (name == "freq_hz") {
            out += format_number(freq_hz, 0);
        } else if (name == "freq_khz") {
            out += format_number(freq_hz / 1e3, 3);
        } else if (name == "freq_mhz") {
            out += format_number(freq_hz / 1e6, 6);
        } else if (name == "af_on") {
            auto it = options.find("level_v");
            // ON needs a level_v above zero. A missing one gives OFF, and so does text that is no
            // number, which strtod() reads as 0.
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
    // The rest after the last placeholder, or the whole command if it had none.
    out += command.substr(from);
    return true;
}

}  // namespace instrument
