// The shipped profiles of the bench families against their doubles.  Each
// profile is read key by key and played as a run plays it: the link's
// set-up, identify, init, sync, then every measurement's setup, trigger and
// query, and the sources' setup and off.  Every command must be taken
// without an error or an unwanted reply, every reading must be the
// stand-in radio's figure once its unit is converted, and without a signal
// nothing may pass for a reading (carrier off, squelch closed).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "doubles/wire.h"

namespace {

using Keys = std::map<std::string, std::vector<std::string>>;  // a key's values, one a line, in order

struct Ins {
    std::map<std::string, Keys> sections;
    std::vector<std::string> problems;
    bool has(const std::string& s) const { return sections.count(s) != 0; }
    // A single value, or `otherwise`.
    std::string get(const std::string& s, const std::string& key, const std::string& otherwise = "") const {
        auto sec = sections.find(s);
        if (sec == sections.end()) return otherwise;
        auto k = sec->second.find(key);
        return k == sec->second.end() ? otherwise : k->second.front();
    }
};

const std::set<std::string> kInstrumentKeys = {"name",    "match", "init",          "error", "timeout_ms",
                                               "identify", "connect", "sync",        "recover", "eol",
                                               "answers", "ok",    "split",         "level_max_dbm"};
const std::set<std::string> kMeasureKeys = {
    "setup",   "query",  "field",        "scale",     "settle_ms", "average",       "unit",
    "pattern", "lines",  "status_field", "status_ok", "invalid",   "invalid_above", "retry",
    "threshold", "pre",  "after_step",   "setup_settle_ms"};
const std::set<std::string> kMeasures = {"power", "deviation", "sinad", "squelch", "audio", "carrier"};
const std::set<std::string> kCommandKeys = {"connect", "init", "recover", "setup", "pre", "after_step", "off"};

// A # at the start of a line or after a blank starts a comment.
std::string without_comment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

Ins read_ins(const std::string& path) {
    Ins ins;
    std::ifstream f(path);
    if (!f) ins.problems.push_back("cannot read " + path);
    std::string raw, section;
    for (int n = 1; std::getline(f, raw); ++n) {
        std::string line = trim(without_comment(raw)), where = path + ":" + std::to_string(n) + ": ";
        if (line.empty()) continue;
        if (line.front() == '[') {
            section = trim(line.substr(1, line.size() - 2));
            if (section != "instrument" && section != "rf_source" && section != "af_source" && !kMeasures.count(section))
                ins.problems.push_back(where + "unknown section " + line);
            ins.sections[section];
            continue;
        }
        size_t eq = line.find('=');
        std::string key = trim(line.substr(0, eq)), value = eq == std::string::npos ? "" : trim(line.substr(eq + 1));
        const std::set<std::string>& known = section == "instrument"                          ? kInstrumentKeys
                                             : section == "rf_source" || section == "af_source" ? kCommandKeys
                                                                                                : kMeasureKeys;
        if (eq == std::string::npos || value.empty() || !known.count(key) ||
            (section.find("_source") != std::string::npos && key != "setup" && key != "off"))
            ins.problems.push_back(where + "not a key of [" + section + "]: " + line);
        auto& values = ins.sections[section][key];
        if (!values.empty() && !kCommandKeys.count(key)) ins.problems.push_back(where + key + " given twice");
        values.push_back(value);
    }
    return ins;
}

// A COMMANDS key's commands: its lines in order, each cut at ';' outside quotes.
std::vector<std::string> commands(const Ins& ins, const std::string& section, const std::string& key) {
    std::vector<std::string> out;
    auto sec = ins.sections.find(section);
    if (sec == ins.sections.end() || !sec->second.count(key)) return out;
    bool cut = ins.get("instrument", "split", ";") == ";";
    for (const std::string& value : sec->second.at(key)) {
        std::string one;
        char quote = 0;
        for (char c : value) {
            if (quote && c == quote) quote = 0;
            else if (!quote && (c == '\'' || c == '"')) quote = c;
            if (cut && !quote && c == ';') {
                out.push_back(trim(one));
                one.clear();
            } else {
                one += c;
            }
        }
        out.push_back(trim(one));
    }
    return out;
}

// The placeholders as a target line for channel 450.1 MHz fills them.
std::string filled(const std::string& command) {
    static const std::map<std::string, std::string> kValues = {
        {"freq_hz", "450100000"}, {"freq_mhz", "450.100000"}, {"freq_khz", "450100.000"}, {"tone_hz", "1000"},
        {"level_v", "0.05"},      {"level_dbm", "-110"},      {"af_on", "ON"},
    };
    std::string out;
    for (size_t i = 0; i < command.size(); ++i) {
        size_t close = command.find('}', i);
        if (command[i] != '{' || close == std::string::npos) {
            out += command[i];
            continue;
        }
        std::string name = command.substr(i + 1, close - i - 1);
        auto v = kValues.find(name);
        EXPECT_NE(v, kValues.end()) << "unknown placeholder {" << name << "} in " << command;
        out += v == kValues.end() ? "" : v->second;
        i = close;
    }
    return out;
}

// The section's unit as W, Hz, V or dB.
std::optional<double> in_base_unit(double v, const std::string& unit) {
    static const std::map<std::string, double> kFactors = {{"W", 1},  {"mW", 1e-3}, {"Hz", 1},
                                                           {"kHz", 1e3}, {"V", 1},  {"mV", 1e-3}, {"dB", 1}};
    if (unit == "dBm") return std::pow(10, v / 10) / 1000;
    if (unit == "dBV") return std::pow(10, v / 20);
    auto f = kFactors.find(unit);
    if (f == kFactors.end()) return std::nullopt;
    return v * f->second;
}

struct Reading {
    bool valid = false;
    double value = 0;  // in the section's unit
};

// A measurement section's reading of `reply`, as the keys say.
Reading read(const Ins& ins, const std::string& m, const std::string& reply) {
    auto fields = [](const std::string& s) {
        std::vector<std::string> out;
        std::stringstream in(s);
        for (std::string f; std::getline(in, f, ',');) out.push_back(f);
        if (!s.empty() && s.back() == ',') out.push_back("");
        return out;
    };
    std::string status = ins.get(m, "status_field"), invalid = ins.get(m, "invalid"), pattern = ins.get(m, "pattern");
    if (!status.empty()) {
        auto f = fields(reply);
        size_t n = std::stoul(status);
        if (n > f.size() || !std::regex_search(f[n - 1], std::regex(ins.get(m, "status_ok"), std::regex::extended)))
            return {};
    }
    if (!invalid.empty() && std::regex_search(reply, std::regex(invalid, std::regex::extended))) return {};
    std::string text;
    if (!pattern.empty()) {
        std::smatch got;
        if (!std::regex_search(reply, got, std::regex(pattern, std::regex::extended))) {
            ADD_FAILURE() << "[" << m << "] pattern " << pattern << " does not find " << reply;
            return {};
        }
        text = got[1];
    } else {
        auto f = fields(reply);
        size_t n = std::stoul(ins.get(m, "field", "1"));
        text = n <= f.size() ? f[n - 1] : "";
    }
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end) * std::stod(ins.get(m, "scale", "1"));
    if (text.empty() || *end) {
        ADD_FAILURE() << "[" << m << "] reads no number in " << reply;
        return {};
    }
    std::string above = ins.get(m, "invalid_above");
    if (v >= 9.9e37 || (!above.empty() && v > std::stod(above))) return {};
    return {true, v};
}

// A run's exchanges with the double, through the profile's line ends and
// handshakes.  The marker the wire sends after each command shows that a
// command with no reply got none.
class PlayedRun {
public:
    PlayedRun(const Ins& ins, Wire& w) : ins_(ins), w_(w) {
        std::string e = ins.get("instrument", "eol", "lf");
        eol_ = e == "cr" ? "\r" : e == "crlf" ? "\r\n" : "\n";
        every_ = ins.get("instrument", "answers", "queries") == "every";
        ok_ = ins.get("instrument", "ok", ".");
    }
    // Sends `command`; the reply line it gets (`lines` of them, joined by LF).
    // A command that is not a query must get none, or with answers = every
    // one that matches ok.
    std::string send(const std::string& command, bool query, int lines = 1) {
        std::string got = w_.ask(filled(command) + eol_);
        EXPECT_EQ(got.find("<no marker>"), std::string::npos) << command << ": " << got;
        std::vector<std::string> replies;
        const char end = eol_ == "\r" ? '\r' : '\n';
        for (size_t at; (at = got.find(end)) != std::string::npos; got.erase(0, at + 1))
            replies.push_back(trim(got.substr(0, at)));
        EXPECT_EQ(got, "") << command << ": a reply without its line end";
        size_t want = query ? lines : every_ ? 1 : 0;
        EXPECT_EQ(replies.size(), want) << command;
        std::string joined;
        for (const std::string& r : replies) joined += (joined.empty() ? "" : "\n") + r;
        if (!query && every_) {
            EXPECT_TRUE(std::regex_search(joined, std::regex(ok_, std::regex::extended))) << command << ": " << joined;
        }
        return joined;
    }
    void all(const std::string& section, const std::string& key) {
        for (const std::string& c : commands(ins_, section, key)) send(c, false);
    }
    // The instrument's error query, when it has one, reports none.
    void no_error(const std::string& after) {
        std::string q = ins_.get("instrument", "error");
        if (q.empty()) return;
        std::string e = send(q, true);
        EXPECT_TRUE(e.rfind("0", 0) == 0 || e.rfind("+0", 0) == 0) << "after " << after << ": " << e;
    }
    Reading measure(const std::string& m) {
        for (const std::string& c : commands(ins_, m, "pre")) send(c, false);
        return read(ins_, m, send(ins_.get(m, "query"), true, std::stoi(ins_.get(m, "lines", "1"))));
    }

private:
    const Ins& ins_;
    Wire& w_;
    std::string eol_, ok_;
    bool every_ = false;
};

// The link's set-up as a run finds the instrument: connect, identify, init,
// sync; then a recovery as after a time-out.
void open(const Ins& ins, PlayedRun& run) {
    run.all("instrument", "connect");
    std::string identify = ins.get("instrument", "identify", "*IDN?");
    if (identify != "none") {
        std::string idn = run.send(identify, true);
        EXPECT_TRUE(std::regex_search(idn, std::regex(ins.get("instrument", "match"), std::regex::extended))) << idn;
    }
    run.all("instrument", "init");
    // The sync, and the recovery from a time-out that ends with it.
    std::string sync = ins.get("instrument", "sync", "*OPC? ^\\+?1$");
    for (bool recovered : {false, true}) {
        if (recovered) run.all("instrument", "recover");
        if (sync == "none") continue;
        size_t gap = sync.find(' ');
        std::string reply = run.send(sync.substr(0, gap), true);
        EXPECT_TRUE(std::regex_search(reply, std::regex(sync.substr(gap + 1), std::regex::extended))) << reply;
    }
    run.no_error("the set-up");
}

struct Family {
    const char* file;
    doubles::DialectOptions options;
    const char* marker;
    const char* marker_reply;
    std::set<std::string> sections;  // besides [instrument]
};

void PrintTo(const Family& f, std::ostream* os) { *os << f.file; }

std::vector<Family> families() {
    doubles::DialectOptions r8000{"r8000"};
    r8000.busy_ms = 0;  // the profile waits setup_settle_ms for it
    return {
        {"hp8920.ins", {"hp8920"}, kAdapterMarker, kAdapterReply,
         {"power", "carrier", "deviation", "sinad", "audio", "squelch", "rf_source", "af_source"}},
        {"cma180.ins", {"cma180"}, "*OPC?\n", "1\n", {"power", "carrier", "deviation", "sinad", "squelch", "rf_source"}},
        {"r8000.ins", r8000, "*IDN?\r\n", "0:Astronics,R8100,R8100-001234,2.1.0\r\n", {"power", "carrier", "deviation"}},
        {"n1913a.ins", {"n1913a"}, "*OPC?\n", "+1\n", {"power", "carrier"}},
        {"n5181a.ins", {"n5181a"}, "*OPC?\n", "+1\n", {"rf_source"}},
        {"hp8903b.ins", {"hp8903b"}, kAdapterMarker, kAdapterReply, {"sinad", "audio", "squelch"}},
    };
}

// What the stand-in radio gives, in W, Hz, dB and V.
const std::map<std::string, double> kRadio = {
    {"power", 40}, {"deviation", 4100}, {"sinad", 12.5}, {"audio", 0.5}};

class ShippedProfile : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override {
        ins = read_ins(std::string(TALVO_DATA_BUILD_DIR) + "/instruments/" + GetParam().file);
        ASSERT_EQ(ins.problems, std::vector<std::string>{});
    }
    // Plays every measurement section as a run does, up to its reading.
    void each_reading(Wire& w, const std::function<void(const std::string&, const Reading&)>& check) {
        PlayedRun run(ins, w);
        open(ins, run);
        for (const std::string& m : GetParam().sections) {
            if (!kMeasures.count(m)) continue;
            SCOPED_TRACE(m);
            run.all(m, "setup");
            check(m, run.measure(m));
            run.all(m, "after_step");
            run.no_error(m);
        }
    }
    static bool switches(const std::string& m) { return m == "carrier" || m == "squelch"; }
    // At or above its threshold: the carrier on, the squelch open; no reading is off.
    bool on(const std::string& m, const Reading& r) const {
        return r.valid && r.value >= std::stod(ins.get(m, "threshold", "0.5"));
    }
    // The reading in W, Hz, dB or V.
    double base(const std::string& m, const Reading& r) const {
        std::optional<double> v = in_base_unit(r.value, ins.get(m, "unit"));
        EXPECT_TRUE(v.has_value()) << "[" << m << "] unit";
        return v.value_or(std::nan(""));
    }
    Ins ins;
};

std::string name_of(const ::testing::TestParamInfo<Family>& info) { return info.param.options.dialect; }

}  // namespace

TEST_P(ShippedProfile, SaysItsFamilyAndThatOnlyTheDoubleHasTriedIt) {
    std::ifstream f(std::string(TALVO_DATA_BUILD_DIR) + "/instruments/" + GetParam().file);
    std::string head, line;
    while (std::getline(f, line) && line.rfind("#", 0) == 0) head += line + "\n";
    EXPECT_NE(head.find("-type"), std::string::npos) << head;
    EXPECT_NE(head.find("Tried only against the test double in tests/doubles"), std::string::npos) << head;
    std::set<std::string> sections;
    for (auto& [name, keys] : ins.sections)
        if (name != "instrument") sections.insert(name);
    EXPECT_EQ(sections, GetParam().sections);
    for (const std::string& m : sections) {
        if (!kMeasures.count(m)) continue;
        EXPECT_TRUE(in_base_unit(0, ins.get(m, "unit")).has_value()) << "[" << m << "] unit";
    }
}

TEST_P(ShippedProfile, EveryCommandIsTakenAndEveryReadingIsTheRadiosInItsUnit) {
    Wire w(GetParam().options, GetParam().marker, GetParam().marker_reply);
    ASSERT_TRUE(w.listening());
    each_reading(w, [&](const std::string& m, const Reading& r) {
        ASSERT_TRUE(r.valid);
        if (switches(m)) {
            EXPECT_TRUE(on(m, r));  // a carrier, the squelch open
        } else {
            EXPECT_NEAR(base(m, r), kRadio.at(m), kRadio.at(m) * 0.003);  // 0.01 dB is 0.23 %
        }
    });
}

TEST_P(ShippedProfile, WithoutASignalNothingPassesForAReading) {
    Wire w(GetParam().options, GetParam().marker, GetParam().marker_reply);
    w.radio.keyed = false;
    w.radio.audio = 0;  // the squelch is closed
    each_reading(w, [&](const std::string& m, const Reading& r) {
        if (switches(m)) {
            EXPECT_FALSE(on(m, r)) << r.value;
        } else if (r.valid) {  // a meter that reads its own noise: far below anything aligned to
            EXPECT_LT(std::fabs(base(m, r)), kRadio.at(m) * 0.01) << r.value;
        }
    });
}

TEST_P(ShippedProfile, TheSourcesSetTheGeneratorsUpAndSwitchThemOffWithinTheLevelCap) {
    Wire w(GetParam().options, GetParam().marker, GetParam().marker_reply);
    PlayedRun run(ins, w);
    open(ins, run);
    if (ins.has("rf_source")) {
        run.all("rf_source", "setup");
        EXPECT_TRUE(w.radio.rf_on);
        EXPECT_EQ(w.radio.rf_hz, 450.1e6);
        EXPECT_EQ(w.radio.rf_dbm, -110);
        run.no_error("rf_source setup");
        run.all("rf_source", "off");
        EXPECT_FALSE(w.radio.rf_on);
        run.no_error("rf_source off");
        // The cap is the instrument's, and the instrument gives it.
        std::string cap = ins.get("instrument", "level_max_dbm");
        ASSERT_FALSE(cap.empty()) << "an rf_source needs its level_max_dbm";
        EXPECT_GE(std::stod(cap), -110);
        for (std::string c : commands(ins, "rf_source", "setup")) {
            size_t at = c.find("{level_dbm}");
            if (at != std::string::npos) c.replace(at, 11, cap);
            run.send(c, false);
        }
        EXPECT_EQ(w.radio.rf_dbm, std::stod(cap));
        run.no_error("rf_source at the cap");
    }
    if (ins.has("af_source")) {
        run.all("af_source", "setup");
        EXPECT_TRUE(w.radio.af_on);
        EXPECT_EQ(w.radio.af_hz, 1000);
        EXPECT_DOUBLE_EQ(w.radio.af_v, 0.05);
        run.all("af_source", "off");
        EXPECT_FALSE(w.radio.af_on);
        run.no_error("af_source");
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ShippedProfile, ::testing::ValuesIn(families()), name_of);

TEST(ShippedProfileR8000, ABusyAnswerIsNoReadingSoItIsAskedAgain) {
    doubles::DialectOptions o{"r8000"};
    o.busy_ms = 600000;
    Ins ins = read_ins(std::string(TALVO_DATA_BUILD_DIR) + "/instruments/r8000.ins");
    Wire w(o, "*IDN?\r\n", "0:Astronics,R8100,R8100-001234,2.1.0\r\n");
    PlayedRun run(ins, w);
    open(ins, run);
    run.all("power", "setup");
    EXPECT_FALSE(run.measure("power").valid);
    EXPECT_GE(std::stoi(ins.get("power", "retry", "2")), 1);
    EXPECT_GE(std::stoi(ins.get("power", "setup_settle_ms", "0")), 5000);
}
