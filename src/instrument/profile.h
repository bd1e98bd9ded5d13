// Instrument profiles: how to talk to one kind of service monitor, in a small
// text file of sections and KEY = VALUE lines (see docs/instruments.md).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instrument/measure.h"

namespace instrument {

// How one measurement is made.
struct MeasureSpec {
    bool present = false;
    std::vector<std::string> setup;  // sent at the start of a run
    std::string query;               // one reading
    int field = 1;                   // the comma-separated field of the reply, from 1
    double scale = 1;                // reply x scale = the targets' unit
    int settle_ms = 0;               // wait after a step before reading
    int average = 1;                 // readings averaged
    int line = 0;                    // the line of its section header
};

struct Profile {
    std::string file;  // where it was read from
    std::string name;
    std::string match;  // extended regular expression against the *IDN? reply
    std::vector<std::string> init;
    std::string error;  // the error query, or empty
    int timeout_ms = 2000;
    std::optional<double> level_max_dbm;
    MeasureSpec measures[kMeasures];

    const MeasureSpec& spec(Measure m) const { return measures[static_cast<int>(m)]; }
    // Whether `idn` (a *IDN? reply) is this profile's instrument.
    bool matches(const std::string& idn) const;
};

// Reads a profile from `text`; `file` names it in errors.  False with
// "FILE:LINE: what is wrong" in `error`.
bool parse_profile(const std::string& text, const std::string& file, Profile& out, std::string& error);

// Reads the profile file at `path`.
bool read_profile(const std::string& path, Profile& out, std::string& error);

// The folders profiles are looked for in, in that order: instruments/
// beside TALVO.CFG (`cfg_dir`) first, as a bench's own profile is meant to
// win, then share/talvo/instruments beside the program, then the installed one.
std::vector<std::string> profile_dirs(const std::string& cfg_dir);

// Every *.ins file of the folders, in folder order and by name within one;
// a file that does not read is left out and its error added to `errors`.
std::vector<Profile> load_profiles(const std::vector<std::string>& dirs, std::vector<std::string>& errors);

// The first profile that matches `idn`, or null.
const Profile* find_profile(const std::vector<Profile>& profiles, const std::string& idn);

// A target line's options as the commands see them.
using Options = std::map<std::string, std::string>;

// `command` with {freq_hz}, {tone_hz}, {level_v}, {level_dbm} and {af_on}
// filled in.  False with the missing option named in `error`.
bool expand(const std::string& command, const Options& options, double freq_hz, std::string& out,
            std::string& error);

}  // namespace instrument
