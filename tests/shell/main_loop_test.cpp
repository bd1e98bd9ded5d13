#include "bench_fixture.h"
#include "tempdir.h"

#include <string>
#include <vector>

#include "state/globals.h"
#include "toolkit/colours.h"
#include "shell/talvo.h"
#include "state/alignRecord.h"

using sim::hex;

namespace {
const char kVersionLine[] = "QM-4400 Alignment Software -- v 1.30";
}

// A whole run of the program on the headless PC against the simulated radio.
class MainLoop : public BenchTest {
protected:
    MainLoop() : BenchTest("QM440777") {}
    void SetUp() override {
        BenchTest::SetUp();
        pc.keep_frames = true;
    }

    // Keys that open a menu with its Alt key and choose an item by its hot letter.
    // `at`: not before then (hundredths), so that the keys meant for the main
    // screen are not pressed while the connection is still being made.
    void menu(uint16_t alt, char hot, int32_t at = kOnMainScreen) {
        pc.key(alt, at);
        pc.key(pc::key::of_char(static_cast<uint8_t>(hot)));
    }
    void exit_program(int32_t at = kOnMainScreen) { menu(pc::key::AltF, 'x', at); }
    static constexpr int32_t kOnMainScreen = 400;
    // Keys pressed while the program talks to the radio are not seen (the
    // link reads the keyboard only for Esc), so a step waits for the screen.
    static constexpr int32_t kAfterStep = 1000;
    void tx_power_step() {
        menu(pc::key::AltG, 'g');
        pc.key(pc::key::PgUp, 600);  // TX Power one step: data_edited
        pc.key(pc::key::Esc, 900);
    }

    // The first kept screen on which `text` stands at row, col.
    const pc::Video* frame_with(int row, int col, const std::string& text) const {
        for (const auto& v : pc.frames)
            if (v.text(row, col, static_cast<int>(text.size())) == text) return &v;
        return nullptr;
    }

    TempDir dir;
};

TEST_F(MainLoop, StartUpGreetsTheRadioAndDrawsTheMainScreen) {
    pc.key(pc::key::Enter);  // band: Low VHF A
    pc.key(pc::key::Space, kOnMainScreen);
    exit_program();
    EXPECT_EQ(run(), 0);

    const pc::Video* v = frame_with(2, 20, kVersionLine);
    ASSERT_NE(v, nullptr) << pc.last_frame().dump();
    EXPECT_EQ(v->text(0, 0, 31), " Files  General  Advanced  Help");
    EXPECT_EQ(v->at(0, 2).attr, menu_atr[1]);
    EXPECT_EQ(v->at(0, 1).attr, menu_atr[4]) << "hot letter F";
    struct Label {
        int row, col;
        const char* text;
    } labels[] = {{4, 0, "Serial No"}, {5, 0, "File"},       {6, 0, "COM Port"},   {4, 28, "Freq High"},
                  {5, 28, "Freq Mid"}, {6, 28, "Freq Low"},  {4, 55, "Test Freq"}, {5, 55, "Bandwidth"},
                  {15, 50, "Freq Band:"}, {17, 50, "Test Freq:"}, {19, 50, "Bandwidth:"}};
    for (const auto& l : labels) {
        EXPECT_EQ(v->text(l.row, l.col, static_cast<int>(std::string(l.text).size())), l.text) << l.text;
        EXPECT_EQ(v->at(l.row, l.col).attr, main_atr[1]) << l.text;
    }
    EXPECT_EQ(v->at(2, 20).attr, main_atr[2]);
    EXPECT_EQ(v->text(4, 12, 8), "QM440777");
    EXPECT_EQ(v->text(6, 12, 4), "COM1");
    EXPECT_EQ(v->text(15, 61, 8), "Low VHF ");
    EXPECT_EQ(v->text(24, 0, 53), "  <Space> for change Test Parameters   F10 for menus ");
    EXPECT_EQ(v->at(24, 2).attr, msg_atr[1]);
    EXPECT_EQ(v->text(0, 74, 1), ":") << "the clock at column 72";

    auto f = frames();
    ASSERT_GE(f.size(), 4u);
    EXPECT_EQ(f[0], "21 00 02 2A 4D");
    EXPECT_EQ(f[1], "B5 00 02 81 38");
    EXPECT_EQ(f[2], "B4 00 04 82 04 FF 3D") << "tone encoder off";
    EXPECT_EQ(f[3], "B4 00 03 84 03 3E") << "signalling off";
    EXPECT_FALSE(sent("D4 00 01 D5")) << "nothing edited: no end command";
}

TEST_F(MainLoop, EscAtTheBandBoxEndsWithoutOpeningThePort) {
    pc.key(pc::key::Esc);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(pc.serial_line.setups, 0);
    EXPECT_TRUE(frames().empty());
}

TEST_F(MainLoop, VhfCBandSendsItsTestFrequenciesAfterTheConnection) {
    for (int i = 0; i < 3; ++i) pc.key(pc::key::Down);
    pc.key(pc::key::Enter);
    exit_program();
    EXPECT_EQ(run(), 0);
    auto f = frames();
    ASSERT_GE(f.size(), 6u);
    EXPECT_EQ(f[2], "B4 00 06 11 0A 5F 07 80 BB");
    EXPECT_EQ(f[3], "B4 00 06 13 08 B3 C8 80 D0");
    EXPECT_EQ(f[4], "B4 00 04 82 04 FF 3D");
}

TEST_F(MainLoop, CtrlBreakOnTheMainScreenWarnsUntilAKey) {
    pc.key(pc::key::Enter);
    pc.ctrl_break(kOnMainScreen);
    pc.key(pc::key::Space);
    exit_program();
    EXPECT_EQ(run(), 0);
    EXPECT_NE(frame_with(11, 27, "   Don't do that, .."), nullptr);
    EXPECT_NE(frame_with(12, 27, "It might do some damage!"), nullptr);
}

TEST_F(MainLoop, AboutShowsItsBoxUntilAKey) {
    pc.key(pc::key::Enter);
    menu(pc::key::AltH, 'a');
    pc.key(pc::key::Space);
    exit_program();
    EXPECT_EQ(run(), 0);
    bool seen = false;
    for (const auto& v : pc.frames)
        if (v.dump().find("QM-4400 Alignment Software\n") != std::string::npos ||
            v.dump().find("    QM-4400 Alignment Software") != std::string::npos)
            seen = true;
    EXPECT_TRUE(seen);
}

TEST_F(MainLoop, EscWhileWaitingForTheRadioAsksToQuit) {
    engine.faults.silent = true;
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc, 300);
    pc.key(pc::key::Enter);  // yes, quit
    EXPECT_EQ(run(), 0);
    EXPECT_NE(frame_with(9, 27, "Do you want to Quit alignment?"), nullptr);
}

TEST_F(MainLoop, DecliningTheQuitQuestionGoesOnWithoutARadio) {
    engine.faults.silent = true;
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc, 300);
    pc.key(pc::key::Esc);  // no
    pc.key(pc::key::Esc);  // the silent radio: abandon the tone encoder reset
    pc.key(pc::key::Esc);  // and the signalling reset
    exit_program();
    EXPECT_EQ(run(), 0);
    EXPECT_NE(frame_with(2, 20, kVersionLine), nullptr);
}

TEST_F(MainLoop, AFailedConnectionBringsTheBandBoxBack) {
    engine.faults.badsum = true;
    pc.key(pc::key::Enter);           // band
    pc.key(pc::key::Space, 1000);     // the exchange's communication error box
    pc.key(pc::key::Space);           // the connection box's own error
    pc.key(pc::key::Esc);             // the band box again: end
    EXPECT_EQ(run(), 0);
    int band_boxes = 0;
    bool in_box = false;
    for (const auto& v : pc.frames) {
        bool shown = v.dump().find("Freq. Band") != std::string::npos;
        if (shown && !in_box) ++band_boxes;
        in_box = shown;
    }
    EXPECT_EQ(band_boxes, 2);
}

TEST_F(MainLoop, ChangingTheComPortRestartsTheCycle) {
    pc.key(pc::key::Enter);
    menu(pc::key::AltF, 'c');
    pc.key(pc::key::End);    // COM Port
    pc.key(pc::key::Enter);  // COM2
    pc.key(pc::key::Esc);
    pc.key(pc::key::Esc);    // the band box of the new cycle
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(com_port, 1);
    EXPECT_EQ(TempDir::read("TALVO.CFG")[62], 1);
}

TEST_F(MainLoop, EveryMenuCommandOpensItsScreenAndComesBackToTheMainScreen) {
    struct Command {
        uint16_t alt;
        char hot;
        const char* shows;  // text that only that screen or dialog draws
    } commands[] = {
        {pc::key::AltG, 'g', "General Alignment"}, {pc::key::AltG, 't', "Tone Alignment"},
        {pc::key::AltA, 't', "TX Power  33.0"},    {pc::key::AltA, 'd', "TX DEvaition"},
        {pc::key::AltA, 'r', "Receive"},           {pc::key::AltF, 'o', "<Path>"},
        {pc::key::AltF, 's', "<Name>"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.shows);
        testing_talvo::Bench bench;
        pc::HeadlessPc& run_pc = bench.pc;
        run_pc.key(pc::key::Enter);
        run_pc.key(c.alt, kOnMainScreen);
        run_pc.key(pc::key::of_char(static_cast<uint8_t>(c.hot)));
        run_pc.key(pc::key::Esc, 700);  // after the screen has set the radio up
        run_pc.key(pc::key::AltF, 1200);  // after the screen has reset the radio
        run_pc.key(pc::key::of_char('x'));
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(testing_talvo::shown(run_pc, c.shows)) << run_pc.frames.back().dump();
        EXPECT_EQ(run_pc.script_left(), 0u);
    }
}

TEST_F(MainLoop, QuitAfterAnAdjustmentAsksAndEndsAlignmentModeWhenConfirmed) {
    pc.key(pc::key::Enter);
    tx_power_step();
    exit_program(kAfterStep);
    pc.key(pc::key::Enter);  // "Quit and Save data to Radio?" OK
    EXPECT_EQ(run(), 0);
    EXPECT_NE(frame_with(9, 27, "Quit and Save data to Radio?"), nullptr);
    EXPECT_EQ(frames().back(), "D4 00 01 D5");
    EXPECT_TRUE(engine.state.ended);
}

TEST_F(MainLoop, DecliningTheQuitQuestionStaysInTheMainLoop) {
    pc.key(pc::key::Enter);
    tx_power_step();
    exit_program(kAfterStep);
    pc.key(pc::key::Esc);    // CANCEL
    pc.key(pc::key::Down);   // still on the main screen: the test channel field
    pc.key(pc::key::Space);  // Mid -> Low
    exit_program(kAfterStep + 100);
    pc.key(pc::key::Enter);
    EXPECT_EQ(run(), 0);
    auto f = frames();
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[f.size() - 2], "B4 00 03 03 01 BB") << "the channel step after the declined quit";
    EXPECT_EQ(f.back(), "D4 00 01 D5");
}

TEST_F(MainLoop, AnUnconfirmedEndOfAlignmentKeepsTheProgramRunning) {
    // 21, B5, the two resets, the screen's channel switch and the six frames
    // of the TX Power step: the lead is pulled when the end command goes out.
    engine.faults.hangup_after = 11;
    pc.key(pc::key::Enter);
    tx_power_step();
    exit_program(kAfterStep);
    pc.key(pc::key::Enter);  // quit and save
    pc.key(pc::key::Space);  // the communication error box
    pc.key(pc::key::Space);  // the notice that the radio did not confirm
    // The script ends with the program still waiting on the main screen.
    EXPECT_THROW(run(), pc::ScriptExhausted);
    EXPECT_TRUE(shown("The radio did not confirm the end of alignment."));
    EXPECT_EQ(pc.frames.back().text(2, 20, 36), kVersionLine);
    EXPECT_EQ(data_edited, 1);
}

namespace {
const char kDiscard[] = "Discard changes not stored in the radio?";

// What would read other values over the ones sent to the radio (a band step,
// Files/Open) or restart the cycle (a changed configuration).
enum Action { BandStep, Open, ConfigChange };

void menu_keys(pc::HeadlessPc& p, uint16_t alt, char hot, int32_t at) {
    p.key(alt, at);
    p.key(pc::key::of_char(static_cast<uint8_t>(hot)));
}

void action_keys(pc::HeadlessPc& p, Action a, int32_t at) {
    switch (a) {
        case BandStep: p.key(pc::key::Space, at); break;
        case Open: menu_keys(p, pc::key::AltF, 'o', at); break;
        case ConfigChange:
            menu_keys(p, pc::key::AltF, 'c', at);
            p.key(pc::key::Enter);  // VDU Type: Color
            p.key(pc::key::End);    // COM Port
            p.key(pc::key::Enter);  // COM2
            p.key(pc::key::Esc);    // close the dialog
            break;
    }
}

// VHF C (whose test frequencies Files/Open sends again), a TX Power step.
void band_and_step(pc::HeadlessPc& p) {
    for (int i = 0; i < 3; ++i) p.key(pc::key::Down);
    p.key(pc::key::Enter);
    menu_keys(p, pc::key::AltG, 'g', 400);
    p.key(pc::key::PgUp, 600);
    p.key(pc::key::Esc, 900);
}

// EXit declined once (the change is still there), then confirmed.
void exit_twice(pc::HeadlessPc& p, int32_t at) {
    menu_keys(p, pc::key::AltF, 'x', at);
    p.key(pc::key::Esc);
    menu_keys(p, pc::key::AltF, 'x', at + 200);
    p.key(pc::key::Enter);
}

// A run of its own: a fresh directory, PC and radio, the globals reset.
struct OwnRun {
    TempDir dir;
    testing_talvo::Bench bench{"QM440777"};
    pc::HeadlessPc& p = bench.pc;
    std::vector<std::string> sent() const { return bench.frames(); }
};

const pc::Video* last_with(const pc::HeadlessPc& p, int row, int col, const std::string& text) {
    const pc::Video* found = nullptr;
    for (const auto& v : p.frames)
        if (v.text(row, col, static_cast<int>(text.size())) == text) found = &v;
    return found;
}
}  // namespace

TEST_F(MainLoop, AfterAChangeNoToTheDiscardQuestionKeepsBandFileValuesAndTheRadio) {
    // The same session without the action, for the frames the radio must see.
    std::vector<std::string> plain;
    std::vector<uint8_t> plain_cfg;
    {
        OwnRun r;
        band_and_step(r.p);
        exit_twice(r.p, kAfterStep + 100);
        EXPECT_EQ(run(), 0);
        plain = r.sent();
        plain_cfg = TempDir::read("TALVO.CFG");
    }
    ASSERT_EQ(plain.back(), "D4 00 01 D5");
    for (Action a : {BandStep, Open, ConfigChange}) {
        SCOPED_TRACE(a);
        OwnRun r;
        pc::HeadlessPc& p = r.p;
        band_and_step(p);
        action_keys(p, a, kAfterStep);
        p.key(pc::key::Esc);  // No
        exit_twice(p, kAfterStep + 100);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(p.script_left(), 0u);

        const pc::Video* asked = last_with(p, 9, 27, kDiscard);
        ASSERT_NE(asked, nullptr) << p.last_frame().dump();
        EXPECT_EQ(asked->at(9, 27).attr, warning_atr[1]);
        EXPECT_EQ(asked->at(8, 25).ch, 0xDA) << "the box of the quit question, at row 8, column 25";
        const pc::Video* quit = last_with(p, 9, 27, "Quit and Save data to Radio?");
        ASSERT_NE(quit, nullptr);
        EXPECT_EQ(quit->text(5, 12, 14), "VHF_C.DEF     ");
        EXPECT_EQ(quit->text(5, 39, 8), "160.0MHz");
        EXPECT_EQ(quit->text(15, 61, 8), "VHF C   ");
        EXPECT_EQ(quit->text(6, 12, 4), "COM1");
        EXPECT_EQ(quit->at(5, 12).attr, 0x0F) << "the panel keeps the Mono colours";
        EXPECT_FALSE(testing_talvo::shown(p, "<Path>")) << "no file dialog";
        EXPECT_EQ(r.sent(), plain) << "nothing sent for the declined action; the change stored at the end";
        EXPECT_EQ(TempDir::read("TALVO.CFG"), plain_cfg) << "TALVO.CFG keeps its bytes";
        EXPECT_EQ(main_atr[1], 0x07) << "the Mono colours are back in memory";
    }
}

// The keys that type a name into the file dialog's Name field and accept it.
std::vector<std::pair<uint16_t, int32_t>> name_keys(const std::string& name, int32_t at) {
    std::vector<std::pair<uint16_t, int32_t>> k = {{pc::key::AltN, at}, {pc::key::Home, 0}, {pc::key::CtrlEnd, 0}};
    for (char ch : name) k.push_back({pc::key::of_char(static_cast<uint8_t>(ch)), 0});
    k.push_back({pc::key::Enter, 0});
    return k;
}
std::vector<std::pair<uint16_t, int32_t>> operator+(std::vector<std::pair<uint16_t, int32_t>> a,
                                                   const std::vector<std::pair<uint16_t, int32_t>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(MainLoop, AfterAChangeYesToTheDiscardQuestionGoesOnAsWithoutIt) {
    // The record says "discarded" once the changes are gone, not when Yes was said.
    const std::string t = "2026-12-23 14:20:05  ";
    const std::string kDiscarded = t + "discarded  changes not stored in the radio\n";
    struct Case {
        Action action;
        std::vector<std::pair<uint16_t, int32_t>> then;  // keys after Yes (not before then)
        std::string record_end;  // the record after the step's lines
    } cases[] = {
        // The next band's defaults are read; nothing is left to store, so EXit ends at once.
        {BandStep, {{pc::key::AltF, 1400}, {pc::key::of_char('x'), 0}},
         t + "band       UHF A, file UHF_A.DEF\n" + kDiscarded + t + "end        quit, nothing to store\n"},
        // The file dialog comes up; Esc cancels it (the band's test frequencies go out
        // again) and the change is still there to store at EXit.
        {Open, {{pc::key::Esc, 1400}, {pc::key::AltF, 2400}, {pc::key::of_char('x'), 0}, {pc::key::Enter, 0}},
         t + "end        stored in radio\n"},
        // A name that is not there ("Can't find file", the dialog then
        // cancelled): nothing read, nothing discarded.
        {Open,
         name_keys("nothere.def", 1400) +
             std::vector<std::pair<uint16_t, int32_t>>{
                 {pc::key::Space, 0}, {pc::key::Esc, 0}, {pc::key::AltF, 2400}, {pc::key::of_char('x'), 0}, {pc::key::Enter, 0}},
         t + "end        stored in radio\n"},
        // A file of the band read: opened, and only then discarded.
        {Open,
         name_keys("again.def", 1400) +
             std::vector<std::pair<uint16_t, int32_t>>{{pc::key::AltF, 2400}, {pc::key::of_char('x'), 0}},
         t + "opened     @/again.def\n" + kDiscarded + t + "end        quit, nothing to store\n"},
        // The cycle starts over at the band box (Esc there ends).
        {ConfigChange, {{pc::key::Esc, 1400}}, kDiscarded + t + "end        restarted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        SCOPED_TRACE(c.record_end);
        OwnRun r;
        alignrecord.set_clock(1798032005, 3600);
        TempDir::write("again.def", TempDir::read(std::string(TALVO_DATA_BUILD_DIR) + "/VHF_C.DEF"));
        pc::HeadlessPc& p = r.p;
        band_and_step(p);
        action_keys(p, c.action, kAfterStep);
        p.key(pc::key::Enter);  // Yes
        for (auto [k, at] : c.then) p.key(k, at);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(p.script_left(), 0u);
        ASSERT_NE(last_with(p, 9, 27, kDiscard), nullptr);
        auto bytes = TempDir::read("records/QM440777.log");
        std::string record(bytes.begin(), bytes.end());
        size_t step = record.rfind("General Alignment, TX Power, Mid");
        ASSERT_NE(step, std::string::npos) << record;
        std::string want = c.record_end;
        if (size_t at = want.find('@'); at != std::string::npos) want.replace(at, 1, r.dir.path());
        EXPECT_EQ(record.substr(record.find('\n', step) + 1), want);
        const std::vector<std::string> sent = r.sent();
        if (c.then.size() > 5) continue;  // a name typed: the dialog's own tests say the rest
        switch (c.action) {
            case BandStep:
                EXPECT_NE(last_with(p, 5, 12, "UHF_A.DEF "), nullptr);
                EXPECT_NE(last_with(p, 5, 39, "430.0MHz"), nullptr);
                EXPECT_NE(sent.back(), "D4 00 01 D5") << "nothing left to store";
                break;
            case Open:
                EXPECT_TRUE(testing_talvo::shown(p, "<Path>"));
                ASSERT_GE(sent.size(), 2u);
                EXPECT_EQ(sent[sent.size() - 2], "B4 00 06 13 08 B3 C8 80 D0") << "VHF C's test frequencies again";
                EXPECT_EQ(sent.back(), "D4 00 01 D5");
                break;
            case ConfigChange:
                EXPECT_EQ(com_port, 1);
                EXPECT_EQ(TempDir::read("TALVO.CFG")[0], 0) << "Color";
                EXPECT_EQ(TempDir::read("TALVO.CFG")[62], 1);
                EXPECT_TRUE(testing_talvo::shown(p, "Freq. Band"));
                break;
        }
    }
}

TEST_F(MainLoop, WithNothingChangedTheBandStepAndOpenAskNothing) {
    pc.key(pc::key::Enter);
    pc.key(pc::key::Space, kOnMainScreen);  // Low VHF A -> Low VHF B at once
    menu(pc::key::AltF, 'o', kOnMainScreen + 100);
    pc.key(pc::key::Esc, kOnMainScreen + 300);  // the file dialog
    exit_program(kOnMainScreen + 400);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_FALSE(shown(kDiscard));
    EXPECT_NE(frame_with(5, 12, "LVHF_B.DEF"), nullptr);
    EXPECT_TRUE(shown("<Path>"));
}

TEST_F(MainLoop, CtrlBreakDuringAStepWarnsOnItsAlignmentScreenOnceTheStepIsOver) {
    engine.faults.late_ms = 1500;  // every acknowledgement keeps TALVO waiting
    pc.key(pc::key::Enter);
    menu(pc::key::AltG, 'g', 1500);
    pc.key(pc::key::PgUp, 2000);  // a TX Power step: six commands, each answered late
    pc.ctrl_break(2050);
    pc.key(pc::key::Space, 3500);  // the notice
    pc.key(pc::key::Esc, 3600);    // leaves the screen
    exit_program(3900);
    pc.key(pc::key::Enter);        // "Quit and Save data to Radio?"
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(pc.script_left(), 0u);
    const pc::Video* warned = frame_with(11, 27, "   Don't do that, ..");
    ASSERT_NE(warned, nullptr);
    EXPECT_NE(warned->dump().find("TX Power"), std::string::npos) << "still on General Alignment";
    EXPECT_EQ(warned->text(24, 0, 14), "Press PTT & ad") << "the step is over: its message has gone";
}

TEST_F(MainLoop, CtrlBreakDuringAnUnansweredExchangeWarnsOnceTheExchangeIsOver) {
    engine.faults.mute_after = 4;  // the greeting and the two resets, then nothing
    pc.key(pc::key::Enter);
    pc.key(pc::key::Down, kOnMainScreen);  // the test channel field
    pc.key(pc::key::Space);                // Mid -> Low: a channel switch the radio never answers
    pc.ctrl_break(kOnMainScreen + 100);
    pc.key(pc::key::of_char('a'));         // lost, as every key but Esc is there
    pc.key(pc::key::Esc, kOnMainScreen + 300);
    pc.key(pc::key::Space);                // the notice
    exit_program(kOnMainScreen + 400);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(frames().back(), "B4 00 03 03 01 BB");
    const pc::Video* warned = frame_with(11, 27, "   Don't do that, ..");
    ASSERT_NE(warned, nullptr);
    EXPECT_EQ(warned->text(12, 27, 24), "It might do some damage!");
    EXPECT_EQ(warned->text(24, 0, 20), "  <Space> for change") << "the exchange is over: its message has gone";
    int notices = 0;
    bool shown = false;
    for (const auto& v : pc.frames) {
        bool now = v.text(11, 27, 20) == "   Don't do that, ..";
        if (now && !shown) ++notices;
        shown = now;
    }
    EXPECT_EQ(notices, 1);
}

TEST_F(MainLoop, QuitAnywayWhenTheRadioDoesNotConfirmTheEndEndsWithItsOwnStatus) {
    // 21, B5, the two resets, the screen's channel switch and the six frames
    // of the TX Power step are answered; then the radio dies.
    engine.faults.mute_after = 11;
    pc.key(pc::key::Enter);
    tx_power_step();
    exit_program(kAfterStep);
    pc.key(pc::key::Enter);                  // quit and save
    pc.key(pc::key::Esc, kAfterStep + 400);  // no answer: abandon
    pc.key(pc::key::of_char('q'), kAfterStep + 500);
    EXPECT_EQ(run(), kExitRadioNotStored);
    EXPECT_EQ(frames().back(), "D4 00 01 D5");
    EXPECT_FALSE(engine.state.ended);
    const pc::Video* choice = frame_with(9, 22, "The radio did not confirm the end of alignment.");
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->text(14, 22, 46), "Q: quit anyway. The radio keeps the new values");
    EXPECT_EQ(choice->text(15, 22, 33), "   only until it is switched off.");
    EXPECT_EQ(choice->text(16, 22, 29), "Any other key: stay in TALVO.");
    EXPECT_EQ(choice->at(14, 22).attr, warning_atr[1]);
}

namespace {
// The lead, moved to another radio once the clock reaches `at`: the next
// set-up of the line finds the other one.
struct MovedLead : pc::SerialPeer {
    MovedLead(pc::HeadlessPc& p, pc::SerialPeer& a, pc::SerialPeer& b, int32_t t) : pc(p), first(a), second(b), at(t) {}
    pc::HeadlessPc& pc;
    pc::SerialPeer& first;
    pc::SerialPeer& second;
    int32_t at;
    void from_pc(uint8_t b, int32_t now) override { first.from_pc(b, now); }
    int32_t next_ready(int32_t now) override { return first.next_ready(now); }
    bool take(uint8_t& b, uint8_t& st, int32_t now) override { return first.take(b, st, now); }
    uint8_t setup_status() override { return first.setup_status(); }
    bool present() override {
        if (pc.clock() < at) return first.present();
        pc.serial_line.attach(&second);
        return second.present();
    }
};
}  // namespace

TEST_F(MainLoop, AnotherRadioFoundAtTheQuitIsNamedItsRecordEndsAndTheCycleStartsAgain) {
    // After a step the lead goes to another radio; the end command finds it.
    sim::RadioEngine second("QM440002");
    sim::HeadlessRadio other(second, pc);
    MovedLead lead(pc, radio, other, kAfterStep);
    pc.serial_line.attach(&lead);
    pc.key(pc::key::Enter);
    tx_power_step();
    exit_program(kAfterStep);
    pc.key(pc::key::Enter);        // "Quit and Save data to Radio?" OK
    pc.key(pc::key::Enter, 2500);  // the notice naming both radios
    pc.key(pc::key::Esc, 3000);    // the band box again: end
    EXPECT_EQ(run(), 0);
    EXPECT_NE(frame_with(9, 22, "Another radio is on the line!"), nullptr);
    // The second radio got its greeting and nothing else, the end command least of all.
    ASSERT_EQ(second.frames().size(), 2u);
    EXPECT_EQ(hex(second.frames()[0]), "21 00 02 2A 4D");
    EXPECT_EQ(hex(second.frames()[1]), "B5 00 02 81 38");
    EXPECT_FALSE(engine.state.ended);
    EXPECT_FALSE(second.state.ended);
    // Not the unconfirmed end's notice: the band box came back at once.
    EXPECT_EQ(frame_with(9, 22, "The radio did not confirm"), nullptr);
    EXPECT_EQ(pc.last_frame().text(7, 38, 10), "Freq. Band");
    EXPECT_EQ(pc.script_left(), 0u);
    std::vector<uint8_t> bytes = TempDir::read("records/QM440777.log");
    std::string record(bytes.begin(), bytes.end());
    EXPECT_NE(record.find("  end        another radio on the line, QM440002\n"), std::string::npos) << record;
}
