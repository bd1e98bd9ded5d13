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
    // Queues the whole session before starting it: accept the band, open the Files menu no earlier
    // than clock 400, when the connection is over, and exit. argv points into the strings of args,
    // so args must not change once the pointers are taken.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "talvo");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pc.key(pc::key::Enter);  // band: Low VHF A
        pc.key(pc::key::AltF, 400);
        pc.key(pc::key::of_char('x'));
        return talvo_run(static_cast<int>(args.size()), argv.data());
    }
    // The screen as it stood when the menu was opened.
    const pc::Video& main_screen() const { return pc.frames.at(1); }
    // A missing file gives "(none)", which tells it apart from an empty one.
    static std::string file(const char* name) {
        std::ifstream in(name);
        if (!in) return "(none)";
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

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
