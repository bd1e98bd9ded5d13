/*
 * Turns the text of a procedure file into a list of points, then narrows that list to one band.
 * Parsing checks each line against the screen tables and expands every * into separate points;
 * points_for_band then looks up a target for each point. Neither stops at a bad entry: they add a
 * message with file and line and go on, so one reading shows all that is wrong. The caller has to
 * look at the problems before using the points.
 */
#include "alignment/procedure.h"

#include <strings.h>

#include "alignment/alignScreen.h"
#include "alignment/screens.h"
#include "alignment/targetValues.h"
#include "alignment/targets.h"
#include "instrument/text_file.h"
#include "pc/dosfs.h"
#include "state/radioValues.h"

namespace {

bool same_word(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The channels of a field: 1 High, 2 Mid, 3 Low; empty when it is none of them.
std::vector<int16_t> channels_of(const std::string& f) {
    if (f == "*") return {1, 2, 3};
    for (int16_t c = 1; c <= 3; ++c)
        if (same_word(f, channel_word(c))) return {c};
    return {};
}

std::vector<int16_t> bandwidths_of(const std::string& f) {
    // Wide stands first, so a * runs Wide before Narrow.
    if (f == "*") return {1, 0};
    for (int16_t w : {1, 0})
        if (same_word(f, bandwidth_word(w))) return {w};
    return {};
}

}  // namespace

const char* channel_word(int16_t channel) {
    // Holds just three words, so the channel must be 1 to 3.
    static const char* const kWords[] = {"High", "Mid", "Low"};
    return kWords[chIndex(channel)];
}

const char* bandwidth_word(int16_t wide) { return wide ? "Wide" : "Narrow"; }

std::string point_words(const ProcedurePoint& p, bool with_screen) {
    const screenRow& r = p.screen->rows[static_cast<size_t>(p.row - 1)];
    return (with_screen ? std::string(p.screen->title) + ", " : std::string()) + rowLabel(r) + ", " +
           channel_word(p.channel) + ", " + bandwidth_word(p.wide);
}

void parse_procedure(const std::string& text, const std::string& file, ProcedureFile& out) {
    out.path = file;
    // Counts blank and comment lines too, so that the number in a message is the line in the file.
    // The lambda holds it by reference and sees the current value.
    int n = 0;
    auto bad = [&](const std::string& what) { out.problems.push_back(file + ":" + std::to_string(n) + ": " + what); };
    for (const std::string& line : instrument::lines_of(text)) {
        ++n;
        std::vector<std::string> f;
        std::vector<bool> quoted;
        std::string why;
        if (!instrument::fields_of(line, f, quoted, why)) {
            bad(why);
            continue;
        }
        if (f.empty()) continue;
        // The size is tested first, as quoted[1] needs a second field to exist.
        if (f.size() != 4 || !quoted[1]) {
            bad("expected: screen \"row\" channel bandwidth");
            continue;
        }
        const screenTable* table = screen_named(f[0]);
        if (!table) {
            bad("unknown screen " + f[0] + " (" + screen_names() + ")");
            continue;
        }
        int row = 0;
        // Stays 0 when no label matches; otherwise it is the table index plus 1 and ends the loop.
        // The label has to match exactly, capitals included, unlike the channel and bandwidth
        // words.
        for (size_t i = 0; i < table->rows.size() && !row; ++i)
            if (f[1] == rowLabel(table->rows[i])) row = static_cast<int>(i) + 1;
        if (!row) {
            bad(std::string(table->title) + " has no row \"" + f[1] + "\"");
            continue;
        }
        std::vector<int16_t> channels = channels_of(f[2]);
        if (channels.empty()) {
            bad("unknown channel " + f[2] + " (High, Mid, Low or *)");
            continue;
        }
        std::vector<int16_t> widths = bandwidths_of(f[3]);
        if (widths.empty()) {
            bad("unknown bandwidth " + f[3] + " (Wide, Narrow or *)");
            continue;
        }
        const screenRow& r = table->rows[static_cast<size_t>(row - 1)];
        if (table->on == rowsOn::kMidWide) {
            // General and Tone set the three channels from Mid, each row in its own bandwidth.
            const int16_t own = radio_value(r.value).wide == 0 ? 0 : 1;
            // The field's text is tested because * has expanded to 1, 2, 3 by now, and its first
            // entry would look like High.
            if (f[2] != "*" && channels[0] != 2) {
                bad(std::string(table->title) + " sets all three channels from Mid: the channel is Mid or *");
                continue;
            }
            if (f[3] != "*" && widths[0] != own) {
                bad(f[1] + " is aligned in " + bandwidth_word(own) + ": the bandwidth is " + bandwidth_word(own) +
                    " or *");
                continue;
            }
            channels = {2};
            widths = {own};
        } else if (f[3] == "*" && &rowValue(r, table->on, 1) == &rowValue(r, table->on, 0)) {
            // Both bandwidths lead to the same value object, so two points would run the same
            // value twice. A line that names Narrow itself is left as Narrow.
            widths = {1};  // one value for both bandwidths
        }
        // Channel is the outer loop: "* *" gives High Wide, High Narrow, Mid Wide and so on, six
        // points that share one line number.
        for (int16_t c : channels)
            for (int16_t w : widths) out.points.push_back({table, row, c, w, n});
    }
}

ProcedureFile read_procedure(const std::string& shipped, const std::string& local) {
    ProcedureFile p;
    // A negative size means there is no such file. A local file that exists but cannot be read is
    // reported below; the shipped one does not step in for it.
    const std::string& path = !local.empty() && dosfs::file_size(local.c_str()) >= 0 ? local : shipped;
    std::string text, error;
    if (!instrument::read_text_file(path, text, error)) {
        p.path = path;
        p.problems.push_back(error);
        return p;
    }
    parse_procedure(text, path, p);
    return p;
}

std::string shipped_procedure_path() { return instrument::shipped_file_path("procedure.txt"); }

std::vector<ProcedurePoint> points_for_band(const ProcedureFile& p, const instrument::Targets& targets,
                                            const std::string& band_name, bool always_wide,
                                            std::vector<std::string>& problems) {
    std::vector<ProcedurePoint> out;
    for (const ProcedurePoint& pt : p.points) {
        // Left out without a message, since a file written for all bands may well hold narrow
        // points.
        if (always_wide && pt.wide == 0) continue;
        const screenRow& r = pt.screen->rows[static_cast<size_t>(pt.row - 1)];
        const radioValue& v = rowValue(r, pt.screen->on, pt.wide);
        // A value tied to one bandwidth is looked up under that one, any other under the point's.
        if (!targets.find(target_value_name(v), v.wide >= 0 ? v.wide : pt.wide, band_name)) {
            problems.push_back(p.path + ":" + std::to_string(pt.line) + ": no target for " + point_words(pt) +
                               " on " + band_name + " in targets.txt");
            continue;
        }
        out.push_back(pt);
    }
    return out;
}
