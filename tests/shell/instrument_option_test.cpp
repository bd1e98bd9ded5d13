// -i<address> on a whole run: the instrument is connected after the radio,
// shown on the panel, remembered in TALVO.INS once it has answered *IDN?;
// one that cannot be reached is said once and TALVO works without it.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessRadio.h"
#include "RadioEngine.h"
#include "alignment/benchInstrument.h"
#include "fixture.h"
#include "instrument/fake_scpi.h"
#include "shell/talvo.h"
#include "tempdir.h"

namespace {

// The bench is global, so an instrument connected in one test would still be there in the next.
testing_talvo::Reset reset_bench([] { bench.forget(); });

// The match text is looked for in the *IDN? reply. The name is longer than the 14 columns the
// panel has for it, so the tests see it cut to "Bench monitor ".
const char kProfile[] =
    "[instrument]\nname = Bench monitor 4400 plus\nmatch = QM4400-SIM\ntimeout_ms = 300\n"
    "[power]\nquery = MEAS:TX:POW?\n";

class InstrumentOption : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        pc.keep_frames = true;
        std::filesystem::create_directory("instruments");
        std::ofstream("instruments/bench.ins") << kProfile;
    }
    struct Key {
        uint16_t word;
        int32_t at;  // hundredths
    };
    // The band chosen, `keys` on their way (while the instrument is tried),
    // then Files/EXit at `exit_at`.
    int run(std::vector<std::string> args, std::initializer_list<Key> keys = {}, int32_t exit_at = 400) {
        args.insert(args.begin(), "talvo");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pc.key(pc::key::Enter);  // band: Low VHF A
        for (Key k : keys) pc.key(k.word, k.at);
        pc.key(pc::key::AltF, exit_at);
        pc.key(pc::key::of_char('x'));
        return talvo_run(static_cast<int>(args.size()), argv.data());
    }
    // The screen as it stood when the menu was opened.
    const pc::Video& main_screen() const { return pc.frames.at(pc.frames.size() - 2); }
    static std::string file(const char* name) {
        std::ifstream in(name);
        if (!in) return "(none)";
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The message line's highlight in the monochrome colours (no TALVO.CFG).
    static constexpr uint8_t kSaid = 0x70;

    // Built before SetUp(), so the instruments directory is made inside it. engine has to come
    // before radio, which holds on to it.
    TempDir dir;
    sim::RadioEngine engine{"QM440777"};
    sim::HeadlessRadio radio{engine, pc};
};

}  // namespace

TEST_F(InstrumentOption, AnInstrumentThatAnswersIsOnThePanelAndRemembered) {
    FakeScpi scpi(FakeScpi::standard("TALVO Bench,QM4400-SIM,7,1.0"));
    EXPECT_EQ(run({"-i" + scpi.address()}), 0);
    EXPECT_EQ(main_screen().text(6, 54, 26), "Instrument  Bench monitor ");
    EXPECT_EQ(file("TALVO.INS"), scpi.address() + "\n");
    EXPECT_EQ(scpi.received().front(), "*IDN?");

}

TEST_F(InstrumentOption, WithoutTheOptionTheRememberedInstrumentIsUsed) {
    FakeScpi scpi(FakeScpi::standard("TALVO Bench,QM4400-SIM,7,1.0"));
    std::ofstream("TALVO.INS") << scpi.address() << "\n";
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(main_screen().text(6, 66, 14), "Bench monitor ");
    // The fake was reached through the address in the file alone, and only once.
    EXPECT_EQ(scpi.connections(), 1);
}

TEST_F(InstrumentOption, AnInstrumentNotThereOrNotKnownIsSaidOnceAndTheProgramWorksWithout) {
    int port;
    {
        // Opened to get a free port and closed again at the end of the block, so that connecting
        // to it is refused.
        FakeScpi gone(FakeScpi::standard("x"));
        port = gone.port();
    }
    std::string address = "tcp:127.0.0.1:" + std::to_string(port);
    // The option is taken with a slash as well as with a dash.
    EXPECT_EQ(run({"/i" + address}), 0);
    EXPECT_EQ(main_screen().text(6, 54, 26), "Instrument  none          ");
    std::string line = main_screen().text(24);
    // rfind() with position 0 matches only at the start of the line, so whatever follows the
    // message does not matter.
    EXPECT_EQ(line.rfind(" Instrument " + address + ": Connection refused; working without it", 0), 0u) << line;
    // An address that never answered is not remembered.
    EXPECT_EQ(file("TALVO.INS"), "(none)");
}

TEST_F(InstrumentOption, AnInstrumentNoProfileKnowsIsSaidWithItsIdnAndWorkedWithout) {
    FakeScpi acme(FakeScpi::standard("ACME,M7010,1,2"));
    // The connection works here, but the identity fits no profile; the message quotes it in full.
    EXPECT_EQ(run({"-i" + acme.address()}), 0);
    std::string line = main_screen().text(24);
    EXPECT_EQ(line.rfind(" Instrument " + acme.address() + ": no instrument profile matches \"ACME,M7010,1,2\"", 0),
              0u)
        << line;
    EXPECT_EQ(main_screen().text(6, 66, 14), "none          ");
}

TEST_F(InstrumentOption, NoneForgetsTheRememberedInstrumentAndConnectsToNothing) {
    FakeScpi scpi(FakeScpi::standard("TALVO Bench,QM4400-SIM,7,1.0"));
    std::ofstream("TALVO.INS") << scpi.address() << "\n";
    EXPECT_EQ(run({"-inone"}), 0);
    EXPECT_EQ(file("TALVO.INS"), "(none)");
    // The fake is listening, so zero connections shows that the remembered address was not even
    // tried.
    EXPECT_EQ(scpi.connections(), 0);
    EXPECT_EQ(main_screen().text(6, 66, 14), "none          ");
}


// The radio is in alignment mode about 3 s into the run (on the PC's clock),
// and the instrument is asked *IDN? then: a key at 3.3 s comes while it is
// awaited (2 s for the profiles here).
constexpr int32_t kWhileAsked = 330;

TEST_F(InstrumentOption, WhileTheInstrumentIsAskedTheMainScreenIsUpAndSaysWhere) {
    // It answers after a second, long after the screen was drawn.
    FakeScpi scpi([](const std::string& line) {
        FakeScpi::Answer a = FakeScpi::standard("TALVO Bench,QM4400-SIM,7,1.0")(line);
        if (line == "*IDN?") a.delay_ms = 1000;
        return a;
    });
    EXPECT_EQ(run({"-i" + scpi.address()}, {{pc::key::of_char('a'), kWhileAsked}}, 500), 0);
    const pc::Video& asked = pc.frames.at(1);
    EXPECT_EQ(asked.text(0, 0, 30), " Files  General  Advanced  Hel");
    EXPECT_EQ(asked.text(2, 20, 36), "QM-4400 Alignment Software -- v 1.30");
    EXPECT_EQ(asked.text(4, 0, 20), "Serial No   QM440777");
    EXPECT_EQ(asked.text(6, 54, 26), "Instrument  none          ");
    EXPECT_EQ(asked.text(15, 50, 19), "Freq Band: Low VHF ");
    std::string connecting = " Connecting to " + scpi.address() + " ...";
    EXPECT_EQ(asked.text(24), connecting + std::string(80 - connecting.size(), ' '));
    EXPECT_EQ(asked.at(24, 1).attr, kSaid);
    // Once it answered: its name on the panel and the status line as always.
    EXPECT_EQ(main_screen().text(6, 54, 26), "Instrument  Bench monitor ");
    EXPECT_EQ(main_screen().text(24, 0, 37), "  <Space> for change Test Parameters ");
    EXPECT_EQ(file("TALVO.INS"), scpi.address() + "\n");
}

TEST_F(InstrumentOption, EscWhileTheInstrumentIsAskedStopsAtOnceAndTheProgramWorksWithout) {
    FakeScpi silent([](const std::string&) { return FakeScpi::nothing(); });
    const std::string address = silent.address();
    // The key at 4 s comes well before the 2 s for *IDN? are over.
    EXPECT_EQ(run({"-i" + address}, {{pc::key::Esc, kWhileAsked}, {pc::key::of_char('a'), 400}}, 500), 0);
    std::string connecting = " Connecting to " + address + " ...";
    EXPECT_EQ(pc.frames.at(1).text(24, 0, static_cast<int>(connecting.size())), connecting);
    std::string stopped = " Instrument " + address + ": stopped; working without it";
    const pc::Video& after = pc.frames.at(2);
    EXPECT_EQ(after.text(24), stopped + std::string(80 - stopped.size(), ' '));
    EXPECT_EQ(after.at(24, 1).attr, kSaid);
    EXPECT_EQ(after.text(6, 54, 26), "Instrument  none          ");
    EXPECT_EQ(silent.received(), std::vector<std::string>{"*IDN?"});
    EXPECT_EQ(file("TALVO.INS"), "(none)");
}

// A bench of separate boxes: each -i one instrument, in order; the panel
// names the first with the number of the others (the meter is the shipped
// N1913A profile's), TALVO.INS keeps those that answered, one a line.  One
// that is not there is said and left out.
TEST_F(InstrumentOption, SeveralInstrumentsAreOneBenchRememberedOneALine) {
    FakeScpi meter(FakeScpi::standard("Keysight,N1913A,MY1,A2"));
    FakeScpi monitor(FakeScpi::standard("TALVO Bench,QM4400-SIM,7,1.0"));
    int port;
    {
        FakeScpi gone(FakeScpi::standard("x"));
        port = gone.port();
    }
    const std::string missing = "tcp:127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(run({"-i" + monitor.address(), "-i" + missing, "-i" + meter.address()}), 0);
    EXPECT_EQ(main_screen().text(6, 54, 26), "Instrument  Bench monit +1");
    std::string line = main_screen().text(24);
    EXPECT_EQ(line.rfind(" Instrument " + missing + ": Connection refused; working without it", 0), 0u) << line;
    EXPECT_EQ(file("TALVO.INS"), monitor.address() + "\n" + meter.address() + "\n");
}

TEST_F(InstrumentOption, WithoutTheOptionEveryRememberedInstrumentIsUsed) {
    FakeScpi meter(FakeScpi::standard("Keysight,N1913A,MY1,A2"));
    FakeScpi monitor(FakeScpi::standard("TALVO Bench,QM4400-SIM,7,1.0"));
    std::ofstream("TALVO.INS") << monitor.address() << "\n\n" << meter.address() << "\n";
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(main_screen().text(6, 66, 14), "Bench monit +1");
    EXPECT_EQ(monitor.connections(), 1);
    EXPECT_EQ(meter.connections(), 1);
}

TEST_F(InstrumentOption, AFifthInstrumentIsABadOption) {
    EXPECT_NE(run({"-itcp:127.0.0.1:1", "-itcp:127.0.0.1:2", "-itcp:127.0.0.1:3", "-itcp:127.0.0.1:4",
                   "-itcp:127.0.0.1:5"},
                  {{pc::key::Esc, 100}}),
              0);
}
