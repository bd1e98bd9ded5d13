// F5, F6 and F7 on the alignment screens: a row, or every row that has a
// target, aligned or verified automatically with the bench's instrument.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "alignment/alignScreen.h"
#include "alignment/autoAlign.h"
#include "alignment/benchInstrument.h"
#include "alignment/targetValues.h"
#include "link/radio_link.h"
#include "link/tuneDataFormat.h"
#include "pc/pc.h"
#include "state/globals.h"
#include "state/bands.h"
#include "state/alignRecord.h"
#include "state/allRadioData.h"
#include "toolkit/colours.h"
#include "toolkit/zMenu.h"
#include "toolkit/zNotice.h"
#include "toolkit/zScreenArea.h"

namespace {

// At column 2, text wrapped to 70 characters leaves eight of the 80 screen columns for the
// notice's frame.
constexpr size_t kNoticeWidth = 70;
constexpr int kScreenRows = 25, kScreenCols = 80;

std::string band_name() { return band_info(curr_band).name; }

const char* bandwidth_name(int wide) { return wide ? "Wide" : "Narrow"; }


// A row's line in the results of F6 and F7, and the reason under it where
// the row did not pass.
struct RowResult {
    std::string label, value, reading, target, steps, result, reason;
};

std::string result_line(const RowResult& r) {
    // Each column but the last has one figure for both width and precision, so a short text is
    // padded, a long one is cut and the columns stay in line. The result starts after 64
    // characters, which leaves room in `buf` for the longest word of result_word.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%-15.15s %-10.10s %-9.9s %-19.19s %5.5s  %s", r.label.c_str(), r.value.c_str(),
                  r.reading.c_str(), r.target.c_str(), r.steps.c_str(), r.result.c_str());
    std::string s = buf;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// An open target, and one whose unit is "-", is shown by its words alone.
std::string target_with_unit(const instrument::Target& t) {
    std::string s = autoAlign::target_words(t);
    if (t.kind != instrument::Target::kOpen && t.unit != "-") s += " " + t.unit;
    return s;
}

// What the box and the record call an outcome.
const char* result_word(const autoOutcome& o, bool verify) {
    switch (o.kind) {
        case autoOutcome::kReached: return "pass";
        // The same outcome is a verdict when verifying, but only the end of a search when
        // aligning.
        case autoOutcome::kNotReached: return verify ? "fail" : "not reached";
        case autoOutcome::kCancelled: return "stopped";
        case autoOutcome::kFault: return "fault";
        case autoOutcome::kRefused: return "refused";
        case autoOutcome::kRadio: return "not taken";
    }
    return "";
}

// The results of a run until a key: a line a row, a reason under each that
// did not pass.
void show_results(const std::string& title, const std::vector<RowResult>& rows) {
    std::string text = title + "\n\n" +
                       result_line({"Row", "Value", "Reading", "Target", "Steps", "Result", ""}) + "\n";
    constexpr int kFrame = 4;  // the box's frame and the lines of title, blank and key
    // 25 - 2 - 4 - 2 leaves 17 lines, shared by the rows and their reasons. Rows past that are
    // left out of the box.
    int room = kScreenRows - 2 - kFrame - 2;
    for (const RowResult& r : rows) {
        if (room-- <= 0) break;
        text += result_line(r) + "\n";
        // The row has already taken its line, so its reason needs one more. A row on the last free
        // line stands without it.
        if (!r.reason.empty() && room > 0) {
            --room;
            std::string reason = "  " + r.reason;
            // 71 characters and three dots make 74, which with the four columns of the frame still
            // fits the screen.
            if (reason.size() > 74) reason = reason.substr(0, 71) + "...";
            text += reason + "\n";
        }
    }
    text += "\n   Press any key";
    size_t width = 0, lines = 1;
    for (size_t from = 0, nl; from <= text.size(); from = nl + 1, ++lines) {
        nl = text.find('\n', from);
        if (nl == std::string::npos) nl = text.size();
        width = std::max(width, nl - from);
        if (nl == text.size()) break;
    }
    // Centred with four columns and two rows added for the frame, so a width of 70 starts at
    // column 3. The lower bounds keep a large box from starting left of column 0 or above row 1.
    int col = std::max(0, (kScreenCols - static_cast<int>(width) - 4) / 2);
    int row = std::max(1, (kScreenRows - static_cast<int>(lines) - 2) / 2);
    zNotice box(row, col, menu2_atr, text.c_str(), 0);
    box.wait();
}

}  // namespace

// Label and value share one string, so at most kLabelWidth characters are read and the padding
// blanks are then dropped. A row outside the list gives an empty label.
std::string alignScreen::label(int row) const {
    const char* text = row >= 1 && row <= rows_.count && rows_.items ? rows_.items[row - 1] : "";
    std::string s(text, strnlen(text, kLabelWidth));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Does nothing while the screen is closed, when message_ is null. The flush comes at once because
// a caller may go on to a long wait, as autoKey does when it connects.
void alignScreen::say(const std::string& text) {
    if (!message_) return;
    message_->normal();
    message_->rowcol(0, 0);
    message_->puts(autoAlign::fit(text).c_str());
    message_->cleareol();
    pc::the_pc().flush();
}

// Leaves the binding in bound_ even when it returns false: autoRun then reads bound_.why and
// bound_.value from it, and targetOf and recordRun work from the same binding. `r` is filled in
// only on true.
bool alignScreen::describe(int row, autoRow& r) {
    bound_ = bind(row);
    if (!bound_.value || !bound_.what || bound_.why) return false;
    int16_t* v = bound_.value;
    r.label = label(row);
    // A negative `wide` marks a value that belongs to no one bandwidth; it goes by the one the
    // panel is on. targetOf must choose the same way, or the name and the target would disagree.
    r.band = bandwidth_name(bound_.what->wide >= 0 ? bound_.what->wide : d_.wide);
    r.max = bound_.what->max;
    r.value = *v;
    // A step takes the same path as a key, so it is recorded and redrawn alike. It counts as taken
    // only if the field ends at exactly the value asked for. With the default action and a max of
    // 100, a step to 120 is clamped to 100 and comes back as kNotTaken, even if the radio took the
    // 100.
    r.step = [this, row, v](int to) {
        Act a = rowAction(row, kSet, static_cast<int16_t>(to));
        if (a.givenUp) return autoRow::kGivenUp;
        return a.taken && *v == to ? autoRow::kTaken : autoRow::kNotTaken;
    };
    return true;
}

// Valid only after describe() has bound the row, since the value and its bandwidth come from
// bound_.
const instrument::Target* alignScreen::targetOf(const std::string& band) const {
    if (!bound_.what) return nullptr;
    int wide = bound_.what->wide >= 0 ? bound_.what->wide : d_.wide;
    return bench.targets().find(target_value_name(*bound_.what), wide, band);
}

void alignScreen::restoreBand(int16_t wide) {
    if (d_.wide == wide) return;
    // The old bandwidth is kept so that d_.wide can go back to it if the switch is given up;
    // otherwise the data would name a bandwidth the radio is not on. The fresh Act matters too: an
    // Esc that ended the row's last step does not stop this command.
    int16_t was = d_.wide;
    d_.wide = wide;
    Act a{kSet};
    if (!toChannel(a) || a.givenUp) d_.wide = was;  // the radio was not switched back
}

alignScreen::RowRun alignScreen::autoRun(int row, bool verify, autoAlign& runner, const autoRow::Lead& point) {
    RowRun rr;
    // A row that switches the bandwidth (SQ Narrow) leaves it as it found it.
    const int16_t wideBefore = d_.wide;
    autoRow r;
    // describe() must come before targetOf and the reads of bound_ below, which would otherwise
    // still see the row bound before.
    const bool steps = describe(row, r);
    r.point = point;
    rr.name = r.name();
    rr.what = bound_.what;
    rr.target = targetOf(band_name());
    // Read before the run, whose steps write to this same field.
    if (bound_.value) rr.value = *bound_.value;
    if (!steps) {
        // A row with a reason is recorded as skipped, whether or not it has a target. One without
        // a reason stays kNone and leaves no trace in the record.
        if (bound_.why) {
            rr.kind = RowRun::kSkipped;
            rr.why = bound_.why;
            recordRun(row, rr.target, autoOutcome{}, verify, true);
        }
        return rr;
    }
    // Without a target nothing is sent to the radio and nothing is recorded.
    if (!rr.target) {
        rr.kind = RowRun::kNoTarget;
        return rr;
    }
    rr.kind = RowRun::kRan;
    // The channel frequency is held in MHz and handed on in Hz: 155.5 becomes 155500000.
    double freq_hz = d_.chFreq[chIndex(d_.channel)] * 1e6;
    rr.o = verify ? runner.verify(r, *rr.target, freq_hz) : runner.align(r, *rr.target, freq_hz);
    // Done whatever the outcome, so that a fault or an Esc in the middle of a row does not leave
    // the next row on the wrong bandwidth.
    restoreBand(wideBefore);
    recordRun(row, rr.target, rr.o, verify);
    return rr;
}

// F5 and F6 align and F7 verifies; F5 differs in taking one row and in reporting that row's own
// text instead of a count. Each way out hands the keys typed meanwhile back through
// give_back_keys().
void alignScreen::autoKey(uint16_t key) {
    const bool verify = key == pc::key::F7;
    std::string why;
    // Said before ready(), and only when there is an address to connect to and no open session, so
    // the wait is explained.
    if (!bench.session().is_open() && !bench.address().empty()) say("Connecting to " + bench.address() + " ...");
    if (!bench.ready(why)) {
        say(why);
        menu_->hold_comment();
        bench.give_back_keys();
        return;
    }
    std::vector<int> rows;
    if (key == pc::key::F5) {
        rows.push_back(menu_->current());
    } else {
        // Rows count from 1 and the bits of allowed_ from 0.
        for (int r = 1; r <= rows_.count; ++r)
            if (allowed_.test(r - 1)) rows.push_back(r);
    }
    const std::string band = band_name();
    // Taken before the loop, as a row may switch d_.wide and the switch back can be given up; the
    // title names the bandwidth the run began on.
    const int16_t panelWide = d_.wide;
    autoAlign runner(bench.instruments(), bench.waiter(), [this](const std::string& s) { say(s); });
    // `asked` counts the rows that ran and those skipped, but not those without a target. Of five
    // rows with one lacking a target, one skipped and two of the other three passing, the summary
    // says 2 of 4.
    int asked = 0, met = 0;
    std::string first_miss, last;
    bool stopped = false;
    std::vector<RowResult> results;
    for (int row : rows) {
        const std::string lab = label(row);
        // An Esc typed as the run goes from one row to the next stops it too.
        if (bench.esc_pending()) {
            last = std::string(name_) + ": stopped before " + lab;
            results.push_back({lab, "", "", "", "", "stopped", ""});
            stopped = true;
            break;
        }
        RowRun rr = autoRun(row, verify, runner);
        const instrument::Target* t = rr.target;
        // Such a row has nothing to report, so it gets neither a line nor a count.
        if (rr.kind == RowRun::kNone) continue;
        if (rr.kind == RowRun::kSkipped) {
            ++asked;
            last = lab + ": " + rr.why;
            if (first_miss.empty()) first_miss = last;
            results.push_back({lab, std::to_string(rr.value), "", t ? target_with_unit(*t) : "", "", "skipped", rr.why});
            continue;
        }
        if (rr.kind == RowRun::kNoTarget) {
            if (key == pc::key::F5) {
                // The name is the label, a comma, a blank and the bandwidth. Cutting the label's
                // length plus 2 from "TX Power, Wide" leaves "Wide".
                last = lab + ": no target for " + band + ", " + rr.name.substr(lab.size() + 2) + " in targets.txt";
                // What a target line for it would measure, as the table of values says.
                if (rr.what->measure.what)
                    last += std::string(" (") + rr.what->measure.what +
                            (rr.what->measure.unit ? std::string(", ") + rr.what->measure.unit : "") + ")";
            }
            results.push_back({lab, std::to_string(rr.value), "", "", "", "no target", ""});
            continue;
        }
        ++asked;
        const autoOutcome& o = rr.o;
        // Notes are put in front one by one, so they end up in reverse order: n1 and n2 give "n2;
        // n1; text".
        last = o.text;
        // A profile that gives no unit is said once, with the result.
        for (const std::string& n : o.notes) last = n + "; " + last;
        // The value column shows a change as "40 -> 52", but a single figure when verifying or
        // when the value ended where it began.
        RowResult res{lab,
                      verify || o.from == o.to ? std::to_string(o.to)
                                               : std::to_string(o.from) + " -> " + std::to_string(o.to),
                      o.measured ? autoAlign::reading_words(o.reading, *t) : "",
                      target_with_unit(*t),
                      std::to_string(o.steps),
                      result_word(o, verify),
                      ""};
        // A cancelled row needs no reason, its result word says it all. For the others the leading
        // row name is erased, with its colon and blank, because the line above already names the
        // row.
        if (!o.ok() && o.kind != autoOutcome::kCancelled) {
            std::string reason = o.text;
            if (reason.rfind(rr.name + ": ", 0) == 0) reason.erase(0, rr.name.size() + 2);
            res.reason = reason;
        }
        results.push_back(res);
        if (o.ok())
            ++met;
        else if (first_miss.empty())
            first_miss = o.text;
        // The notice closes the instrument, so the remaining rows could not be measured and the
        // run ends here.
        if (o.kind == autoOutcome::kFault) {
            fault_notice(o);
            stopped = true;
            break;
        }
        if (o.kind == autoOutcome::kCancelled) {
            stopped = true;
            break;
        }
    }
    const std::string title = std::string(name_) + ", " + bandwidth_name(panelWide);
    if (key != pc::key::F5) {
        // If the run was stopped before any row counted, neither branch applies and `last` keeps
        // the text that says where it stopped.
        if (asked > 0)
            last = title + ": " + std::to_string(met) + " of " + std::to_string(asked) +
                   (verify ? " rows pass" : " rows aligned") + (stopped ? ", stopped" : "");
        else if (!stopped)
            last = title + ": no row has a target for " + band + " in targets.txt";
        if (!results.empty() && asked > 0) {
            for (size_t i = results.size(); i < rows.size(); ++i)
                results.push_back({label(rows[i]), "", "", "", "", "not run", ""});
            say(last);
            show_results(last, results);
        }
        // Added after the box has used `last` as its title, so the first miss appears on the
        // message line only.
        if (!first_miss.empty() && asked > 0) last += "; " + first_miss;
    }
    say(last);
    menu_->hold_comment();
    // What was typed while the instrument was awaited comes after the run.
    bench.give_back_keys();
}

void alignScreen::fault_notice(const autoOutcome& o) {
    // The connection is closed; the next F5, F6 or F7 tries it again.
    bench.fault();
    zNotice notice(9, 2, warning_atr, (wrap_words(o.text, kNoticeWidth) + "\n\n   Press any key").c_str(), 0);
    notice.wait();
}

// Asks neither bench.ready() nor for the keys back, as autoKey does; both are left to the caller.
// The result is false only for a stop between rows, and only then is `stopped_at` written. An Esc
// inside a row reaches `done` as kCancelled, and a run that `done` ends still returns true.
bool alignScreen::run_rows(const char* title, const std::vector<int>& rows, bool verify,
                          const std::function<autoRow::Lead(size_t)>& point,
                          const std::function<bool(size_t, const RowRun&)>& done, size_t& stopped_at) {
    open(title);
    autoAlign runner(bench.instruments(), bench.waiter(), [this](const std::string& s) { say(s); });
    bool stopped = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Another radio on the line: the screen closes, the cycle starts again.
        if (the_link().other_radio() || bench.esc_pending()) {
            stopped = true;
            stopped_at = i;
            break;
        }
        menu_->highlight(rows[i]);
        RowRun rr = autoRun(rows[i], verify, runner, point(i));
        // The row's text follows d_.wide on the test-channel screens, so it is formatted again
        // after autoRun may have switched the bandwidth back.
        format(rows[i]);
        menu_->refresh();
        // The notice waits for its key before `done` hears of the fault, so the caller need not
        // tell it again.
        if (rr.kind == RowRun::kRan && rr.o.kind == autoOutcome::kFault) fault_notice(rr.o);
        if (!done(i, rr)) break;
    }
    // Reached from each way out of the loop, so end() runs and the list is taken away after a stop
    // as well.
    close();
    return !stopped;
}

// Reads the row from bound_, so it must be called before another row is bound.
void alignScreen::recordRun(int row, const instrument::Target* t, const autoOutcome& o, bool verify,
                            bool skipped) const {
    recordChange where;
    where.screen = name_;
    where.name = label(row);
    // Channel and bandwidth where the value has them, as its steps are recorded.
    if (bound_.what) {
        where.channel = bound_.what->perChannel ? d_.channel : 0;
        where.wide = bound_.what->wide;
    }
    const std::string target = t ? target_with_unit(*t) : "-";
    // Nothing was measured or stepped: the line carries the present value as both from and to, no
    // reading and no steps.
    if (skipped || !t) {
        // A row that could not be measured as it stands.
        int16_t v = bound_.value ? *bound_.value : 0;
        where.from = where.to = v;
        std::string why = std::string("skipped: ") + (bound_.why ? bound_.why : "");
        if (verify)
            alignrecord.verified(where, "", target, why);
        else
            alignrecord.autoRun({where, "", target, 0, why, 0, ""});
        return;
    }
    where.from = static_cast<int16_t>(o.from);
    where.to = static_cast<int16_t>(o.to);
    std::string reading;
    // Without a measurement o.reading is not used and the field stays empty. With neighbours the
    // text has the form "reading (40: reading, 42: reading)".
    if (o.measured) {
        reading = autoAlign::reading_words(o.reading, *t);
        if (!o.around.empty()) {
            // A peak or a boundary: the neighbours read with it.
            reading += " (";
            for (size_t i = 0; i < o.around.size(); ++i)
                reading += (i ? ", " : "") + std::to_string(o.around[i].first) + ": " +
                           autoAlign::reading_words(o.around[i].second, *t);
            reading += ")";
        }
    }
    std::string result;
    // These words differ from those of the box. An alignment that reached its target is recorded
    // with an empty result, and one that did not names the best value found with its reading. A
    // fault and a step the radio did not take both read "stopped:" with their text.
    switch (o.kind) {
        case autoOutcome::kReached: result = verify ? "pass" : ""; break;
        case autoOutcome::kNotReached:
            result = verify ? "fail"
                            : "target not reached, best " + std::to_string(o.best) + ": " +
                                  autoAlign::reading_words(o.best_reading, *t);
            break;
        case autoOutcome::kCancelled: result = "stopped"; break;
        case autoOutcome::kRefused: result = "refused: " + o.text; break;
        case autoOutcome::kFault:
        case autoOutcome::kRadio: result = "stopped: " + o.text; break;
    }
    std::string by;
    // Several instruments are joined as "A + B".
    for (const std::string& n : o.instruments) by += (by.empty() ? "" : " + ") + n;
    if (verify) {
        if (o.kind == autoOutcome::kNotReached && !o.text.empty()) {
            // What follows the marker is kept as the reason; 6 is the length of "FAIL, ". A text
            // ending in "FAIL, 0.4 low" gives "fail: 0.4 low", and one without the marker leaves
            // plain "fail".
            size_t comma = o.text.find("FAIL, ");
            if (comma != std::string::npos) result += ": " + o.text.substr(comma + 6);
        }
        alignrecord.verified(where, reading, target, result, by);
        return;
    }
    alignrecord.autoRun({where, reading, target, o.steps, result, o.readings, by});
}
