// The radio on the line is the radio of the session: after the line was lost
// or the radio announced itself again, it is greeted and its serial number
// read before it gets anything else.
#include "link_fixture.h"
#include "toolkit/colours.h"

namespace {
const char kFrame[] = "B4 00 03 01 01 B9";
const char kAreYouThere[] = "21 00 02 2A 4D";
const char kSerialNumber[] = "B5 00 02 81 38";

Outcome channel_switch() { return the_link().send_command(frames::channel(1, 1)); }

// The lead between the PC and a radio: moved to another radio, the PC's
// device stays open and sees nothing of it.
struct Lead : pc::SerialPeer {
    explicit Lead(pc::SerialPeer* r) : radio(r) {}
    pc::SerialPeer* radio;
    void from_pc(uint8_t b, int32_t now) override { radio->from_pc(b, now); }
    int32_t next_ready(int32_t now) override { return radio->next_ready(now); }
    bool take(uint8_t& b, uint8_t& st, int32_t now) override { return radio->take(b, st, now); }
    bool present() override { return radio->present(); }
    uint8_t setup_status() override { return radio->setup_status(); }
};
}  // namespace

class SessionRadioTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        pc.serial_line.attach(&lead);
        ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
        ASSERT_STREQ(radio_link.serial_nr, "QM440001");
        started_ = engine.frames().size();
    }
    // The frames the first radio received after the start-up.
    std::vector<std::string> since_start() const {
        auto f = frames();
        return {f.begin() + static_cast<long>(started_), f.end()};
    }
    // The port notice's "try again" answered after the lead went back in,
    // on `peer` (the same radio, or another).
    void replug_on_port_notice(pc::SerialPeer* peer) {
        radio.plugged_in = false;
        pc.on_second = [this, peer] {
            if (pc.video.text(9, 22, 21) != "Problem with COM port" || radio.plugged_in) return;
            radio.plugged_in = true;
            pc.serial_line.attach(peer);
        };
        pc.key(pc::key::Space, pc.clock() + 300);
    }
    // The notice naming another radio, as it stood when its key was pressed.
    std::string other_radio_notice() const {
        std::string s;
        for (int r = 9; r <= 16; ++r) s += pc.last_frame().text(r, 22, 41) + "|";
        return s;
    }
    size_t started_ = 0;
    Lead lead{&radio};
};

TEST_F(SessionRadioTest, TheSameRadioAnnouncingItselfAgainIsGreetedAndThenGetsTheFrame) {
    // Switched off and on while a command was on its way: it answers nothing
    // but its greeting until it has been greeted again.
    engine.faults.noack = true;
    engine.power_on(pc.now_ms());
    engine.on_log = [this](const sim::LogEntry& e) {
        if (e.note == "request: serial number") engine.faults.noack = false;
    };
    EXPECT_EQ(channel_switch(), Outcome::kAcknowledged);
    EXPECT_EQ(since_start(), (std::vector<std::string>{kFrame, kAreYouThere, kSerialNumber, kFrame}));
    EXPECT_EQ(radio_link.other_radio(), nullptr);
    EXPECT_EQ(pc.script_left(), 0u);  // no notice waited for a key
    // Greeted once, it is the session's radio again: the next frame goes straight out.
    EXPECT_EQ(channel_switch(), Outcome::kAcknowledged);
    EXPECT_EQ(since_start().size(), 5u);
}

TEST_F(SessionRadioTest, AnotherRadioAnnouncingItselfStopsTheCommandAndIsNamedWithTheFirst) {
    sim::RadioEngine second("QM440002");
    second.faults.noack = true;  // not the session's radio: it does not take the frame
    sim::HeadlessRadio line(second, pc);
    pc.serial_line.attach(&lead);
    lead.radio = &line;
    pc.keep_frames = true;
    pc.key(pc::key::Enter, 2500);  // dismisses the notice
    tuneData.setTuneData(0xB4, 0, 3, 0x53, 10);
    tuneData.mode = 0;
    EXPECT_EQ(tuneData.sendTuneData(), Outcome::kOtherRadio);
    ASSERT_NE(radio_link.other_radio(), nullptr);
    EXPECT_STREQ(radio_link.other_radio(), "QM440002");
    EXPECT_EQ(other_radio_notice(),
              "Another radio is on the line!            |"
              "   On the line now:  QM440002            |"
              "   Being aligned:    QM440001            |"
              "                                         |"
              "Nothing more is sent. TALVO starts again:|"
              "choose the band and connect this radio.  |"
              "                                         |"
              "             Press any key               |");
    EXPECT_EQ(pc.last_frame().at(9, 22).attr, warning_atr[1]);
    // Nothing more goes out, not even a command the step would send next.
    EXPECT_EQ(channel_switch(), Outcome::kOtherRadio);
    EXPECT_EQ(testing_talvo::hex_frames(second), (std::vector<std::string>{"B4 00 03 53 0A 14", kAreYouThere, kSerialNumber}));
    EXPECT_EQ(pc.script_left(), 0u);
}

TEST_F(SessionRadioTest, TryAgainOnThePortNoticeGreetsTheRadioBeforeTheFrame) {
    // The lead is plugged in again on the same radio: greeted, it gets the frame.
    replug_on_port_notice(&radio);
    EXPECT_EQ(channel_switch(), Outcome::kAcknowledged);
    EXPECT_EQ(since_start(), (std::vector<std::string>{kAreYouThere, kSerialNumber, kFrame}));
    EXPECT_EQ(radio_link.other_radio(), nullptr);
    // The line is exactly these bytes: the greeting, then the frame.
    std::vector<uint8_t> tail(pc.serial_line.sent.end() - 16, pc.serial_line.sent.end());
    EXPECT_EQ(hex(tail), "21 00 02 2A 4D B5 00 02 81 38 B4 00 03 01 01 B9");
}

TEST_F(SessionRadioTest, AnotherRadioBehindTryAgainGetsItsGreetingAndNothingElse) {
    sim::RadioEngine second("QM440002");
    sim::HeadlessRadio line(second, pc);
    pc.serial_line.attach(&lead);
    replug_on_port_notice(&line);
    pc.keep_frames = true;
    pc.key(pc::key::Enter, 1500);  // dismisses the notice naming both radios
    EXPECT_EQ(channel_switch(), Outcome::kOtherRadio);
    EXPECT_STREQ(radio_link.other_radio(), "QM440002");
    EXPECT_NE(other_radio_notice().find("On the line now:  QM440002"), std::string::npos) << other_radio_notice();
    EXPECT_NE(other_radio_notice().find("Being aligned:    QM440001"), std::string::npos);
    EXPECT_EQ(channel_switch(), Outcome::kOtherRadio);
    EXPECT_EQ(testing_talvo::hex_frames(second), (std::vector<std::string>{kAreYouThere, kSerialNumber}));
    EXPECT_TRUE(since_start().empty());
    // A new start-up, the radio switched on in alignment mode, takes it as the session's.
    second.power_on(pc.now_ms());
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_STREQ(radio_link.serial_nr, "QM440002");
    EXPECT_EQ(radio_link.other_radio(), nullptr);
    EXPECT_EQ(channel_switch(), Outcome::kAcknowledged);
}

TEST_F(SessionRadioTest, ARadioThatDoesNotAnswerTheGreetingGetsNoFrameAndIsGreetedAtTheNextCommand) {
    engine.faults.silent = true;  // plugged in again, but not answering
    replug_on_port_notice(&radio);
    pc.key(pc::key::Esc, 800);  // on the "No answer from radio" line
    EXPECT_EQ(channel_switch(), Outcome::kAbandoned);
    EXPECT_EQ(since_start(), std::vector<std::string>{kAreYouThere});
    engine.faults.silent = false;
    EXPECT_EQ(channel_switch(), Outcome::kAcknowledged);
    EXPECT_EQ(since_start(), (std::vector<std::string>{kAreYouThere, kAreYouThere, kSerialNumber, kFrame}));
}

TEST_F(SessionRadioTest, ALineThatGoesAwayDuringACommandMakesItsRepeatGreetTheRadioFirst) {
    // The line hangs up when the frame arrives; by the time the error box is
    // answered a radio (of the same serial number) is on the line again.
    engine.faults.hangup_after = static_cast<int>(started_);
    sim::RadioEngine again("QM440001");
    sim::HeadlessRadio line(again, pc);
    pc.serial_line.attach(&lead);
    pc.on_second = [&] {
        if (pc.video.text(9, 25, 24) == "   Communication Error  ") pc.serial_line.attach(&line);
    };
    pc.key(pc::key::Esc, pc.clock() + 300);  // closes the error box
    tuneData.setTuneData(0xB4, 0, 3, 0x53, 10);
    tuneData.mode = 0;
    EXPECT_EQ(tuneData.sendTuneData(), Outcome::kAcknowledged);
    EXPECT_EQ(testing_talvo::hex_frames(again), (std::vector<std::string>{kAreYouThere, kSerialNumber, "B4 00 03 53 0A 14"}));
}

TEST_F(SessionRadioTest, ALineOpenedAnewBetweenTwoCommandsIsGreetedBeforeTheNextOne) {
    // The lead went out and back in while nothing was sent: the device is
    // opened anew at the next command, another radio behind it.
    EXPECT_EQ(channel_switch(), Outcome::kAcknowledged);
    sim::RadioEngine second("QM440002");
    sim::HeadlessRadio line(second, pc);
    pc.key(pc::key::Enter, pc.clock() + 300);  // dismisses the notice
    EXPECT_EQ(channel_switch(), Outcome::kOtherRadio);
    EXPECT_STREQ(radio_link.other_radio(), "QM440002");
    EXPECT_EQ(testing_talvo::hex_frames(second), (std::vector<std::string>{kAreYouThere, kSerialNumber}));
    EXPECT_EQ(since_start(), std::vector<std::string>{kFrame});
}

TEST_F(SessionRadioTest, ARadioLeavingAlignmentModeMayAnnounceItselfBeforeItAcknowledgesTheEnd) {
    engine.faults.late_ms = 500;
    engine.announce_delay_ms = 300;
    EXPECT_EQ(radio_link.tuneEnd(), Outcome::kAcknowledged);
    EXPECT_EQ(since_start(), std::vector<std::string>{"D4 00 01 D5"});
    EXPECT_EQ(radio_link.other_radio(), nullptr);
}
