// The profile reader: the format, every error with its file and line, the
// placeholders, and which folder's profile wins.
#include <gtest/gtest.h>

#include <filesystem>

#include "instrument/profile.h"
#include "tempdir.h"

using namespace instrument;

namespace {

// Checks how profile text becomes a Profile, with no instrument involved. parse_profile is given
// text and a file name and fills either the profile or one error message; split_commands and
// expand are then tried directly, as they cut a command list and fill its placeholders. The lookup
// tests go through real folders with load_profiles and pick a profile by identity with
// find_profile, where the order of the folders decides between two that match. Bad input is
// expected to come back as false or as an entry in a list of errors.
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
    // The text after '#' and the blanks around the value are gone, while the blanks inside the
    // name stay.
    EXPECT_EQ(p.name, "Bench monitor 7000 mk II");
    EXPECT_EQ(p.init, (std::vector<std::string>{"*RST", "*CLS"}));
    EXPECT_EQ(p.error, "SYST:ERR?");
    EXPECT_EQ(p.timeout_ms, 1500);
    // An optional limit: it has to be tested before it is dereferenced, and ASSERT ends the test
    // here if it was not read.
    ASSERT_TRUE(p.level_max_dbm);
    EXPECT_EQ(*p.level_max_dbm, -20);
    const MeasureSpec& pow = p.spec(Measure::kPower);
    EXPECT_TRUE(pow.present);
    // Placeholders stay as written at this stage. They are filled by expand, when the frequency
    // and the options are known.
    EXPECT_EQ(pow.setup, (std::vector<std::string>{"RFAN:FREQ {freq_hz}", "RFAN:ATT 30"}));
    EXPECT_EQ(pow.query, "READ:POW?");
    EXPECT_EQ(pow.field, 2);
    EXPECT_EQ(pow.scale, 0.5);
    EXPECT_EQ(pow.settle_ms, 250);
    EXPECT_EQ(pow.average, 3);
    // [deviation] gives just a query, so the four values below are the defaults: first field,
    // scale 1, no settling, one reading.
    const MeasureSpec& dev = p.spec(Measure::kDeviation);
    EXPECT_EQ(dev.field, 1);
    EXPECT_EQ(dev.scale, 1);
    EXPECT_EQ(dev.settle_ms, 0);
    EXPECT_EQ(dev.average, 1);
    // A section that is missing can still be asked for; its present flag is what says it was not
    // in the file.
    EXPECT_FALSE(p.spec(Measure::kSinad).present);
    // The expression may match part of the identity: ^ACME,M7[0-9]{3} covers "ACME,M7010" and the
    // serial and version after it do not matter. The anchor is what refuses the identity below.
    EXPECT_TRUE(p.matches("ACME,M7010,1234,1.0"));
    EXPECT_FALSE(p.matches("OTHER,M7010"));
}

TEST(ProfileReader, EveryBadLineIsReportedWithItsFileAndLine) {
    struct Case {
        const char* text;
        // The beginning of the expected message. Among the refused expressions,
        // (a{1,200}){1,200}{1,200} could mean 200 * 200 * 200 = 8000000 copies of one letter; the
        // next one, at 10 * 10 * 11 = 1100, is over the limit as well.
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
        {"[instrument]\nidentify =\n", "p.ins:2: identify is a query, or none"},
        {"[instrument]\nsync = *OPC?\n", "p.ins:2: sync is QUERY REGEX"},
        {"[instrument]\nsync = *OPC? (1\n", "p.ins:2: sync's reply is not a valid regular expression"},
        {"[instrument]\neol = lfcr\n", "p.ins:2: eol is lf, cr or crlf"},
        {"[instrument]\nanswers = some\n", "p.ins:2: answers is queries or every"},
        {"[instrument]\nok = [\n", "p.ins:2: ok is not a valid regular expression"},
        {"[instrument]\nsplit = ,\n", "p.ins:2: split is ; or none"},
        {"[power]\nunit = w\n", "p.ins:2: unit is one of W, mW, dBm, Hz, kHz, dB, V, mV, dBV"},
        {"[power]\nunit = %\n", "p.ins:2: unit is one of"},
        {"[power]\npattern = [0-9.]+\n", "p.ins:2: pattern needs a group"},
        {"[power]\nlines = 0\n", "p.ins:2: lines must be a whole number from 1 to 20"},
        {"[power]\nretry = -1\n", "p.ins:2: retry must be a whole number"},
        {"[power]\nthreshold = 0.5\n", "p.ins:2: threshold is for [carrier] and [squelch]"},
        {"[squelch]\nthreshold = open\n", "p.ins:2: threshold must be a number"},
        {"[power]\ninvalid_above = big\n", "p.ins:2: invalid_above must be a number"},
        {"[power]\nsetup_settle_ms = soon\n", "p.ins:2: setup_settle_ms must be a whole number"},
        {"[power]\npre = INIT {\n", "p.ins:2: a '{' without its '}'"},
        {"[rf_source]\nquery = P?\n", "p.ins:2: unknown key 'query' in [rf_source] (setup, off)"},
        {"[instrument]\nname=a\nmatch=b\n[power]\nquery=P?\nfield=2\npattern=(.*)\n",
         "p.ins:4: [power] gives field and pattern"},
        {"[instrument]\nname=a\nmatch=b\n[power]\nquery=P?\nstatus_field=1\n", "p.ins:4: [power] gives status_field without status_ok"},
        {"[instrument]\nname=a\nmatch=b\n[power]\nquery=P?\nstatus_ok=^0$\n", "p.ins:4: [power] gives status_ok without status_field"},
        {"[instrument]\nname=a\nmatch=b\n[rf_source]\noff=OUTP OFF\n", "p.ins:4: [rf_source] has no setup"},
        {"[instrument]\nname=a\nmatch=b\n[af_source]\nsetup=AF ON\n", "p.ins:4: [af_source] has no off"},
        {"[instrument]\nname=a\nmatch=b\nsync = none\nsync = none\n", "p.ins:5: 'sync' given twice (first on line 4)"},
    };
    for (const Case& c : cases) {
        // A new profile and error for each row, so that nothing left by one row can satisfy the
        // next.
        Profile p;
        std::string error;
        EXPECT_FALSE(parse_profile(c.text, "p.ins", p, error)) << c.text;
        // rfind from position 0 can match at the very start and nowhere else, so this is a prefix
        // test. Whatever follows, such as the regex library's own wording, is left open. The text
        // is printed on failure because the rows have no names.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "for:\n" << c.text << "got: " << error;
    }
}

// Uses the keys that the first sample leaves out. Two orders in it are deliberate: connect and
// init stand above split = none, which must still apply to them, and connect and setup each come
// twice, which adds commands where a repeated name or sync would be an error.
const char kDialects[] =
    "[instrument]\n"
    "name     = HP 8903B audio analyser\n"
    "identify = none                     # no *IDN?: used as hp8903b@ADDRESS\n"
    "connect  = ++mode 1;++addr 28;++auto 1\n"
    "connect  = ++eos 2\n"
    "init     = T3\n"
    "sync     = GET SYSTEM:Mode ^0:\n"
    "recover  = ++clr\n"
    "eol      = crlf\n"
    "answers  = every\n"
    "ok       = ^0:\n"
    "split    = none\n"
    "[sinad]\n"
    "setup    = SET AUDIO:Filter=CCITT; 15 kHz\n"
    "setup    = M2\n"
    "pre      = T3\n"
    "after_step = MEAS:RES\n"
    "query    = M2\n"
    "lines    = 2\n"
    "pattern  = ^0:(.*)$\n"
    "invalid  = NAV\n"
    "invalid_above = 4E9\n"
    "unit     = dB\n"
    "retry    = 4\n"
    "settle_ms = 200\n"
    "setup_settle_ms = 1500\n"
    "[squelch]\n"
    "query     = SQ?\n"
    "field     = 2\n"
    "status_field = 1\n"
    "status_ok = ^0$\n"
    "unit      = V\n"
    "threshold = 0.2\n"
    "[rf_source]\n"
    "setup = FREQ {freq_mhz} MHz;POW {level_dbm} dBm\n"
    "off   = OUTP OFF\n"
    "[af_source]\n"
    "setup = AF:FREQ {tone_hz};AF:LEV {level_v};AF {af_on}\n"
    "off   = AF OFF\n";

TEST(ProfileReader, ReadsTheKeysOfEveryDialect) {
    Profile p;
    std::string error;
    ASSERT_TRUE(parse_profile(kDialects, "instruments/hp8903b.ins", p, error)) << error;
    // The file name without its folder and .ins, which is what an address puts before '@'.
    EXPECT_EQ(p.stem, "hp8903b");
    // "none" is stored as an empty query. An empty value in the file is a different matter and is
    // refused as an error.
    EXPECT_EQ(p.identify, "") << "never asked";
    EXPECT_EQ(p.match, "") << "no match needed without an identify";
    // Several lines of one key are sent in order; split = none cuts nothing.
    EXPECT_EQ(p.connect, (std::vector<std::string>{"++mode 1;++addr 28;++auto 1", "++eos 2"}));
    // The query contains a blank itself, so the value is not cut at the first one: "GET
    // SYSTEM:Mode" is the query and "^0:" the expression for its reply.
    EXPECT_EQ(p.sync, "GET SYSTEM:Mode");
    EXPECT_TRUE(p.sync_reply.matches("0:Monitor"));
    EXPECT_FALSE(p.sync_reply.matches("1:busy"));
    EXPECT_EQ(p.recover, (std::vector<std::string>{"++clr"}));
    EXPECT_EQ(p.eol, Eol::kCrLf);
    EXPECT_TRUE(p.answers_every);
    EXPECT_TRUE(p.ok.matches("0:OK"));
    EXPECT_FALSE(p.ok.matches("2:bad value"));
    const MeasureSpec& sinad = p.spec(Measure::kSinad);
    // The ';' in "CCITT; 15 kHz" belongs to the instrument's command. With split = none it
    // survives, and a second setup line is the way to give a second command.
    EXPECT_EQ(sinad.setup, (std::vector<std::string>{"SET AUDIO:Filter=CCITT; 15 kHz", "M2"}));
    EXPECT_EQ(sinad.pre, (std::vector<std::string>{"T3"}));
    EXPECT_EQ(sinad.after_step, (std::vector<std::string>{"MEAS:RES"}));
    EXPECT_EQ(sinad.lines, 2);
    // text() gives the expression as it was written, so the test can check that the right key
    // reached the right member without trying replies on it.
    EXPECT_EQ(sinad.pattern.text(), "^0:(.*)$");
    EXPECT_EQ(sinad.invalid.text(), "NAV");
    ASSERT_TRUE(sinad.invalid_above);
    EXPECT_EQ(*sinad.invalid_above, 4e9);
    EXPECT_EQ(sinad.unit, Unit::kdB);
    EXPECT_EQ(sinad.retry, 4);
    // The section gives settle_ms = 200 and setup_settle_ms = 1500; the wait after the setup takes
    // the one meant for it.
    EXPECT_EQ(sinad.after_setup_ms(), 1500);
    const MeasureSpec& sq = p.spec(Measure::kSquelch);
    // [squelch] reads its level from field 2 and its status from field 1, so the two numbers must
    // not be mixed up.
    EXPECT_EQ(sq.status_field, 1);
    EXPECT_EQ(sq.threshold, 0.2);
    EXPECT_EQ(sq.retry, 2) << "the default";
    EXPECT_EQ(sq.after_setup_ms(), 0) << "settle_ms when not given";
    // One element, not two: split = none holds for the source sections as well.
    EXPECT_EQ(p.source(Source::kRf).setup, (std::vector<std::string>{"FREQ {freq_mhz} MHz;POW {level_dbm} dBm"}));
    EXPECT_EQ(p.source(Source::kAf).off, (std::vector<std::string>{"AF OFF"}));

    // The defaults: *IDN?, *OPC? and its 1, LF, commands unanswered, cut at ';'.
    Profile d;
    ASSERT_TRUE(parse_profile("[instrument]\nname = D\nmatch = D\n", "d.ins", d, error)) << error;
    EXPECT_EQ(d.identify, "*IDN?");
    EXPECT_EQ(d.sync, "*OPC?");
    // A sign is allowed but the whole reply has to be the 1. "11" contains a 1 and must still
    // fail, or some other number would pass for the end of an operation.
    EXPECT_TRUE(d.sync_reply.matches("+1"));
    EXPECT_FALSE(d.sync_reply.matches("11"));
    EXPECT_EQ(d.eol, Eol::kLf);
    EXPECT_FALSE(d.answers_every);
    EXPECT_FALSE(d.source(Source::kRf).present);
}

TEST(ProfileReader, CommandsAreCutAtSemicolonsOutsideQuotes) {
    EXPECT_EQ(split_commands("AFAN:INP 'FM Demod';AFAN:DET 'Pk+-/2'"),
              (std::vector<std::string>{"AFAN:INP 'FM Demod'", "AFAN:DET 'Pk+-/2'"}));
    // Double quotes protect a ';' as single ones do. The empty pieces after "DO B" are dropped and
    // the blanks around it trimmed, so no empty command is ever sent.
    EXPECT_EQ(split_commands("SET A=\"x;y\"; DO B ;; "), (std::vector<std::string>{"SET A=\"x;y\"", "DO B"}));
    // A doubled quote inside a string does not end it, so the ';' after "it''s" is still inside
    // and the cut comes after the closing quote.
    EXPECT_EQ(split_commands("MSG 'it''s;fine';NEXT"), (std::vector<std::string>{"MSG 'it''s;fine'", "NEXT"}));
    // The second argument is the split setting: false gives the text back as one command.
    EXPECT_EQ(split_commands("A;B", false), (std::vector<std::string>{"A;B"}));
    // The profile cuts its commands that way too, in whichever order split comes.
    Profile p;
    std::string error;
    ASSERT_TRUE(parse_profile("[instrument]\nname=a\nmatch=b\ninit = *RST;'a;b'\n", "p.ins", p, error)) << error;
    EXPECT_EQ(p.init, (std::vector<std::string>{"*RST", "'a;b'"}));
    // split stands below the [power] section whose setup it governs. The reader therefore cannot
    // cut commands as it meets them; it has to know the whole file first.
    ASSERT_TRUE(parse_profile("[power]\nsetup = X;Y\nquery=P?\n[instrument]\nname=a\nmatch=b\nsplit = none\n", "p.ins", p,
                              error))
        << error;
    EXPECT_EQ(p.spec(Measure::kPower).setup, (std::vector<std::string>{"X;Y"}));
}

TEST(ProfileReader, PlaceholdersAreFilledFromTheTargetLinesOptions) {
    // The options are kept as text and go into the command as written: 0.05 stays "0.05" and is
    // not formatted anew.
    Options o{{"tone_hz", "1000"}, {"level_v", "0.05"}, {"level_dbm", "-110"}};
    std::string out, error;
    // {freq_hz} comes from the frequency argument and is written as a whole number. {af_on} is no
    // option either: it is worked out from level_v, and 0.05 is more than nothing, so ON.
    ASSERT_TRUE(expand("RFAN:FREQ {freq_hz};SOUR:AF:FREQ {tone_hz};SOUR:AF:LEV {level_v};SOUR:AF:STAT {af_on}", o,
                       450125000.0, out, error));
    EXPECT_EQ(out, "RFAN:FREQ 450125000;SOUR:AF:FREQ 1000;SOUR:AF:LEV 0.05;SOUR:AF:STAT ON");
    // The frequency is 0 here, which does no harm as the text does not ask for it.
    ASSERT_TRUE(expand("SOUR:RF:LEV {level_dbm}", o, 0, out, error));
    EXPECT_EQ(out, "SOUR:RF:LEV -110");
    // No tone level, or none at all: the tone is off.
    ASSERT_TRUE(expand("SOUR:AF:STAT {af_on}", {{"level_v", "0"}}, 0, out, error));
    EXPECT_EQ(out, "SOUR:AF:STAT OFF");
    ASSERT_TRUE(expand("SOUR:AF:STAT {af_on}", {}, 0, out, error));
    EXPECT_EQ(out, "SOUR:AF:STAT OFF");
    // Unlike {af_on}, which falls back to OFF, a level has no default: expansion fails, and the
    // error names the option in the form it has on the target line.
    EXPECT_FALSE(expand("SOUR:RF:LEV {level_dbm}", {{"tone_hz", "1000"}}, 0, out, error));
    EXPECT_NE(error.find("level_dbm="), std::string::npos) << error;
    // The frequency in three units, and any option of the line by its name.
    ASSERT_TRUE(expand("RF {freq_mhz} MHz;{freq_khz} kHz;{freq_hz};ATT {att_db}", {{"att_db", "30"}}, 450012500.0, out,
                       error));
    EXPECT_EQ(out, "RF 450.012500 MHz;450012.500 kHz;450012500;ATT 30");
}

TEST(ProfileLookup, TheWorkshopsOwnProfileWinsOverTheShippedOneAndABadFileIsReportedNotFatal) {
    TempDir tmp;
    namespace fs = std::filesystem;
    fs::create_directories("cfg/instruments");
    fs::create_directories("shipped");
    TempDir::write("shipped/sim.ins", "[instrument]\nname = Shipped\nmatch = QM4400-SIM\n");
    TempDir::write("cfg/instruments/mine.ins", "[instrument]\nname = Ours\nmatch = QM4400\n");
    TempDir::write("cfg/instruments/broken.ins", "[instrument]\nname = Broken\nmatch = (\n");
    // Has no .ins ending, so it must be passed over without an entry in errors.
    TempDir::write("cfg/instruments/notes.txt", "not a profile");
    std::vector<std::string> errors;
    // The order of the folders is their rank, the workshop's own first. A folder that does not
    // exist is skipped silently, which is why just the broken file is counted below.
    std::vector<Profile> all = load_profiles({"cfg/instruments", "shipped", "no-such-dir"}, errors);
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("cfg/instruments/broken.ins:3: match", 0), 0u) << errors[0];
    // Both loaded profiles match this identity, and the shipped one does so with the longer
    // expression. "Ours" is still expected: the earlier folder wins, not the closer match.
    const Profile* p = find_profile(all, "TALVO Bench,QM4400-SIM,0001,1.0");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Ours");
    // nullptr is the answer when nothing matches, so callers have to test the pointer.
    EXPECT_EQ(find_profile(all, "ACME,M7010"), nullptr);
}

TEST(ProfileLookup, TheShippedSimulatorProfileReadsAndIsFoundBesideTheProgram) {
    std::vector<std::string> dirs = profile_dirs("/nonexistent-cfg");
    // The folder is listed although it does not exist; profile_dirs puts the names together and
    // load_profiles copes with the missing one.
    EXPECT_EQ(dirs.front(), "/nonexistent-cfg/instruments");
    std::vector<std::string> errors;
    std::vector<Profile> all = load_profiles(dirs, errors);
    // Covers every profile found in those folders, so one bad shipped file fails here.
    // errors.front() is evaluated on failure alone, when there is an entry to show; on an empty
    // vector it would be undefined.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const Profile* p = find_profile(all, "TALVO,QM4400-SIM bench monitor,12345678,1.0");
    // ASSERT, as the lines below dereference p; the message says where the file is expected when
    // the lookup finds none.
    ASSERT_TRUE(p) << "share/talvo/instruments/qm4400-sim.ins beside the tests' bin/";
    for (Measure m : {Measure::kPower, Measure::kDeviation, Measure::kSinad, Measure::kSquelch, Measure::kCarrier})
        EXPECT_TRUE(p->spec(m).present) << measure_name(m);
    // Every shipped profile gives the unit of each reading, in the shipped targets' units.
    EXPECT_EQ(p->spec(Measure::kPower).unit, Unit::kW);
    // A wrong or missing unit here would not stop the profile from loading. It would show later,
    // as a reading converted wrongly or taken in the target's unit, so the units are pinned down
    // one by one.
    EXPECT_EQ(p->spec(Measure::kDeviation).unit, Unit::kkHz);
    EXPECT_EQ(p->spec(Measure::kSinad).unit, Unit::kdB);
    EXPECT_EQ(p->spec(Measure::kAudio).unit, Unit::kV);
}
