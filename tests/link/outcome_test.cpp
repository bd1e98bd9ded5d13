// What became of each link operation, told by its result, and what the
// link asked of its UI on the way: no screen, a recording UI in its place.
#include <functional>

#include "link/recordingUi.h"
#include "link_fixture.h"

namespace {
using Calls = std::vector<std::string>;
}  // namespace

// Puts a recording UI between the link and the screens, so that a test reads what the link asked
// for as a list of strings, in order. Nothing is drawn and no box waits for a key; a key scripted
// here reaches only the wait for the radio.
class OutcomeTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // Comes after the base set-up, so that nothing done there can put another UI in its place.
        set_link_ui(&ui);
    }
    void TearDown() override {
        // The recorder is a member of this fixture, so the link must let go of it before the
        // fixture is destroyed.
        set_link_ui(nullptr);
        LinkTest::TearDown();
    }
    Outcome channel_switch() { return radio_link.send_command(frames::channel(1, 1)); }
    recordingUi ui;
};

TEST_F(OutcomeTest, EachWayACommandEndsHasItsOwnOutcome) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        Outcome want;
        Calls calls;
    } cases[] = {
        {"acknowledged", [] {}, Outcome::kAcknowledged, {}},
        {"Esc after 3 s of silence",
         [this] {
             engine.faults.silent = true;
             // The clock counts hundredths of a second: 300 is 3 s, past the 2 s at which the
             // missing answer is announced, hence the pair of calls wanted here.
             pc.key(pc::key::Esc, pc.clock() + 300);
         },
         Outcome::kAbandoned, {"no answer", "answer over"}},
        {"a line error on the answer", [this] { radio.next_byte_errors = pc::lsr::Framing; }, Outcome::kNotTaken,
         {"comm error"}},
        {"the line hangs up", [this] { engine.faults.hangup_after = static_cast<int>(engine.frames().size()); },
         Outcome::kLineGone, {"comm error"}},
        {"no device, given up on the notice", [this] { radio.plugged_in = false; }, Outcome::kAbandoned,
         {"port problem: no such device"}},
    };
    for (const Case& c : cases) {
        // The rows share one link and one radio, so the faults, the plug and the recorded calls of
        // the row before are cleared before this row arranges its own.
        engine.faults = {};
        radio.plugged_in = true;
        ui.calls.clear();
        c.arrange();
        EXPECT_EQ(channel_switch(), c.want) << c.what;
        EXPECT_EQ(ui.calls, c.calls) << c.what;
        // An input left over would act in the next row.
        EXPECT_EQ(pc.script_left(), 0u) << c.what;
    }
}

TEST_F(OutcomeTest, TryAgainOnThePortNoticeIsAPortProblemOfTheExchangeAndAnotherTryOfTheCommand) {
    radio.plugged_in = false;
    ui.port_answers = {linkUi::kTryAgain};
    EXPECT_EQ(radio_link.sendAck(), Outcome::kPortProblem);
    // The exchange alone reports the port problem and leaves the retry to its caller, while
    // send_command repeats by itself. Two answers to try again make attempts two and three; with
    // no answer left the recorder gives up, hence three set-ups and kAbandoned.
    ui.port_answers = {linkUi::kTryAgain, linkUi::kTryAgain};
    int setups = pc.serial_line.setups;
    EXPECT_EQ(channel_switch(), Outcome::kAbandoned) << "tried until given up, one attempt or not";
    EXPECT_EQ(pc.serial_line.setups - setups, 3);
    EXPECT_TRUE(frames().empty());
}

TEST_F(OutcomeTest, TheStartUpTellsEachStageOfTheConnection) {
    const std::string connect = "connect " + port_name() + " " + radio_device();
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_EQ(ui.calls, (Calls{connect, "greeting", "connect close"}));

    ui.calls.clear();
    engine.faults.silent = true;
    // At 1 s the Esc comes before the notice of a missing answer is due, so only the connection
    // box is opened and closed.
    pc.key(pc::key::Esc, pc.clock() + 100);
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kAbandoned);
    EXPECT_EQ(ui.calls, (Calls{connect, "connect close"}));

    ui.calls.clear();
    engine.faults = {};
    engine.faults.badsum = true;
    // The start-up waits for the radio to announce itself, which it does again when powered on.
    engine.power_on(pc.now_ms());
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kNotTaken);
    EXPECT_EQ(ui.calls, (Calls{connect, "greeting", "comm error", "connect failed", "connect close"}));

    // Whatever the answer to the port notice, the start-up has failed on the port.
    ui.calls.clear();
    radio.plugged_in = false;
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kPortProblem);
    EXPECT_EQ(ui.calls, Calls{"port problem: no such device"});
}

TEST_F(OutcomeTest, ARadioAnnouncingItselfDuringASessionIsGreetedFirst) {
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    engine.faults.noack = true;
    engine.power_on(pc.now_ms());  // switched off and on: it announces itself
    // sendAck sends whatever stands in the buffer, so the frame of channel_switch is laid out by
    // hand here; the checksum comes last because it is summed from these bytes.
    radio_link.commTransData[0] = 0xB4, radio_link.commTransData[1] = 0x00, radio_link.commTransData[2] = 0x03, radio_link.commTransData[3] = 0x01;
    radio_link.commTransData[4] = 0x01;
    radio_link.gen_xsum();
    EXPECT_EQ(radio_link.sendAck(), Outcome::kGreetFirst);
    engine.faults.noack = false;
    EXPECT_EQ(channel_switch(), Outcome::kAcknowledged) << "greeted, it takes the command";
}

TEST_F(OutcomeTest, AnotherRadioOnTheLineIsNamedOnceAndStopsEveryCommand) {
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    sim::RadioEngine second("QM440002");
    // From here the second radio answers on the same PC, while the link still holds the serial
    // number of the first.
    sim::HeadlessRadio line(second, pc);  // the line opened anew has another radio behind it
    ui.calls.clear();
    EXPECT_EQ(channel_switch(), Outcome::kOtherRadio);
    EXPECT_EQ(ui.calls, Calls{"other radio QM440002, aligning QM440001"});
    EXPECT_EQ(channel_switch(), Outcome::kOtherRadio);
    EXPECT_EQ(radio_link.tuneEnd(), Outcome::kOtherRadio);
    EXPECT_EQ(ui.calls.size(), 1u);
    // The two frames are the hello and the serial number request: no command reached the wrong
    // radio.
    EXPECT_EQ(second.frames().size(), 2u) << "its greeting only";
}

TEST_F(OutcomeTest, CtrlBreakWhileTheRadioIsAwaitedIsKeptUntilTheExchangesAreOver) {
    engine.faults.late_ms = 1000;
    // Half a second into a wait that the answer ends after one second.
    pc.ctrl_break(pc.clock() + 50);
    EXPECT_EQ(channel_switch(), Outcome::kAcknowledged) << "the wait goes on";
    EXPECT_EQ(ui.calls, Calls{"kept break"});
    warn_kept_break();
    EXPECT_EQ(ui.calls, (Calls{"kept break", "exchanges over"}));
}
