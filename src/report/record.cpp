// A run in the radio's record: a "procedure" line at its start, a "point"
// line after each point and a "procedure" line at its end, each a short
// text for the reader of the record and then one line of JSON that holds
// what the certificate needs, so that it can be written again from the
// record alone.
#include <cctype>
#include <string_view>

#include "report/certificate.h"
#include "report/json.h"
#include "report/run_json.h"
#include "state/recordLine.h"

namespace report {

namespace {
using json::Value;

// The human part ends where the JSON begins, at its first '{', and the line
// ends at the first newline: a name that holds either (read from a record,
// say) is written with neither.
std::string without_braces(std::string s) {
    for (char& c : s)
        if (c == '{')
            c = '(';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return s;
}

std::string joined_profiles(const std::vector<Instrument>& list) {
    std::string s;
    for (const Instrument& i : list) {
        if (i.profile.empty()) continue;
        if (!s.empty()) s += " + ";
        s += i.profile;
    }
    return s;
}

}  // namespace

std::string screen_title(const std::string& screen) {
    static const struct {
        const char* name;
        const char* title;
    } kTitles[] = {{"general", "General Alignment"},
                   {"tone", "Tone Alignment"},
                   {"power", "TX Power"},
                   {"deviation", "TX Deviation"},
                   {"receive", "Receive"}};
    for (const auto& t : kTitles)
        if (screen == t.name) return t.title;
    return screen;
}

std::string begin_details(const Run& run) {
    std::string human = run.kind + ", " + std::to_string(run.planned) + " points";
    std::string by = joined_profiles(run.instruments);
    if (!by.empty()) human += ", by " + by;
    Value v = Value::object();
    v["serial"] = run.serial;
    v["band"] = run.band;
    v["kind"] = run.kind;
    v["started"] = run.started;
    v["workshop"] = run_json::optional(run.workshop);
    v["technician"] = run_json::optional(run.technician);
    v["instruments"] = run_json::instruments(run.instruments);
    v["planned"] = run.planned;
    return without_braces(human) + "  " + json::write(v, false);
}

std::string point_details(const Point& p, int number, int count) {
    std::string human = std::to_string(number) + " of " + std::to_string(count) + ": " + screen_title(p.screen) + ", " +
                        p.row + ", " + p.channel + ", " + p.bandwidth + ", " + p.result;
    return without_braces(human) + "  " + json::write(run_json::point(p, true), false);
}

std::string end_details(const Run& run, const std::string& how) {
    std::string human = how + ", " + std::to_string(passed_points(run)) + " of " + std::to_string(run.planned) + " pass";
    Value v = Value::object();
    v["ended"] = run.ended;
    v["result"] = run.result.empty() ? overall_result(run) : run.result;
    return without_braces(human) + "  " + json::write(v, false);
}

namespace {
// "2027-01-05 10:20:00" and the offset of "2027-01-05T10:00:00+01:00":
// "2027-01-05T10:20:00+01:00".
std::string iso_of_stamp(std::string_view stamp, const std::string& started) {
    std::string iso(stamp);
    iso[10] = 'T';
    if (started.size() > 19) iso += started.substr(19);
    return iso;
}

bool is_stamp(std::string_view s) {
    static const char kShape[] = "dddd-dd-dd dd:dd:dd";
    if (s.size() < sizeof kShape - 1) return false;
    for (size_t i = 0; i + 1 < sizeof kShape; ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
        if (kShape[i] == 'd' ? !digit : s[i] != kShape[i]) return false;
    }
    return true;
}

// A line of the record: its time, its keyword and the JSON of its details.
struct Line {
    std::string_view stamp, what;
    Value value;
};

bool read_line(std::string_view line, Line& out) {
    constexpr size_t stamp_length = record_line::kStampLength, width = record_line::kWhatWidth;
    if (line.size() < stamp_length + 2 + width + 2 || !is_stamp(line) || line.substr(stamp_length, 2) != "  ")
        return false;
    std::string_view what = line.substr(stamp_length + 2, width);
    while (!what.empty() && what.back() == ' ') what.remove_suffix(1);
    if (what != "procedure" && what != "point") return false;
    size_t brace = line.find('{', stamp_length + 2 + width);
    if (brace == std::string_view::npos) return false;
    std::optional<Value> v = json::read(line.substr(brace));
    if (!v || !v->is_object()) return false;
    out.stamp = line.substr(0, stamp_length);
    out.what = what;
    out.value = std::move(*v);
    return true;
}

// A run the record left without its end line ends at its last line.
void close_unended(Run& run, std::string_view last_stamp, std::vector<Run>& runs) {
    run.ended = iso_of_stamp(last_stamp, run.started);
    run.result = "incomplete";
    runs.push_back(std::move(run));
}
}  // namespace

std::vector<Run> runs_in_record(const std::string& record_text) {
    std::vector<Run> runs;
    std::optional<Run> open;
    std::string last_stamp;
    std::string_view text = record_text;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        Line l;
        if (!read_line(line, l)) continue;
        if (l.what == "point") {
            if (!open) continue;  // a point of no run that began
            open->points.push_back(run_json::point(l.value));
            last_stamp = l.stamp;
        } else if (l.value.contains("started")) {
            if (open) close_unended(*open, last_stamp, runs);
            Run run;
            run.serial = json::text(l.value, "serial");
            run.band = json::text(l.value, "band");
            run.kind = json::text(l.value, "kind");
            run.started = json::text(l.value, "started");
            run.workshop = json::text_or_null(l.value, "workshop");
            run.technician = json::text_or_null(l.value, "technician");
            if (l.value.contains("instruments")) run.instruments = run_json::instruments(l.value["instruments"]);
            run.planned = json::integer(l.value, "planned");
            open = std::move(run);
            last_stamp = l.stamp;
        } else if (open && l.value.contains("ended")) {
            open->ended = json::text(l.value, "ended");
            open->result = json::text(l.value, "result");
            runs.push_back(std::move(*open));
            open.reset();
        }
    }
    if (open) close_unended(*open, last_stamp, runs);
    return runs;
}

}  // namespace report
