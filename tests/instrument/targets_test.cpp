// The targets reader: the format, the errors with their lines, which line
// counts for a band, and the workshop's file over the shipped one.
#include <gtest/gtest.h>

#include "instrument/targets.h"
#include "tempdir.h"

using namespace instrument;

namespace {

// The names are padded with spaces to nine characters. The tests look bands up both with and
// without the padding, and both have to find the same lines.
const BandNames kBands = {"Low VHF A", "Low VHF B", "VHF A    ", "VHF C    ", "UHF A    ", "UHF D    ", "UHF F    "};

const char kShipped[] =
    "# screen   row               band  target tol  unit measure   options\n"
    "general    \"TX Power\"        L     70     1.5  W    power\n"
    "general    \"TX Power\"        V     50     1.0  W    power\n"
    "general    \"TX Power\"        U     40     1.0  W    power\n"
    "general    \"TX Power\"        *     30     1.0  W    power\n"
    "general    \"TX Power\"        \"UHF F\" 25   0.5  W    power\n"
    "general    \"Max. Deviation\"  *     5.0    0.1  kHz  deviation tone_hz=1000 level_v=0.05\n"
    "receive    \"Tune\"            *     max    -    dB   sinad     level_dbm=-110\n"
    "receive    \"Squelch\"         *     open   -    -    squelch   level_dbm=-118   # at 0.28 uV\n";

// Parses both texts into lists of their own and lets set() join them, with the second taking
// precedence. An empty local text is valid and adds no lines.
Targets load(const std::string& shipped, const std::string& local = "") {
    Targets t;
    std::vector<Target> a, b;
    std::string error;
    EXPECT_TRUE(t.parse(shipped, "shipped", kBands, a, error)) << error;
    EXPECT_TRUE(t.parse(local, "local", kBands, b, error)) << error;
    t.set(a, b);
    return t;
}

}  // namespace

TEST(TargetsReader, ReadsTheFieldsOfALine) {
    Targets t = load(kShipped);
    const Target* dev = t.find("general", "Max. Deviation", "VHF A    ");
    ASSERT_TRUE(dev);
    // A number in the target column makes a value to reach; the words max and open give the other
    // two kinds, checked further down.
    EXPECT_EQ(dev->kind, Target::kValue);
    EXPECT_EQ(dev->value, 5.0);
    EXPECT_EQ(dev->tol, 0.1);
    EXPECT_EQ(dev->unit, "kHz");
    EXPECT_EQ(dev->measure, Measure::kDeviation);
    // The options keep the text of the file, so 0.05 is compared as a string here and not as a
    // number.
    EXPECT_EQ(dev->options, (Options{{"tone_hz", "1000"}, {"level_v", "0.05"}}));
    // The heading and the five power lines come first, which makes this the seventh line.
    EXPECT_EQ(dev->line, 7);
    // The band is given without its padding, and the * line still serves it.
    const Target* sq = t.find("receive", "Squelch", "UHF A");
    ASSERT_TRUE(sq);
    EXPECT_EQ(sq->kind, Target::kOpen);
    EXPECT_EQ(sq->options.at("level_dbm"), "-118");
    EXPECT_EQ(t.find("receive", "Tune", "UHF A")->kind, Target::kMax);
    EXPECT_EQ(t.find("receive", "Volume", "UHF A"), nullptr);
    // One space too many at the end of the label is enough to miss, unlike the padding of a band
    // name.
    EXPECT_EQ(t.find("general", "TX Power ", "UHF A"), nullptr) << "the label is matched as written";
}

TEST(TargetsReader, TheMostSpecificLineForTheBandCounts) {
    Targets t = load(kShipped);
    // The letter covers a group of bands: L serves Low VHF B, V serves VHF C and U serves UHF D.
    // Each of them goes before the * line, which would give 30.
    EXPECT_EQ(t.find("general", "TX Power", "Low VHF B")->value, 70);
    EXPECT_EQ(t.find("general", "TX Power", "VHF C    ")->value, 50);
    EXPECT_EQ(t.find("general", "TX Power", "UHF D    ")->value, 40);
    // Three lines fit this band, U with 40, * with 30 and its own name with 25, and the name is
    // the most specific.
    EXPECT_EQ(t.find("general", "TX Power", "UHF F    ")->value, 25);
    // Without L/V/U lines, * counts for every band.
    Targets star = load("general \"TX Power\" * 30 1.0 W power\n");
    EXPECT_EQ(star.find("general", "TX Power", "UHF F")->value, 30);
}

TEST(TargetsReader, TheWorkshopsLineReplacesTheShippedLineOfTheSameScreenRowAndBand) {
    // One line replaces a letter line and the other a * line. A replacement takes the place of the
    // whole line, its tolerance and options included.
    Targets ours = load(kShipped, "general \"TX Power\" V 48 0.5 W power\n"
                                  "receive \"Squelch\" * open - - squelch level_dbm=-116\n");
    EXPECT_EQ(ours.find("general", "TX Power", "VHF A")->value, 48);
    // The entry keeps the name of the text it came from, which shows whose figure is in use.
    EXPECT_EQ(ours.find("general", "TX Power", "VHF A")->file, "local");
    EXPECT_EQ(ours.find("general", "TX Power", "UHF A")->value, 40) << "the other shipped lines stay";
    EXPECT_EQ(ours.find("receive", "Squelch", "VHF A")->options.at("level_dbm"), "-116");
    size_t squelch_lines = 0;
    // Adds 1 for each entry of that row. A lookup alone would not show a shipped line left behind
    // in the table, but this count would be 2.
    for (const Target& x : ours.all()) squelch_lines += x.row == "Squelch";
    EXPECT_EQ(squelch_lines, 1u);
}

TEST(TargetsReader, EveryBadLineIsReportedWithItsLine) {
    // The cases follow a line from left to right: number of fields, screen, label, band, target,
    // tolerance, measure, options. A tolerance of - is refused only because the target is a
    // number; max and open lines use it. Band letters count as written, so a small l is unknown.
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"general \"TX Power\" L 70 1.5 W", "t.txt:2: expected: screen \"row\" band target tol unit measure"},
        {"screen1 \"TX Power\" L 70 1.5 W power", "t.txt:2: unknown screen 'screen1'"},
        {"general TX Power L 70 1.5 W power", "t.txt:2: the row's label goes in double quotes"},
        {"general \"TX Power L 70 1.5 W power", "t.txt:2: a '\"' without its closing '\"'"},
        {"general \"TX Power\" X 70 1.5 W power", "t.txt:2: unknown band 'X'"},
        {"general \"TX Power\" \"UHF Z\" 70 1.5 W power", "t.txt:2: unknown band 'UHF Z'"},
        {"general \"TX Power\" L seventy 1.5 W power", "t.txt:2: the target 'seventy' is not a number, max or open"},
        {"general \"TX Power\" L 70 - W power", "t.txt:2: a target number needs a tolerance"},
        {"general \"TX Power\" L 70 -1 W power", "t.txt:2: the tolerance '-1' is not a number of 0 or more"},
        {"general \"TX Power\" L 70 1.5 W watts", "t.txt:2: unknown measure 'watts'"},
        {"general \"TX Power\" L 70 1.5 W power level=3", "t.txt:2: unknown option 'level=3'"},
        {"general \"TX Power\" L 70 1.5 W power tone_hz", "t.txt:2: unknown option 'tone_hz'"},
        {"general \"TX Power\" L 70 1.5 W power level_v=loud", "t.txt:2: the option level_v needs a number"},
        {"general \"TX Power\" L 70 1.5 W power level_v=1 level_v=2", "t.txt:2: the option level_v given twice"},
        {"general \"TX Power\" l 70 1.5 W power", "t.txt:2: unknown band 'l'"},
        {"general \"Max. Deviation\" * 5 0.1 kHz deviation", "t.txt:2: the same screen, row and band as line 1"},
    };
    for (const Case& c : cases) {
        Targets t;
        std::vector<Target> out;
        std::string error;
        std::string text = std::string("general \"Max. Deviation\" * 5 0.1 kHz deviation\n") + c.line + "\n";
        EXPECT_FALSE(t.parse(text, "t.txt", kBands, out, error)) << c.line;
        // rfind with position 0 tests for a beginning, so the message may go on after the text
        // given here.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.line << "\ngot: " << error;
    }
}

TEST(TargetsReader, LoadReadsTheShippedFileThenTheLocalOneAndABadLocalFileLeavesTheTableAsItWas) {
    // The files are written and loaded under bare names, so this object has to live until the last
    // load.
    TempDir tmp;
    TempDir::write("shipped.txt", kShipped);
    TempDir::write("local.txt", "general \"TX Power\" U 42 1 W power\n");
    Targets t;
    std::string error;
    ASSERT_TRUE(t.load("shipped.txt", "local.txt", kBands, error)) << error;
    EXPECT_EQ(t.find("general", "TX Power", "UHF A")->value, 42);
    // A load builds the table anew: the 42 of the earlier local file is gone and the shipped 40 is
    // back.
    ASSERT_TRUE(t.load("shipped.txt", "missing.txt", kBands, error)) << "a missing local file is no error";
    EXPECT_EQ(t.find("general", "TX Power", "UHF A")->value, 40);
    TempDir::write("local.txt", "\n\ngeneral \"TX Power\" U 42 W power\n");
    EXPECT_FALSE(t.load("shipped.txt", "local.txt", kBands, error));
    EXPECT_EQ(error.rfind("local.txt:3: ", 0), 0u) << error;
    // The table from the load before is still in use after the failure, so a caller can report the
    // error and carry on with it.
    EXPECT_EQ(t.find("general", "TX Power", "UHF A")->value, 40);
}

TEST(TargetsReader, TheShippedFileReadsAndGivesEveryPromptsFigure) {
    Targets t;
    std::string error;
    // The empty local name stands for no local file, so these figures come from the shipped file
    // alone.
    ASSERT_TRUE(t.load(shipped_targets_path(), "", kBands, error)) << error;
    EXPECT_EQ(t.find("general", "TX Power", "Low VHF A")->value, 70);
    EXPECT_EQ(t.find("general", "TX Power", "VHF C")->value, 50);
    EXPECT_EQ(t.find("general", "TX Power", "UHF D")->value, 40);
    EXPECT_EQ(t.find("general", "Max. Deviation", "UHF D")->value, 5.0);
    // The labels must match letter for letter, so the double space here and the odd capitals in
    // 5TOne below have to stay as they are.
    EXPECT_EQ(t.find("tone", "DCS  Deviation", "UHF D")->value, 0.75);
    EXPECT_EQ(t.find("deviation", "DTMF Deviation", "UHF D")->value, 2.5);
    EXPECT_EQ(t.find("deviation", "5TOne Deviation", "UHF D")->value, 1.5);
    EXPECT_EQ(t.find("deviation", "FSK Deviation", "UHF D")->value, 4.2);
    EXPECT_EQ(t.find("receive", "Tune", "UHF D")->kind, Target::kMax);
    EXPECT_EQ(t.find("receive", "Squelch", "UHF D")->options.at("level_dbm"), "-118");
    // A row without a line gives a null pointer, so a caller has to check the result before using
    // it.
    EXPECT_EQ(t.find("deviation", "MIC Sens. High", "UHF D"), nullptr) << "left for the workshop to fill in";
}
