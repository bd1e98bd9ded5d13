// F5, F6 and F7 on the alignment screens: a row, or every row that has a
// target, aligned or verified automatically with the bench's instrument.
#include <cstring>
#include <string>
#include <vector>

#include "alignment/alignScreen.h"
#include "alignment/autoAlign.h"
#include "alignment/benchInstrument.h"
#include "pc/pc.h"
#include "state/BandSelect.h"
#include "state/alignRecord.h"
#include "state/allRadioData.h"
#include "state/colours.h"
#include "toolkit/zMenu.h"
#include "toolkit/zNotice.h"
#include "toolkit/zScreenArea.h"

namespace {

constexpr size_t kNoticeWidth = 70;

std::string band_name() {
    int b = bandSelect.band >= 0 && bandSelect.band <= 6 ? bandSelect.band : 0;
    std::string s = band_str[b];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A notice's text in lines of at most kNoticeWidth, broken at blanks.
std::string wrapped(const std::string& text) {
    std::string out, line;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find(' ', from);
        std::string word = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > kNoticeWidth) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

}  // namespace

std::string alignScreen::label(int row) const {
    const char* text = row >= 1 && row <= rows_.count && rows_.items ? rows_.items[row - 1] : "";
    std::string s(text, strnlen(text, kLabelWidth));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void alignScreen::say(const std::string& text) {
    if (!message_) return;
    message_->normal();
    message_->rowcol(0, 0);
    message_->puts(autoAlign::fit(text).c_str());
    message_->cleareol();
    pc::the_pc().flush();
}

bool alignScreen::describe(int row, autoRow& r) {
    query_ = Query{};
    rowAction(row, kQuery);
    if (!query_.value) return false;
    int16_t* v = query_.value;
    r.label = label(row);
    r.max = query_.what->max;
    r.value = *v;
    r.step = [this, row, v](int to) {
        set_to_ = static_cast<int16_t>(to);
        rowAction(row, kSet);
        if (given_up_) return autoRow::kGivenUp;
        return taken_ && *v == to ? autoRow::kTaken : autoRow::kNotTaken;
    };
    return true;
}

void alignScreen::autoKey(uint16_t key) {
    const bool verify = key == pc::key::F7;
    std::string why;
    if (!bench.ready(why)) {
        say(why);
        menu_->hold_comment();
        return;
    }
    std::vector<int> rows;
    if (key == pc::key::F5) {
        rows.push_back(menu_->current());
    } else {
        for (int r = 1; r <= rows_.count; ++r)
            if (allowed_.test(r - 1)) rows.push_back(r);
    }
    const std::string band = band_name();
    autoAlign runner(bench.session(), bench.waiter(), [this](const std::string& s) { say(s); });
    int asked = 0, met = 0;
    std::string first_miss, last;
    bool stopped = false;
    for (int row : rows) {
        const std::string lab = label(row);
        const instrument::Target* t = bench.targets().find(std::string(autoName()) + "/" + lab, d_.wide, band);
        if (!t) {
            if (key == pc::key::F5) {
                last = lab + ": no target for " + band + " in targets.txt";
                // What a target line for it would measure, as the table of values says.
                const radioValue* v = find_radio_value(lab.c_str(), d_.wide);
                if (v && v->measure.what)
                    last += std::string(" (") + v->measure.what +
                            (v->measure.unit ? std::string(", ") + v->measure.unit : "") + ")";
            }
            continue;
        }
        autoRow r;
        if (!describe(row, r)) {
            if (query_.why) {
                ++asked;
                last = lab + ": " + query_.why;
                if (first_miss.empty()) first_miss = last;
            }
            continue;
        }
        ++asked;
        double freq_hz = d_.chFreq[chIndex(d_.channel)] * 1e6;
        autoOutcome o = verify ? runner.verify(r, *t, freq_hz) : runner.align(r, *t, freq_hz);
        recordRun(row, *t, o, verify);
        last = o.text;
        if (o.ok())
            ++met;
        else if (first_miss.empty())
            first_miss = o.text;
        if (o.kind == autoOutcome::kFault) {
            // The connection is closed; the next F5, F6 or F7 tries it again.
            bench.fault();
            zNotice notice(9, 2, warning_atr, (wrapped(o.text) + "\n\n   Press any key").c_str(), 0);
            notice.wait();
            stopped = true;
            break;
        }
        if (o.kind == autoOutcome::kCancelled) {
            stopped = true;
            break;
        }
    }
    if (key != pc::key::F5 && !stopped && asked > 0) {
        last = std::string(name_) + ": " + std::to_string(met) + " of " + std::to_string(asked) +
               (verify ? " rows pass" : " rows aligned");
        if (!first_miss.empty()) last += "; " + first_miss;
    } else if (key != pc::key::F5 && asked == 0 && !stopped) {
        last = std::string(name_) + ": no row has a target for " + band + " in targets.txt";
    }
    say(last);
    menu_->hold_comment();
}

void alignScreen::recordRun(int row, const instrument::Target& t, const autoOutcome& o, bool verify) const {
    if (o.kind == autoOutcome::kRefused || (verify && o.kind != autoOutcome::kReached && o.kind != autoOutcome::kNotReached))
        return;
    recordChange where;
    where.screen = name_;
    where.name = label(row);
    // Channel and bandwidth where the value has them, as its steps are recorded.
    if (query_.what) {
        where.channel = query_.what->perChannel ? d_.channel : 0;
        where.wide = query_.what->wide;
    }
    where.from = static_cast<int16_t>(o.from);
    where.to = static_cast<int16_t>(o.to);
    const bool measured = o.kind == autoOutcome::kReached || o.kind == autoOutcome::kNotReached;
    std::string reading;
    if (measured)
        reading = t.kind == instrument::Target::kOpen ? (o.reading >= 0.5 ? "open" : "closed")
                                                       : autoAlign::reading_words(o.reading, t.unit);
    std::string target = autoAlign::target_words(t);
    if (t.kind != instrument::Target::kOpen && t.unit != "-") target += " " + t.unit;
    if (verify) {
        alignrecord.verified(where, reading, target, o.ok());
        return;
    }
    recordAuto run{where, reading, target, o.steps, ""};
    if (o.kind == autoOutcome::kNotReached) run.result = "target not reached";
    if (o.kind == autoOutcome::kCancelled) run.result = "stopped";
    if (o.kind == autoOutcome::kFault || o.kind == autoOutcome::kRadio) run.result = "stopped: " + o.text;
    alignrecord.autoRun(run);
}
