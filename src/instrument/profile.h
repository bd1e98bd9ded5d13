// Instrument profiles: how to talk to one kind of instrument (a service
// monitor, a power meter, a generator, an audio analyser), in a small text
// file of sections and KEY = VALUE lines (see docs/instruments.md).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "instrument/measure.h"
#include "instrument/pattern.h"
#include "instrument/transport.h"
#include "instrument/units.h"

namespace instrument {

// How one measurement is made and its reply read.
struct MeasureSpec {
    bool present = false;
    std::vector<std::string> setup;       // sent at the start of a run
    std::vector<std::string> pre;         // before each query (a trigger)
    std::vector<std::string> after_step;  // after each value step, before settling
    std::string query;                    // one reading
    int lines = 1;                        // the reply's lines, joined by LF
    int field = 1;                        // the field of the reply (commas, and LF between lines), from 1
    Pattern pattern;                      // or: the first group of this, where given
    int status_field = 0;                 // 0: none; else the field that says whether the reading is good
    Pattern status_ok;                    //   and what it says when it is
    Pattern invalid;                      // a reply that matches is no reading
    std::optional<double> invalid_above;  // a number above this is no reading (an error code)
    double scale = 1;                     // the number x scale is in `unit`
    Unit unit = Unit::kNone;              // kNone: read in the target's unit
    int retry = 2;                        // an invalid reading asked again up to this often
    double threshold = 0.5;               // carrier, squelch: on / open at or above this, in `unit`
    int settle_ms = 0;                    // wait after a step before reading
    int setup_settle_ms = -1;             // wait after the setup; -1: settle_ms
    int average = 1;                      // readings averaged
    int line = 0;                         // the line of its section header

    int after_setup_ms() const { return setup_settle_ms >= 0 ? setup_settle_ms : settle_ms; }
};

// A signal the instrument gives: set up for a run, switched off after it.
struct SourceSpec {
    bool present = false;
    std::vector<std::string> setup;
    std::vector<std::string> off;
    int line = 0;
};

struct Profile {
    std::string file;  // where it was read from
    std::string stem;  // its file name without .ins, as STEM@ADDRESS names it
    std::string name;
    std::string identify = "*IDN?";  // empty: never asked (used by STEM@ADDRESS alone)
    std::string match;               // extended regular expression against the identify reply
    std::vector<std::string> connect;  // for the link itself (a GPIB adapter), first of all
    std::vector<std::string> init;
    std::string sync = "*OPC?";  // asked to get back in step; empty: none
    Pattern sync_reply;          // the reply that ends the sync (^\+?1$)
    std::vector<std::string> recover;  // after a reply that did not come, before the sync
    Eol eol = Eol::kLf;
    bool answers_every = false;  // every command gets one reply line
    Pattern ok;                  // a command's reply that is good (answers_every)
    std::string error;           // the error query, or empty
    int timeout_ms = 2000;
    std::optional<double> level_max_dbm;
    MeasureSpec measures[kMeasures];
    SourceSpec sources[kSources];

    const MeasureSpec& spec(Measure m) const { return measures[static_cast<int>(m)]; }
    const SourceSpec& source(Source s) const { return sources[static_cast<int>(s)]; }
    // Whether `idn` (the identify reply) is this profile's instrument.
    bool matches(const std::string& idn) const;

private:
    friend bool parse_profile(const std::string&, const std::string&, Profile&, std::string&);
    Pattern match_re_;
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

// The first profile that is asked `identify` and matches `idn`, or null.
const Profile* find_profile(const std::vector<Profile>& profiles, const std::string& idn,
                            const std::string& identify = "*IDN?");
// The first profile of that stem, or null.
const Profile* find_stem(const std::vector<Profile>& profiles, const std::string& stem);

// A target line's options as the commands see them.
using Options = std::map<std::string, std::string>;

// `command` with {freq_hz}, {freq_khz}, {freq_mhz}, {af_on} and every
// option of the target line ({tone_hz}, {level_dbm}, ...) filled in.  False
// with the missing option named in `error`.
bool expand(const std::string& command, const Options& options, double freq_hz, std::string& out,
            std::string& error);
// Whether `command` has the placeholder {name}.
bool uses(const std::string& command, const std::string& name);

// A COMMANDS value cut at each ';' outside single or double quotes (or not
// at all with `split` false), each command without its outer blanks.
std::vector<std::string> split_commands(const std::string& value, bool split = true);

}  // namespace instrument
