// The certificate of a procedure run: every point of a whole-radio alignment
// or verify with its limits, readings and values, written as JSON and as one
// self-contained HTML page beside the radio's record, and kept in the record
// itself so that it can be written again (talvo -p).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace report {

struct Instrument {
    std::string address;   // as given ("lan:127.0.0.1:5025")
    std::string identity;  // its *IDN? answer, as read; empty when it gave none
    std::string profile;   // the profile's name ("Sim")
};

// One point of a run: a screen's row on one channel and bandwidth.
struct Point {
    std::string screen;     // general, tone, power, deviation, receive
    std::string row;        // the row's label as the screen shows it ("High Power")
    std::string channel;    // High, Mid, Low
    std::string bandwidth;  // Wide, Narrow
    double frequency_mhz = 0;
    std::string measure;    // the measurement's keyword in targets.txt (power, deviation, sinad, squelch, ...)
    std::string unit;       // as targets.txt writes it ("W", "kHz", "dB", "-")
    enum class Kind { kValue, kMax, kOpen };
    Kind kind = Kind::kValue;
    double target = 0;                 // kValue: the reading to reach
    std::optional<double> tolerance;   // kValue: +/-; kMax: the noise allowed; none for open
    std::optional<double> min;         // kMax with min=: the least reading that passes
    int value_before = 0, value_after = 0;   // as the screen shows them
    std::optional<double> reading_before;    // the first reading of the run, when one was taken
    std::optional<double> reading_after;     // the reading at value_after, when one was taken
    int steps = 0;
    std::string result;     // pass, fail, not reached, stopped, skipped
    std::vector<std::pair<int, double>> readings;  // every reading of the run, in order: value, reading
};

struct Run {
    std::string serial;
    std::string band;       // "UHF D"
    std::string kind;       // align (F6) or verify (F7)
    std::string started;    // ISO 8601, local time with its offset: 2027-01-05T10:00:00+01:00
    std::string ended;      // the same; empty while the run goes on
    std::string result;     // pass, fail, incomplete
    std::optional<std::string> workshop, technician;
    std::vector<Instrument> instruments;
    std::vector<Point> points;
    int planned = 0;        // the points of the procedure (points.size() when it ran to the end)
};

// pass when every point passed, fail when one did not, incomplete when the
// run stopped before its last point (points.size() < planned) or a point
// was stopped.
std::string overall_result(const Run& run);
// The points that passed.
int passed_points(const Run& run);

// The screen's title for its name in targets.txt ("power": "TX Power"); an
// unknown name as it is.
std::string screen_title(const std::string& screen);

// Seconds since the epoch and the offset of local time from UTC, as the
// run's times are kept: 2027-01-05T10:00:00+01:00.
std::string local_iso_time(int64_t epoch, long gmtoff);

// The certificate's JSON (the file's bytes, ending in a newline).
std::string to_json(const Run& run);
// The certificate's HTML page: no script, no external resource; prints on A4.
std::string to_html(const Run& run);

// The record's lines of a run, as details after the record's time and
// keyword (alignRecord writes them as "procedure" and "point" lines).
std::string begin_details(const Run& run);                             // started, before the first point
std::string point_details(const Point& p, int number, int count);     // a point, when it ends
std::string end_details(const Run& run, const std::string& how);      // ended; how: "done", "stopped at point 12 of 44: ..."

// The runs kept in a record's text, oldest first; a run whose end line is
// missing (the program ended in its middle) ends at its last point and is
// incomplete.  Lines that are not a run's are passed over.
std::vector<Run> runs_in_record(const std::string& record_text);

// The certificate's file names for a run: records/<serial>-<YYYYMMDD-HHMMSS>
// without extension, from the run's start.
std::string certificate_stem(const Run& run);

// Writes <folder>/<stem>.json and .html whole (a temporary file renamed
// over); false with `error` saying which file and why.
bool write_certificate(const Run& run, const std::string& folder, std::string& json_path,
                       std::string& html_path, std::string& error);

// workshop.txt beside TALVO.CFG: "workshop = ..." and "technician = ...",
// '#' comments and blank lines ignored; a missing file leaves both empty.
struct Workshop {
    std::optional<std::string> workshop, technician;
};
Workshop read_workshop(const std::string& path);

}  // namespace report
