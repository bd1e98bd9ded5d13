// The profile reader: the format, every error with its file and line, the
// placeholders, and which folder's profile wins.
#include <gtest/gtest.h>

#include <filesystem>

#include "instrument/profile.h"
#include "tempdir.h"

using namespace instrument;

namespace {

const char kGood[] =
    "# a monitor\n"
    "[instrument]\n"
    "name       = Bench monitor 7000 mk II   # shown on the panel\n"
    "match      = ^ACME,M7[0-9]{3}\n"
    "init       = *RST; *CLS\n"
    "error      = SYST:ERR?\n"
    "timeout_ms = 1500\n"
    "level_max_dbm = -20\n"
    "\n"
    "[power]\n"
    "setup     = RFAN:FREQ {freq_hz};RFAN:ATT 30\n"
    "query     = READ:POW?\n"
    "field     = 2\n"
    "scale     = 0.5\n"
    "settle_ms = 250\n"
    "average   = 3\n"
    "[deviation]\n"
    "query = FM?\n";

}  // namespace

TEST(ProfileReader, ReadsEveryKeyOfTheFormat) {
    Profile p;
    std::string error;
    ASSERT_TRUE(parse_profile(kGood, "m7000.ins", p, error)) << error;
    EXPECT_EQ(p.name, "Bench monitor 7000 mk II");
    EXPECT_EQ(p.init, (std::vector<std::string>{"*RST", "*CLS"}));
    EXPECT_EQ(p.error, "SYST:ERR?");
    EXPECT_EQ(p.timeout_ms, 1500);
    ASSERT_TRUE(p.level_max_dbm);
    EXPECT_EQ(*p.level_max_dbm, -20);
    const MeasureSpec& pow = p.spec(Measure::kPower);
    EXPECT_TRUE(pow.present);
    EXPECT_EQ(pow.setup, (std::vector<std::string>{"RFAN:FREQ {freq_hz}", "RFAN:ATT 30"}));
    EXPECT_EQ(pow.query, "READ:POW?");
    EXPECT_EQ(pow.field, 2);
    EXPECT_EQ(pow.scale, 0.5);
    EXPECT_EQ(pow.settle_ms, 250);
    EXPECT_EQ(pow.average, 3);
    const MeasureSpec& dev = p.spec(Measure::kDeviation);
    EXPECT_EQ(dev.field, 1);
    EXPECT_EQ(dev.scale, 1);
    EXPECT_EQ(dev.settle_ms, 0);
    EXPECT_EQ(dev.average, 1);
    EXPECT_FALSE(p.spec(Measure::kSinad).present);
    EXPECT_TRUE(p.matches("ACME,M7010,1234,1.0"));
    EXPECT_FALSE(p.matches("OTHER,M7010"));
}

TEST(ProfileReader, EveryBadLineIsReportedWithItsFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"name = x\n", "p.ins:1: 'name' before any [section]"},
        {"[instrument]\nname x\n", "p.ins:2: expected KEY = VALUE or [section]"},
        {"[instrument]\n[screen]\n", "p.ins:2: unknown section [screen]"},
        {"[instrument\n", "p.ins:1: a section header ends with ']'"},
        {"[instrument]\nname=a\nmatch=b\n[power]\nquery=P?\n[power]\n", "p.ins:6: section [power] given twice"},
        {"[instrument]\nname=a\nname=b\n", "p.ins:3: 'name' given twice (first on line 2)"},
        {"[instrument]\ncolour = red\n", "p.ins:2: unknown key 'colour' in [instrument]"},
        {"[instrument]\nmatch = (QM\n", "p.ins:2: match is not a valid regular expression"},
        // Nested counts the C library would expand into gigabytes.
        {"[instrument]\nmatch = (a{1,200}){1,200}{1,200}\n", "p.ins:2: match is not a valid regular expression: too long"},
        {"[instrument]\nmatch = ((x{0,10}){0,10}){0,11}\n", "p.ins:2: match is not a valid regular expression: too long"},
        {"[instrument]\nmatch = QM4400-SI++++++++++M\n", "p.ins:2: match is not a valid regular expression: too long"},
        {"[instrument]\ntimeout_ms = soon\n", "p.ins:2: timeout_ms must be a whole number"},
        {"[instrument]\ntimeout_ms = 0\n", "p.ins:2: timeout_ms must be a whole number"},
        {"[instrument]\nlevel_max_dbm = high\n", "p.ins:2: level_max_dbm must be a number"},
        {"[power]\nfield = 0\n", "p.ins:2: field must be a whole number"},
        {"[power]\nscale = 0\n", "p.ins:2: scale must be a number other than 0"},
        {"[power]\nsettle_ms = -5\n", "p.ins:2: settle_ms must be a whole number"},
        {"[power]\naverage = 1.5\n", "p.ins:2: average must be a whole number"},
        {"[power]\nunits = W\n", "p.ins:2: unknown key 'units'"},
        {"[power]\nsetup = RFAN:FREQ {freq hz}\n", "p.ins:2: the placeholder {freq hz} is not a name"},
        {"[power]\nquery = POW? {level_dbm\n", "p.ins:2: a '{' without its '}'"},
        {"[power]\nquery = P?\n", "p.ins: no [instrument] section"},
        {"\n[instrument]\nmatch = X\n", "p.ins:2: [instrument] has no name"},
        {"[instrument]\nname = X\n", "p.ins:1: [instrument] has no match"},
        {"[instrument]\nname=a\nmatch=b\n\n[sinad]\nsettle_ms = 10\n", "p.ins:5: [sinad] has no query"},
    };
    for (const Case& c : cases) {
        Profile p;
        std::string error;
        EXPECT_FALSE(parse_profile(c.text, "p.ins", p, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "for:\n" << c.text << "got: " << error;
    }
}

TEST(ProfileReader, PlaceholdersAreFilledFromTheTargetLinesOptions) {
    Options o{{"tone_hz", "1000"}, {"level_v", "0.05"}, {"level_dbm", "-110"}};
    std::string out, error;
    ASSERT_TRUE(expand("RFAN:FREQ {freq_hz};SOUR:AF:FREQ {tone_hz};SOUR:AF:LEV {level_v};SOUR:AF:STAT {af_on}", o,
                       450125000.0, out, error));
    EXPECT_EQ(out, "RFAN:FREQ 450125000;SOUR:AF:FREQ 1000;SOUR:AF:LEV 0.05;SOUR:AF:STAT ON");
    ASSERT_TRUE(expand("SOUR:RF:LEV {level_dbm}", o, 0, out, error));
    EXPECT_EQ(out, "SOUR:RF:LEV -110");
    // No tone level, or none at all: the tone is off.
    ASSERT_TRUE(expand("SOUR:AF:STAT {af_on}", {{"level_v", "0"}}, 0, out, error));
    EXPECT_EQ(out, "SOUR:AF:STAT OFF");
    ASSERT_TRUE(expand("SOUR:AF:STAT {af_on}", {}, 0, out, error));
    EXPECT_EQ(out, "SOUR:AF:STAT OFF");
    EXPECT_FALSE(expand("SOUR:RF:LEV {level_dbm}", {{"tone_hz", "1000"}}, 0, out, error));
    EXPECT_NE(error.find("level_dbm="), std::string::npos) << error;
}

TEST(ProfileLookup, TheWorkshopsOwnProfileWinsOverTheShippedOneAndABadFileIsReportedNotFatal) {
    TempDir tmp;
    namespace fs = std::filesystem;
    fs::create_directories("cfg/instruments");
    fs::create_directories("shipped");
    TempDir::write("shipped/sim.ins", "[instrument]\nname = Shipped\nmatch = QM4400-SIM\n");
    TempDir::write("cfg/instruments/mine.ins", "[instrument]\nname = Ours\nmatch = QM4400\n");
    TempDir::write("cfg/instruments/broken.ins", "[instrument]\nname = Broken\nmatch = (\n");
    TempDir::write("cfg/instruments/notes.txt", "not a profile");
    std::vector<std::string> errors;
    std::vector<Profile> all = load_profiles({"cfg/instruments", "shipped", "no-such-dir"}, errors);
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("cfg/instruments/broken.ins:3: match", 0), 0u) << errors[0];
    const Profile* p = find_profile(all, "TALVO Bench,QM4400-SIM,0001,1.0");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Ours");
    EXPECT_EQ(find_profile(all, "ACME,M7010"), nullptr);
}

TEST(ProfileLookup, TheShippedSimulatorProfileReadsAndIsFoundBesideTheProgram) {
    std::vector<std::string> dirs = profile_dirs("/nonexistent-cfg");
    EXPECT_EQ(dirs.front(), "/nonexistent-cfg/instruments");
    std::vector<std::string> errors;
    std::vector<Profile> all = load_profiles(dirs, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    const Profile* p = find_profile(all, "TALVO,QM4400-SIM bench monitor,12345678,1.0");
    ASSERT_TRUE(p) << "share/talvo/instruments/qm4400-sim.ins beside the tests' bin/";
    for (Measure m : {Measure::kPower, Measure::kDeviation, Measure::kSinad, Measure::kSquelch, Measure::kCarrier})
        EXPECT_TRUE(p->spec(m).present) << measure_name(m);
}
