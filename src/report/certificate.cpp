// The certificate's JSON: a run as the file holds it, and the values the
// record's lines carry, read back into a run.
#include "report/certificate.h"

#include "report/json.h"
#include "report/run_json.h"

namespace report {

// Each comparison adds 1 or 0, so failed, stopped and unnamed results all count as not passed.
int passed_points(const Run& run) {
    int n = 0;
    for (const Point& p : run.points) n += p.result == "pass";
    return n;
}

// "incomplete" outranks "fail": too few points or a single stopped one decides it, even after a
// failure. With 3 planned, pass, fail, stopped gives "incomplete", while pass, fail, pass gives
// "fail". Any result other than "pass" or "stopped", an empty one included, counts as a failure.
std::string overall_result(const Run& run) {
    if (run.points.empty() || static_cast<int>(run.points.size()) < run.planned) return "incomplete";
    bool failed = false;
    for (const Point& p : run.points) {
        if (p.result == "stopped") return "incomplete";
        failed = failed || p.result != "pass";
    }
    return failed ? "fail" : "pass";
}

namespace {
using json::Value;

// An absent value becomes an explicit null, so its key still appears in the object.
Value optional_number(const std::optional<double>& v) { return v ? Value(*v) : Value(nullptr); }
Value optional_text(const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); }
Value text_or_null(const std::string& v) { return v.empty() ? Value(nullptr) : Value(v); }

// Reverses the target written by point(): the words "max" and "open" name their kinds, and
// everything else, other words included, reads as kValue.
Point::Kind kind_of(const Value& target) {
    if (target.is_string() && target.get<std::string>() == "max") return Point::Kind::kMax;
    if (target.is_string() && target.get<std::string>() == "open") return Point::Kind::kOpen;
    return Point::Kind::kValue;
}
}  // namespace

namespace run_json {

// Unlike the other optional numbers, the minimum is left out altogether when it is absent or
// `with_min` is false; it is never written as null.
Value point(const Point& p, bool with_min) {
    Value v = Value::object();
    v["screen"] = p.screen;
    v["row"] = p.row;
    v["channel"] = p.channel;
    v["bandwidth"] = p.bandwidth;
    v["frequency_mhz"] = p.frequency_mhz;
    v["measure"] = p.measure;
    v["unit"] = p.unit;
    switch (p.kind) {
        case Point::Kind::kValue: v["target"] = p.target; break;
        case Point::Kind::kMax: v["target"] = "max"; break;
        case Point::Kind::kOpen: v["target"] = "open"; break;
    }
    v["tolerance"] = optional_number(p.tolerance);
    if (with_min && p.min) v["min"] = *p.min;
    v["value_before"] = p.value_before;
    v["value_after"] = p.value_after;
    v["reading_before"] = optional_number(p.reading_before);
    v["reading_after"] = optional_number(p.reading_after);
    v["steps"] = p.steps;
    v["result"] = p.result;
    Value readings = Value::array();
    // A reading is a pair in a fixed order, value then reading, such as [120, 4.5]; the reader
    // below relies on that order.
    for (const auto& [value, reading] : p.readings) readings.push_back(Value::array({value, reading}));
    v["readings"] = readings;
    return v;
}

// Reads back what the writer above produces. The optional fields stay empty when number_of() finds
// no number, whereas a missing frequency becomes 0.
Point point(const Value& v) {
    Point p;
    p.screen = json::text(v, "screen");
    p.row = json::text(v, "row");
    p.channel = json::text(v, "channel");
    p.bandwidth = json::text(v, "bandwidth");
    p.frequency_mhz = json::number_of(v, "frequency_mhz").value_or(0);
    p.measure = json::text(v, "measure");
    p.unit = json::text(v, "unit");
    // Without a target key, the kind and target keep the defaults of Point.
    if (v.contains("target")) {
        p.kind = kind_of(v["target"]);
        p.target = json::number_of(v, "target").value_or(0);
    }
    p.tolerance = json::number_of(v, "tolerance");
    p.min = json::number_of(v, "min");
    p.value_before = json::integer(v, "value_before");
    p.value_after = json::integer(v, "value_after");
    p.reading_before = json::number_of(v, "reading_before");
    p.reading_after = json::number_of(v, "reading_after");
    p.steps = json::integer(v, "steps");
    p.result = json::text(v, "result");
    if (v.contains("readings") && v["readings"].is_array())
        for (const Value& pair : v["readings"]) {
            // The tests run left to right, so the elements are looked at only once the pair is
            // known to hold two. A malformed entry is skipped and the others are kept: [120] is
            // dropped, [120, 4.5] is taken.
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) continue;
            p.readings.emplace_back(json::integer(pair[0]), pair[1].get<double>());
        }
    return p;
}

Value instruments(const std::vector<Instrument>& list) {
    Value v = Value::array();
    for (const Instrument& i : list)
        v.push_back(Value::object({{"address", i.address}, {"identity", i.identity}, {"profile", i.profile}}));
    return v;
}

// Anything but an array, null included, gives an empty list.
std::vector<Instrument> instruments(const Value& v) {
    std::vector<Instrument> list;
    if (!v.is_array()) return list;
    for (const Value& i : v)
        list.push_back({json::text(i, "address"), json::text(i, "identity"), json::text(i, "profile")});
    return list;
}

// Lets callers outside this file use the same null rule as the file-local helper.
Value optional(const std::optional<std::string>& v) { return optional_text(v); }

}  // namespace run_json

std::string to_json(const Run& run) {
    Value v = Value::object();
    v["serial"] = run.serial;
    v["band"] = run.band;
    v["started"] = text_or_null(run.started);
    v["ended"] = text_or_null(run.ended);
    // A result already stored in the run wins; it is worked out from the points only when that
    // text is empty.
    v["result"] = run.result.empty() ? overall_result(run) : run.result;
    v["workshop"] = optional_text(run.workshop);
    v["technician"] = optional_text(run.technician);
    v["instruments"] = run_json::instruments(run.instruments);
    Value points = Value::array();
    // The certificate's points carry no minimum, even where the run has one.
    for (const Point& p : run.points) points.push_back(run_json::point(p, false));
    v["points"] = points;
    return json::write(v, true) + "\n";
}

}  // namespace report
