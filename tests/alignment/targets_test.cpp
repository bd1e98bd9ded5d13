// The targets reader: the format, each bad line with its line, one target
// per radio value, and which line counts for a value, band and bandwidth.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "alignment/targets.h"
#include "instrument/profile.h"
#include "tempdir.h"

using namespace instrument;

namespace {

// The rows of the QM-4400's screens and the values they step, as the
// alignment names them: General aligns wide, the tone screen too; a row of
// TX Deviation steps the wide value, the narrow one or both.
std::vector<std::string> radio_values(const std::string& screen, const std::string& row, int bw) {
    // bw is -1 for a line without bw=, 0 for narrow and 1 for wide. The wide name comes first when
    // both are returned, and a test compares the list in that order.
    auto by_bw = [bw](const std::string& wide, const std::string& narrow) {
        if (bw < 0) return std::vector<std::string>{wide, narrow};
        return std::vector<std::string>{bw ? wide : narrow};
    };
    // Returns nothing for narrow, which the parser reports as a row that does not exist in narrow.
    // A line without bw= gives the wide value alone.
    auto wide_only = [bw](const std::string& wide) {
        return bw == 0 ? std::vector<std::string>{} : std::vector<std::string>{wide};
    };
    // Maps a row's label to the stem of its value names, to which Wide or Narrow is added: dcs
    // becomes dcsWide and dcsNarrow.
    const std::map<std::string, std::string> deviation = {
        {"Max. Deviation", "max"}, {"CTCSS Deviation", "ctcss"}, {"DCS Deviation", "dcs"},
        {"DTMF Deviation", "dtmf"}, {"5TOne Deviation", "fiveTone"}, {"FSK Deviation", "fsk"}};
    if (screen == "general") {
        // The same value as High Power on the power screen. Two labels for one value are what lets
        // lines of different screens contradict or replace each other.
        if (row == "TX Power") return {"txPwrHigh"};
        if (row == "Max. Deviation") return wide_only("maxWide");
        if (row == "SQ Wide") return {"sqlWide"};
        if (row == "SQ Narrow") return {"sqlNarrow"};
    } else if (screen == "power") {
        if (row == "High Power") return {"txPwrHigh"};
        if (row == "Mid Power") return {"txPwrMid"};
        if (row == "Low Power") return {"txPwrLow"};
    } else if (screen == "tone") {
        if (row == "CTCSS Deviation") return wide_only("ctcssWide");
        // Two blanks, unlike the deviation screen's row. Labels are matched exactly, so both
        // spellings must be kept as they are.
        if (row == "DCS  Deviation") return wide_only("dcsWide");
    } else if (screen == "deviation") {
        auto it = deviation.find(row);
        if (it != deviation.end()) return by_bw(it->second + "Wide", it->second + "Narrow");
    } else if (screen == "receive") {
        if (row == "Squelch") return by_bw("sqlWide", "sqlNarrow");
        if (row == "Tune") return {"rxTune"};
    }
    // An empty list means that the screen has no such row, and the line is refused.
    return {};
}

struct Parsed {
    std::vector<Target> lines;
    std::vector<std::string> problems;
};

// Parses one text by itself, without putting its lines into a table. The name serves as prefix of
// the problems and as the file of the targets.
Parsed parse(const std::string& text, const std::string& file = "t.txt") {
    Parsed p;
    Targets(radio_values).parse(text, file, p.lines, p.problems);
    return p;
}

// Builds a table as load() does, but from text in memory. Both texts must parse without problems,
// so a mistake in a test's own lines shows up here and not as a puzzling lookup later. Parsing
// alone changes no lookup; set() puts the lines in place.
Targets table(const std::string& shipped, const std::string& local = "") {
    Parsed a = parse(shipped, "shipped"), b = parse(local, "local");
    EXPECT_EQ(a.problems, std::vector<std::string>{});
    EXPECT_EQ(b.problems, std::vector<std::string>{});
    Targets t(radio_values);
    t.set(a.lines, b.lines);
    return t;
}

// Line numbers are enough to tell which lines were kept and in which order.
std::vector<int> lines_of(const std::vector<Target>& targets) {
    std::vector<int> out;
    for (const Target& t : targets) out.push_back(t.line);
    return out;
}

const char kShipped[] =
    "# screen   row               band  target tol  unit measure   options\n"
    "general    \"TX Power\"        L     70     1.5  W    power\n"
    "general    \"TX Power\"        V     50     1.0  W    power\n"
    "general    \"TX Power\"        U     40     1.0  W    power\n"
    "general    \"TX Power\"        *     30     1.0  W    power\n"
    "general    \"TX Power\"        \"UHF F\" 25   0.5  W    power\n"
    "deviation  \"DCS Deviation\"   *     0.75   0.25 kHz  deviation tone_hz=1000 level_v=0 bw=wide\n"
    "deviation  \"DCS Deviation\"   *     0.375  0.125 kHz deviation tone_hz=1000 level_v=0 bw=narrow\n"
    "deviation  \"DTMF Deviation\"  *     2.5    0.25 kHz  deviation tone_hz=1000 level_v=0\n"
    "receive    \"Tune\"            *     max    0.5  dB   sinad     level_dbm=-110 min=12\n"
    "general    \"SQ Wide\"         *     open   -    -    squelch   level_dbm=-119   # at 0.25 uV\n";

}  // namespace

TEST(TargetsReader, ReadsTheFieldsOfALineWithTheValuesItsRowSteps) {
    Targets t = table(kShipped);
    // The band's name comes with trailing blanks, as in other lookups here, and still matches. The
    // arguments are the value, 1 for wide or 0 for narrow, and the band.
    const Target* dcs = t.find("dcsNarrow", 0, "VHF A    ");
    ASSERT_TRUE(dcs);
    EXPECT_EQ(dcs->kind, Target::kValue);
    EXPECT_EQ(dcs->value, 0.375);
    EXPECT_EQ(dcs->tol, 0.125);
    EXPECT_EQ(dcs->unit, "kHz");
    EXPECT_EQ(dcs->measure, Measure::kDeviation);
    EXPECT_EQ(dcs->options, (Options{{"tone_hz", "1000"}, {"level_v", "0"}})) << "bw= is the line's, not the commands'";
    EXPECT_EQ(dcs->bw, 0);
    EXPECT_EQ(dcs->values, std::vector<std::string>{"dcsNarrow"});
    EXPECT_EQ(dcs->line, 8);
    EXPECT_EQ(dcs->file, "shipped");
    EXPECT_FALSE(dcs->local);

    const Target* dtmf = t.find("dtmfNarrow", 0, "UHF A");
    ASSERT_TRUE(dtmf);
    // -1 says that the line gives no bw= and holds for both bandwidths. Its two values lead to one
    // and the same target, which the comparison of pointers below shows.
    EXPECT_EQ(dtmf->bw, -1);
    EXPECT_EQ(dtmf->values, (std::vector<std::string>{"dtmfWide", "dtmfNarrow"}));
    EXPECT_EQ(t.find("dtmfWide", 1, "UHF A"), dtmf);

    const Target* tune = t.find("rxTune", 1, "UHF A");
    ASSERT_TRUE(tune);
    EXPECT_EQ(tune->kind, Target::kMax);
    EXPECT_EQ(tune->tol, 0.5) << "max's tolerance is the noise of the reading";
    EXPECT_TRUE(tune->has_min);
    EXPECT_EQ(tune->min, 12);
    EXPECT_EQ(tune->options, (Options{{"level_dbm", "-110"}}));

    const Target* sq = t.find("sqlWide", 1, "UHF A");
    ASSERT_TRUE(sq);
    EXPECT_EQ(sq->kind, Target::kOpen);
    EXPECT_FALSE(sq->has_min);
    // A row that serves the wide squelch says nothing about the narrow one: without a line of its
    // own a value has no target.
    EXPECT_EQ(t.find("sqlNarrow", 0, "UHF A"), nullptr);
    EXPECT_EQ(t.find("dcsWide", 0, "UHF A"), nullptr) << "the wide line is not the narrow value's";

    // A dash is accepted as tolerance for max and open; a target number must have one.
    Parsed noise = parse("receive \"Tune\" * max - dB sinad\n");
    ASSERT_EQ(noise.lines.size(), 1u);
    EXPECT_EQ(noise.lines[0].tol, 0) << "max with - has no noise";
}

TEST(TargetsReader, WithoutValuesOfALineIsTheTargetOfItsScreenAndRow) {
    // Built without a function for the values. Rows are then not checked against a screen, which
    // is why this narrow line passes here although radio_values refuses it, and the target is
    // filed under screen, slash and row.
    Targets t;
    std::vector<Target> out;
    std::vector<std::string> problems;
    t.parse("tone \"DCS  Deviation\" * 0.75 0.25 kHz deviation bw=narrow\n", "t.txt", out, problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].values, std::vector<std::string>{"tone/DCS  Deviation"});
    t.set(out, {});
    EXPECT_TRUE(t.find("tone/DCS  Deviation", 0, "UHF A"));
    EXPECT_FALSE(t.find("tone/DCS  Deviation", 1, "UHF A"));
}

TEST(TargetsReader, TheMostSpecificLineForTheBandCounts) {
    Targets t = table(kShipped);
    // Four lines fit this value in different bands. A band's own name comes before its class, and
    // the class before *: UHF F gets 25 and not the 40 of U, Low VHF B gets the 70 of L.
    EXPECT_EQ(t.find("txPwrHigh", 1, "Low VHF B")->value, 70);
    EXPECT_EQ(t.find("txPwrHigh", 1, "VHF C    ")->value, 50);
    EXPECT_EQ(t.find("txPwrHigh", 0, "UHF D    ")->value, 40);
    EXPECT_EQ(t.find("txPwrHigh", 1, "UHF F    ")->value, 25);
    // Without L/V/U lines, * counts for every band.
    Targets star = table("general \"TX Power\" * 30 1.0 W power\n");
    // Band names are compared without regard to case.
    EXPECT_EQ(star.find("txPwrHigh", 1, "uhf f")->value, 30);
    EXPECT_EQ(star.find("txPwrLow", 1, "UHF F"), nullptr);
}

// A line may name a band by its class: each band's is its entry's, and a
// name of no band has none (so a line naming it is refused).
TEST(TargetsReader, EachBandHasTheClassOfItsRange) {
    const std::pair<const char*, char> cases[] = {{"Low VHF A", 'L'}, {"low vhf b", 'L'}, {"VHF A", 'V'},
                                                  {" VHF C    ", 'V'}, {"UHF A", 'U'}, {"UHF D", 'U'},
                                                  {"UHF F", 'U'}, {"VHF B", 0}, {"Low VHF", 0}, {"", 0}};
    // Case and surrounding blanks do not matter, but the name must be one of the known bands: VHF
    // B and Low VHF look plausible and still give 0.
    for (const auto& [name, cls] : cases) EXPECT_EQ(band_class(name), cls) << '"' << name << '"';
}

TEST(TargetsReader, ABandOutranksTheWorkshopWhichOutranksABandwidth) {
    // Each case: the workshop's lines over the shipped ones below, the
    // value asked for, and the target that counts.
    const char shipped[] =
        "deviation \"CTCSS Deviation\" * 0.75 0.25 kHz deviation bw=wide\n"
        "deviation \"CTCSS Deviation\" * 0.375 0.125 kHz deviation bw=narrow\n"
        "deviation \"DTMF Deviation\" * 2.5 0.25 kHz deviation bw=wide\n"
        "deviation \"DTMF Deviation\" * 1.25 0.25 kHz deviation bw=narrow\n"
        "deviation \"FSK Deviation\" U 4.2 0.35 kHz deviation\n";
    // Written under the tone screen, but it sets ctcssWide just as the deviation row does, so it
    // competes with the shipped line for that value.
    const char tone_wide[] = "tone \"CTCSS Deviation\" * 0.7 0.1 kHz deviation bw=wide\n";
    const char dtmf_both[] = "deviation \"DTMF Deviation\" * 2.0 0.25 kHz deviation\n";
    const char fsk_narrow[] = "deviation \"FSK Deviation\" U 2.0 0.35 kHz deviation bw=narrow\n";
    // The rules apply in this order: the closer band wins, then the workshop over the shipped
    // file, then a line for one bandwidth over one for both. For example, the workshop's 3.0 for *
    // loses to the shipped 4.2 for U, because the band is weighed first; its 2.0 for both
    // bandwidths beats the shipped 1.25 for narrow, because the bandwidth is weighed last.
    struct Case {
        const char* name;
        std::string local;
        const char* value;
        int wide;
        double expect;
    } cases[] = {
        {"the shipped line for the bandwidth", "", "ctcssNarrow", 0, 0.375},
        {"the workshop's line under the tone screen's label replaces the shipped wide line", tone_wide, "ctcssWide",
         1, 0.7},
        {"and leaves the narrow one", tone_wide, "ctcssNarrow", 0, 0.375},
        {"the workshop's line without bw= replaces the shipped line for the bandwidth",
         "tone \"CTCSS Deviation\" * 0.7 0.1 kHz deviation\n", "ctcssWide", 1, 0.7},
        {"a workshop's line for both is for both", dtmf_both, "dtmfNarrow", 0, 2.0},
        {"a line for the bandwidth over one for both", fsk_narrow, "fskNarrow", 0, 2.0},
        {"and the line for both where none is for the bandwidth", fsk_narrow, "fskWide", 1, 4.2},
        {"a workshop's * line does not replace a shipped band line",
         "deviation \"FSK Deviation\" * 3.0 0.35 kHz deviation\n", "fskWide", 1, 4.2},
        {"a band name over * for the bandwidth", "deviation \"DTMF Deviation\" \"UHF D\" 2.0 0.25 kHz deviation\n",
         "dtmfNarrow", 0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t = table(shipped, c.local);
        const Target* found = t.find(c.value, c.wide, "UHF D    ");
        ASSERT_TRUE(found);
        EXPECT_EQ(found->value, c.expect);
    }
    Targets t = table(shipped, tone_wide);
    EXPECT_TRUE(t.find("ctcssWide", 1, "UHF D")->local);
    // Five shipped lines and one of the workshop's. Replacing happens in the lookup, not by
    // removing lines, so code that walks all() also meets lines that no longer count.
    EXPECT_EQ(t.all().size(), 6u) << "the shipped lines are all kept";
}

TEST(TargetsReader, EachBadLineIsSkippedWithItsLineAndTheOthersStay) {
    // The message quotes the word at fault. Some pairs look alike but differ: a class letter must
    // be a capital, although band names may be in any case; DCS Deviation with one blank is no row
    // of the tone screen, while with two it exists, but not in narrow.
    struct Case {
        const char* line;
        const char* problem;
    } cases[] = {
        {"general \"TX Power\" L 70 1.5 W", "expected: screen \"row\" band target tol unit measure [options]"},
        {"screen1 \"TX Power\" L 70 1.5 W power", "unknown screen 'screen1' (general, tone, power, deviation, receive)"},
        {"general TX Power L 70 1.5 W power", "the row's label goes in double quotes"},
        {"general \"TX Power L 70 1.5 W power", "a '\"' without its closing '\"'"},
        {"general \"TX Power\"L 70 1.5 W power", "a blank is needed after a quoted field"},
        {"general \"TX Power\" X 70 1.5 W power",
         "unknown band 'X' (L, V, U, *, or a band name in quotes such as \"UHF F\")"},
        {"general \"TX Power\" l 70 1.5 W power",
         "unknown band 'l' (L, V, U, *, or a band name in quotes such as \"UHF F\")"},
        {"general \"TX Power\" L seventy 1.5 W power", "the target 'seventy' is not a number, max or open"},
        {"general \"TX Power\" L 70 - W power", "a target number needs a tolerance"},
        {"general \"TX Power\" L 70 -1 W power", "the tolerance '-1' is not a number of 0 or more, or -"},
        {"receive \"Tune\" * max -0.5 dB sinad", "the tolerance '-0.5' is not a number of 0 or more, or -"},
        {"general \"TX Power\" L 70 1.5 W watts",
         "unknown measure 'watts' (power, deviation, sinad, squelch, audio, carrier)"},
        {"general \"TX Power\" L 70 1.5 W power level=3",
         "unknown option 'level=3' (tone_hz=, level_v=, level_dbm=, bw=, min=)"},
        {"general \"TX Power\" L 70 1.5 W power tone_hz",
         "unknown option 'tone_hz' (tone_hz=, level_v=, level_dbm=, bw=, min=)"},
        {"general \"TX Power\" L 70 1.5 W power level_v=loud", "the option level_v needs a number, not 'loud'"},
        {"general \"TX Power\" L 70 1.5 W power level_v=1 level_v=2", "the option level_v given twice"},
        {"deviation \"FSK Deviation\" L 4 1 kHz deviation bw=wide bw=wide", "the option bw given twice"},
        {"deviation \"FSK Deviation\" L 4 1 kHz deviation bw=both", "the option bw is wide or narrow, not 'both'"},
        {"receive \"Tune\" * max - dB sinad min=12 min=13", "the option min given twice"},
        {"receive \"Tune\" * max - dB sinad min=good", "the option min needs a number, not 'good'"},
        {"general \"TX Power\" L 70 1.5 W power min=60", "min= is for a max target only"},
        {"general \"SQ Wide\" * open - - squelch min=1", "min= is for a max target only"},
        {"general \"Volume\" * 1 0.1 V audio", "the general screen has no row \"Volume\""},
        {"tone \"DCS Deviation\" * 0.75 0.25 kHz deviation", "the tone screen has no row \"DCS Deviation\""},
        {"tone \"DCS  Deviation\" * 0.375 0.1 kHz deviation bw=narrow",
         "the tone screen has no row \"DCS  Deviation\" in narrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Parsed p = parse(std::string("general \"TX Power\" U 40 1 W power\n") + c.line +
                         "\n\n"
                         "receive \"Squelch\" * open - - squelch level_dbm=-118\n");
        EXPECT_EQ(p.problems, std::vector<std::string>{std::string("t.txt:2: ") + c.problem});
        EXPECT_EQ(lines_of(p.lines), (std::vector<int>{1, 4}));
    }
    Parsed several = parse("general \"TX Power\" U\n\ngeneral \"TX Power\" U 40 1 W power\ntone \"x\" * 1 1 W power\n");
    EXPECT_EQ(several.problems, (std::vector<std::string>{
                                    "t.txt:1: expected: screen \"row\" band target tol unit measure [options]",
                                    "t.txt:4: the tone screen has no row \"x\""}));
    EXPECT_EQ(lines_of(several.lines), std::vector<int>{3});
}

TEST(TargetsReader, TwoLinesThatSetOneValueDifferentlyForOneBandAndBandwidthAreRefusedTheSecondNamingTheFirst) {
    // The fifth line is set against four good ones. Any difference counts, be it the number, an
    // option or min=, even when the target itself is equal. Saying the same target twice is
    // allowed, and both lines are then kept.
    struct Case {
        const char* name;
        const char* fifth;
        const char* problem;  // null: every line is kept
    } cases[] = {
        {"another screen's row for the value", "power \"High Power\" U 45 1 W power",
         "another target for txPwrHigh than line 1"},
        {"the same row with another option", "general \"TX Power\" U 40 1 W power level_v=0",
         "another target for txPwrHigh than line 1"},
        {"the band name written otherwise", "power \"High Power\" \"uhf d \" 43 1 W power",
         "another target for txPwrHigh than line 2"},
        {"both bandwidths against the narrow line", "deviation \"DCS Deviation\" * 0.5 0.1 kHz deviation",
         "another target for dcsNarrow than line 3"},
        {"another least reading", "receive \"Tune\" * max - dB sinad min=10", "another target for rxTune than line 4"},
        {"a least reading against none", "receive \"Tune\" * max - dB sinad", "another target for rxTune than line 4"},
        {"the same target said twice", "power \"High Power\" U 40 1 W power", nullptr},
        {"another band", "power \"High Power\" V 50 1 W power", nullptr},
        {"a band name beside its class", "power \"High Power\" \"UHF F\" 30 1 W power", nullptr},
        {"the other bandwidth", "deviation \"DCS Deviation\" * 0.75 0.25 kHz deviation bw=wide", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = parse(std::string("general \"TX Power\" U 40 1 W power\n"
                                     "general \"TX Power\" \"UHF D\" 42 1 W power\n"
                                     "deviation \"DCS Deviation\" * 0.375 0.125 kHz deviation bw=narrow\n"
                                     "receive \"Tune\" * max - dB sinad min=12\n") +
                         c.fifth + "\n");
        if (c.problem) {
            EXPECT_EQ(p.problems, std::vector<std::string>{std::string("t.txt:5: ") + c.problem});
            // The later line is dropped whole. The DCS line for both bandwidths clashes over
            // dcsNarrow alone, yet it does not stay for dcsWide either.
            EXPECT_EQ(lines_of(p.lines), (std::vector<int>{1, 2, 3, 4}));
        } else {
            EXPECT_EQ(p.problems, std::vector<std::string>{});
            EXPECT_EQ(lines_of(p.lines), (std::vector<int>{1, 2, 3, 4, 5}));
        }
    }
}

TEST(TargetsReader, LoadReadsTheShippedFileThenTheLocalOneAndKeepsTheGoodLinesOfEither) {
    TempDir tmp;
    TempDir::write("shipped.txt", kShipped);
    TempDir::write("local.txt", "general \"TX Power\" U 42 1 W power\n");
    Targets t(radio_values);
    std::vector<std::string> problems;
    t.load("shipped.txt", "local.txt", problems);
    EXPECT_TRUE(problems.empty());
    // Both files have a line for U, and the workshop's 42 counts before the shipped 40.
    EXPECT_EQ(t.find("txPwrHigh", 1, "UHF A")->value, 42);
    EXPECT_TRUE(t.find("txPwrHigh", 1, "UHF A")->local);

    t.load("shipped.txt", "missing.txt", problems);
    EXPECT_TRUE(problems.empty()) << "a missing local file is no problem";
    // Loading again starts afresh: the 42 of the load before is gone.
    EXPECT_EQ(t.find("txPwrHigh", 1, "UHF A")->value, 40);

    // The U line lacks its tolerance and is refused with line number 3, the blank lines counted.
    // The V line after it is good and must still take effect.
    TempDir::write("local.txt", "\n\ngeneral \"TX Power\" U 42 W power\ngeneral \"TX Power\" V 48 1 W power\n");
    t.load("shipped.txt", "local.txt", problems);
    EXPECT_EQ(problems, std::vector<std::string>{
                            "local.txt:3: expected: screen \"row\" band target tol unit measure [options]"});
    // With the workshop's line refused, the value falls back to the shipped target instead of
    // having none.
    EXPECT_EQ(t.find("txPwrHigh", 1, "UHF A")->value, 40);
    EXPECT_EQ(t.find("txPwrHigh", 1, "VHF A")->value, 48);

    // The message of the load before is still in the vector and would upset the exact comparison
    // below.
    problems.clear();
    // 2 MiB of '#' would be one valid comment line, so it is the length alone that is refused.
    TempDir::write("shipped.txt", std::string(2 << 20, '#'));
    t.load("shipped.txt", "", problems);
    EXPECT_EQ(problems, std::vector<std::string>{"shipped.txt: too long for a text file of this kind"});
    // A shipped file that cannot be read leaves the table empty; the lines of the load before do
    // not linger.
    EXPECT_TRUE(t.all().empty());
}

TEST(TargetsReader, TheShippedFileReadsWithOneTargetForEachValue) {
    Targets t(radio_values);
    std::vector<std::string> problems;
    t.load(shipped_targets_path(), "", problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    // Numbers a technician aligns to, written out here on purpose: a change to the shipped targets
    // must be made in this table as well.
    struct Case {
        const char* value;
        int wide;
        const char* band;
        double target, tol;
    } cases[] = {
        {"txPwrHigh", 1, "Low VHF A", 70, 1.5}, {"txPwrHigh", 0, "VHF C", 50, 1.0},
        {"txPwrHigh", 1, "UHF D", 40, 1.0},     {"maxWide", 1, "UHF D", 5.0, 0.1},
        {"maxNarrow", 0, "UHF D", 2.5, 0.1},    {"ctcssWide", 1, "UHF D", 0.75, 0.25},
        {"ctcssNarrow", 0, "UHF D", 0.375, 0.125}, {"dcsWide", 1, "UHF D", 0.75, 0.25},
        {"dcsNarrow", 0, "UHF D", 0.375, 0.125}, {"dtmfWide", 1, "UHF D", 2.5, 0.25},
        {"dtmfNarrow", 0, "UHF D", 1.25, 0.25},  {"fiveToneWide", 1, "UHF D", 1.5, 0.15},
        {"fiveToneNarrow", 0, "UHF D", 0.75, 0.15}, {"fskWide", 1, "UHF D", 4.2, 0.45},
        {"fskNarrow", 0, "UHF D", 2.1, 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Target* x = t.find(c.value, c.wide, c.band);
        ASSERT_TRUE(x);
        EXPECT_EQ(x->value, c.target);
        EXPECT_EQ(x->tol, c.tol);
    }
    EXPECT_EQ(t.find("maxWide", 1, "UHF D")->options, (Options{{"tone_hz", "1000"}, {"level_v", "0.05"}}));
    for (const char* sq : {"sqlWide", "sqlNarrow"}) {
        // The comparison yields true, passed as 1, for the wide squelch and false, passed as 0,
        // for the narrow one.
        const Target* x = t.find(sq, std::string(sq) == "sqlWide", "UHF D");
        ASSERT_TRUE(x) << sq;
        EXPECT_EQ(x->kind, Target::kOpen);
        EXPECT_EQ(x->options.at("level_dbm"), "-119");
    }
    const Target* tune = t.find("rxTune", 0, "UHF D");
    ASSERT_TRUE(tune);
    EXPECT_EQ(tune->kind, Target::kMax);
    EXPECT_EQ(tune->tol, 0.5);
    EXPECT_EQ(tune->min, 12);
    EXPECT_EQ(tune->options.at("level_dbm"), "-110");
    EXPECT_EQ(t.find("txPwrMid", 1, "UHF D"), nullptr) << "left for the workshop to fill in";
    // One line per value and band: no two lines name one value.
    for (size_t i = 0; i < t.all().size(); ++i)
        for (size_t j = i + 1; j < t.all().size(); ++j) {
            const Target &a = t.all()[i], &b = t.all()[j];
            // Skips pairs that cannot meet: different bands, or one wide and one narrow. A line
            // for both bandwidths, -1, is compared with either kind. Bands are compared as
            // written, so a class and a band name inside it do not count as the same.
            if (a.band != b.band || (a.bw != -1 && b.bw != -1 && a.bw != b.bw)) continue;
            // This is stricter than the parser, which lets a second line through if it says the
            // same.
            for (const std::string& v : a.values)
                EXPECT_EQ(std::count(b.values.begin(), b.values.end(), v), 0)
                    << v << " on lines " << a.line << " and " << b.line;
        }
}

TEST(ProfileLookup, EveryShippedTargetCanBeMeasuredWithTheSimulatorsProfileWithinItsCap) {
    std::vector<std::string> errors;
    std::vector<Profile> all = load_profiles(profile_dirs("/nonexistent-cfg"), errors);
    const Profile* p = find_profile(all, "TALVO,QM4400-SIM bench monitor,12345678,1.0");
    ASSERT_TRUE(p);
    // No function for the values is needed, since this test uses the measure and options of each
    // line and looks nothing up.
    Targets targets;
    std::vector<std::string> problems;
    targets.load(shipped_targets_path(), "", problems);
    ASSERT_EQ(problems, std::vector<std::string>{});
    std::string error;
    // An empty table would let the loop below pass without having checked anything.
    ASSERT_FALSE(targets.all().empty());
    for (const Target& t : targets.all()) {
        SCOPED_TRACE(t.row);
        const MeasureSpec& spec = p->spec(t.measure);
        ASSERT_TRUE(spec.present);
        std::string out;
        // Each command is expanded with the options of the target's line, so a placeholder the
        // line gives no option for fails here with the text from expand() and not on the bench.
        for (const std::string& c : spec.setup) EXPECT_TRUE(expand(c, t.options, 450e6, out, error)) << error;
        EXPECT_TRUE(expand(spec.query, t.options, 450e6, out, error)) << error;
        if (t.options.count("level_dbm")) {
            // The profile must state a cap, as it is read without a test for one. Levels are in
            // dBm, so lower is weaker: -119 is below -110. The parser has already made sure that
            // the option is a number, which stod relies on.
            EXPECT_LE(std::stod(t.options.at("level_dbm")), *p->level_max_dbm);
        }
    }
}
