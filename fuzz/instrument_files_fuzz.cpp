// A profile or a targets file as anyone may have written it: the profile
// reader ends with a whole profile or an error that names the file and a
// line that is there; the targets reader keeps good lines and gives one
// problem for each bad line, naming it; the placeholders, the commands cut
// at their semicolons, the reply fields, the readings of a reply by every
// section and the unit conversions never go wrong.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "instrument/profile.h"
#include "instrument/reply.h"
#include "instrument/session.h"
#include "instrument/units.h"
#include "alignment/targets.h"
#include "instrument/text_file.h"

namespace {

// "NAME:LINE: ..." with LINE one of the text's lines, or "NAME: ..." alone.
bool names_a_line(const std::string& error, const std::string& file, size_t lines) {
    if (error.rfind(file + ":", 0) != 0) return false;
    std::string rest = error.substr(file.size() + 1);
    if (rest.rfind(" ", 0) == 0) return true;
    size_t colon = rest.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    long line = std::strtol(rest.substr(0, colon).c_str(), nullptr, 10);
    return line >= 1 && static_cast<size_t>(line) <= lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t lines = instrument::lines_of(text).size();

    instrument::Profile p;
    std::string error;
    if (instrument::parse_profile(text, "f.ins", p, error)) {
        fuzz::check(!p.name.empty() && (!p.match.empty() || p.identify.empty()), "a profile without its name or match");
        fuzz::check(p.sync.empty() == p.sync_reply.empty(), "a sync without its reply, or a reply without its sync");
        for (const instrument::MeasureSpec& m : p.measures) {
            fuzz::check(!m.present || !m.query.empty(), "a measurement without its query");
            fuzz::check(m.average >= 1 && m.field >= 1 && m.settle_ms >= 0 && m.scale != 0 && m.lines >= 1 &&
                            m.retry >= 0,
                        "a value out of range");
            fuzz::check(!m.status_field == m.status_ok.empty(), "a status field without its pattern");
            fuzz::check(m.pattern.empty() || m.pattern.groups() >= 1, "a pattern without its group");
            std::string out;
            for (const std::string& c : m.setup) instrument::expand(c, {{"tone_hz", "1"}}, 1e8, out, error);
            // The text read as a reply by this section: a number only as kNumber.
            instrument::ReplyReading r = instrument::read_reply(m, text);
            fuzz::check(r.kind == instrument::ReplyReading::kNumber || r.value == 0, "a value for no reading");
        }
        for (const instrument::SourceSpec& s : p.sources)
            fuzz::check(!s.present || (!s.setup.empty() && !s.off.empty()), "a signal without its setup or off");
        p.matches(text);
    } else {
        fuzz::check(names_a_line(error, "f.ins", lines), "a profile error that names no line of the file");
    }

    // Rows that share a value (the first letter of the label) and rows that
    // step nothing ('?' in the label), so the clash and the missing row are
    // reached as well.
    instrument::Targets t([](const std::string&, const std::string& row, int bw) {
        if (row.find('?') != std::string::npos) return std::vector<std::string>{};
        std::string v = row.substr(0, 1);
        if (bw < 0) return std::vector<std::string>{v + "w", v + "n"};
        return std::vector<std::string>{v + (bw ? "w" : "n")};
    });
    std::vector<instrument::Target> out;
    std::vector<std::string> problems;
    t.parse(text, "t.txt", out, problems);
    std::vector<bool> bad(lines + 1, false);
    for (const std::string& problem : problems) {
        fuzz::check(names_a_line(problem, "t.txt", lines) && problem.rfind("t.txt: ", 0) != 0,
                    "a targets problem that names no line of the file");
        long line = std::strtol(problem.c_str() + 6, nullptr, 10);
        fuzz::check(line >= 1 && static_cast<size_t>(line) <= lines && !bad[line], "two problems for one line");
        if (line >= 1 && static_cast<size_t>(line) <= lines) bad[line] = true;
    }
    for (const instrument::Target& x : out) {
        fuzz::check(x.line >= 1 && static_cast<size_t>(x.line) <= lines, "a target from no line of the file");
        fuzz::check(x.line < 1 || static_cast<size_t>(x.line) > lines || !bad[x.line], "a bad line kept");
        fuzz::check(x.kind != instrument::Target::kValue || x.tol >= 0, "a target number without a tolerance");
        fuzz::check(!x.values.empty(), "a target of no value");
        fuzz::check(x.bw >= -1 && x.bw <= 1 && (!x.has_min || x.kind == instrument::Target::kMax),
                    "a bandwidth or a least reading out of place");
    }
    t.set(out, out);
    for (const instrument::Target& x : out)
        for (const std::string& v : x.values) t.find(v, x.bw < 0 ? 1 : x.bw, x.band);

    double v;
    for (int field = 1; field <= 3; ++field) instrument::reply_number(text, field, v);
    for (const std::string& c : instrument::split_commands(text))
        fuzz::check(!c.empty() && c.front() != ' ' && c.back() != ' ', "a command empty or with its outer blanks");
    // Any number between any two units: converted only within a family, and finite.
    if (size >= 10) {
        double x;
        std::memcpy(&x, data, sizeof x);
        const instrument::Unit from = static_cast<instrument::Unit>(data[8] % 10),
                               to = static_cast<instrument::Unit>(data[9] % 10);
        double out = 0;
        bool ok = instrument::convert(x, from, to, out);
        fuzz::check(!ok || instrument::convertible(from, to), "a conversion between two families");
        fuzz::check(!ok || std::isfinite(out), "a conversion to no number");
    }
    return 0;
}
