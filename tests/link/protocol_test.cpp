/*
 * Runs the link's exchanges against a simulated radio and checks the bytes on the line, the pauses
 * between them and what the screen shows. A test either calls a whole operation such as tuneStart,
 * or puts a raw frame in the transmit buffer, has gen_xsum complete it and runs one exchange with
 * sendAck or sendReceive. These calls block until the exchange and any box are over, so faults,
 * keys and clicks have to be arranged beforehand, at times of a virtual clock in hundredths of a
 * second. What is visible only during the wait is caught by the on_second hook.
 */
#include <cstring>

#include "link_fixture.h"
#include "shell/linkNotices.h"
#include "state/globals.h"
#include "toolkit/zEventQueue.h"

namespace {
// Box row 3 and 5 of the alignment boxes (row 6, column 20), on the screen.
constexpr int kBoxTextRow = 9, kBoxTextCol = 25;

// The silence between two log entries in ms, from the end of the first to the start of the second,
// so the time the bytes themselves take is not counted.
int64_t gap(const sim::LogEntry& from_end, const sim::LogEntry& to) { return to.ms - from_end.end_ms; }

// Overwrites the start of the transmit buffer only; what lies beyond keeps its old values. The
// checksum is not added: either it is in the list or gen_xsum must follow.
void put(std::initializer_list<uint8_t> bytes) {
    int i = 0;
    for (uint8_t b : bytes) the_link().commTransData[i++] = b;
}
}  // namespace

using ProtocolTest = LinkTest;

// The checksum is the low byte of the sum, B5 + 00 + 02 + 81 = 138 giving 38. Its place follows
// from the count in the third byte: index 2 + count, so 4 for a count of 2 and 3 for a count of 1.
TEST_F(ProtocolTest, ChecksumIsTheSumOfTheFrameBeforeIt) {
    put({0xB5, 0x00, 0x02, 0x81});
    radio_link.gen_xsum();
    EXPECT_EQ(radio_link.commTransData[4], 0x38);
    put({0xD4, 0x00, 0x01});
    radio_link.gen_xsum();
    EXPECT_EQ(radio_link.commTransData[3], 0xD5);
    // With a count of 6 the checksum belongs at index 8, where the 00 stands; the 99 behind it
    // must survive.
    put({0xB4, 0x00, 0x06, 0x11, 0x0A, 0x5F, 0x07, 0x80, 0x00, 0x99});
    radio_link.gen_xsum();
    EXPECT_EQ(frame_buffer(10), "B4 00 06 11 0A 5F 07 80 BB 99");
}

TEST_F(ProtocolTest, StartUpGreetsTheRadioAndReadsItsSerialNumber) {
    sim::RadioEngine other("QM447311");
    // Takes over the line from the fixture's radio, so the serial number read below can only have
    // come from this one.
    sim::HeadlessRadio line(other, pc);
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_EQ(hex(other.frames()[0]), "21 00 02 2A 4D");
    EXPECT_EQ(hex(other.frames()[1]), "B5 00 02 81 38");
    EXPECT_EQ(other.frames().size(), 2u);
    EXPECT_STREQ(radio_link.serial_nr, "QM447311");
    // The box has gone.
    EXPECT_EQ(row_text(kBoxTextRow, 20, 40), std::string(40, ' '));
}

// The line is 80 columns wide. A 67-character path no longer fits behind the 14 characters of the
// label, so the label is dropped. A path of 87 does not fit even alone: it loses its front and
// keeps its last 79 characters behind a tilde, because the end is what tells two leads apart.
TEST_F(ProtocolTest, WhileTheRadioIsAwaitedTheMessageLineNamesTheDevice) {
    struct Case {
        const char* device;
        int16_t port;
        const char* line;
    } cases[] = {
        {"", 1, " Serial line COM2: /dev/ttyS1"},
        {"/dev/serial/by-id/usb-TALVO_Lead_42-if00-port0", 0,
         " Serial line: /dev/serial/by-id/usb-TALVO_Lead_42-if00-port0"},
        {"/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0", 0,
         "~ial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI_Lead-if00-port0", 0,
         "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI_Lead-if00-port0"},
    };
    // The message line is put back before tuneStart returns, so its text can be read afterwards
    // only from the frames kept.
    pc.keep_frames = true;
    for (const auto& c : cases) {
        serial_device = c.device;
        com_port = c.port;
        pc.key(pc::key::Esc);
        EXPECT_EQ(radio_link.tuneStart(), Outcome::kAbandoned);
        std::string want = c.line;
        // Padding to the full width makes the comparison cover the whole row, remains of a longer
        // text included.
        want.resize(pc::kCols, ' ');
        EXPECT_EQ(pc.last_frame().text(kNoAnswerRow, 0), want);
        EXPECT_EQ(pc.last_frame().at(kNoAnswerRow, 1).attr, msg_atr[1]);
        EXPECT_EQ(row_text(kNoAnswerRow), std::string(pc::kCols, ' ')) << "the line goes with the prompt";
    }
}

TEST_F(ProtocolTest, StartUpSequenceOfBand3PutsExactlyTheseFramesOnTheLine) {
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    // The frames on the line are what is looked at.
    (void)tuneData.setFreq(3);
    delay(110);
    (void)radio_link.ModeReset();
    delay(110);
    (void)radio_link.ToneReset();
    std::vector<std::string> want = {"21 00 02 2A 4D",
                                     "B5 00 02 81 38",
                                     "B4 00 06 11 0A 5F 07 80 BB",
                                     "B4 00 06 13 08 B3 C8 80 D0",
                                     "B4 00 04 82 04 FF 3D",
                                     "B4 00 03 84 03 3E"};
    EXPECT_EQ(frames(), want);
    // The raw bytes are compared too, so a stray or repeated byte that forms no frame would also
    // be noticed.
    EXPECT_EQ(hex(pc.serial_line.sent), "21 00 02 2A 4D B5 00 02 81 38 B4 00 06 11 0A 5F 07 80 BB "
                                        "B4 00 06 13 08 B3 C8 80 D0 B4 00 04 82 04 FF 3D B4 00 03 84 03 3E");
    EXPECT_EQ(engine.state.test_hz[0], 174000000u);
    EXPECT_EQ(engine.state.test_hz[2], 146000000u);
    EXPECT_EQ(engine.state.signalling, 3);
}

TEST_F(ProtocolTest, WaitsBetweenFramesAreThoseOfTheProtocol) {
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    (void)tuneData.setFreq(5);  // the times on the line are what is looked at
    (void)tuneData.setFreq(5);
    // Walk the log: set-up, frame, answer, in turn.
    const auto& log = engine.log();
    // The start-up sends two frames and each setFreq two more, six in all with an answer each.
    // There are seven set-ups because of the one before the announcement, so the set-up of frame i
    // is setups[i + 1].
    std::vector<const sim::LogEntry*> setups, sent, answers;
    for (const auto& e : log) {
        if (e.kind == sim::LogEntry::kSetup) setups.push_back(&e);
        if (e.kind == sim::LogEntry::kToRadio) sent.push_back(&e);
        // The single byte 21 is the radio announcing itself, not an answer; counted, it would
        // shift every index below.
        if (e.kind == sim::LogEntry::kFromRadio && e.bytes != std::vector<uint8_t>{0x21}) answers.push_back(&e);
    }
    // tuneStart's own set-up comes first, before the radio announces itself.
    ASSERT_EQ(setups.size(), 7u);
    ASSERT_EQ(sent.size(), 6u);
    ASSERT_EQ(answers.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(gap(*setups[i + 1], *sent[i]), 110, 10) << "set-up of frame " << i;
    // The set-up after answer i is that of frame i + 1, so setups[i + 2]. The pause before a
    // set-up and the 110 ms after it add up: 220 ms from the first answer to the second request,
    // 270 ms from an acknowledgement to the next frame.
    EXPECT_NEAR(gap(*answers[0], *setups[2]), 110, 10) << "between the two requests";
    EXPECT_NEAR(gap(*answers[1], *setups[3]), 270, 10) << "after the requests";
    for (size_t i = 2; i < 5; ++i) EXPECT_NEAR(gap(*answers[i], *setups[i + 2]), 160, 10) << "after ack " << i;
    EXPECT_EQ(frames()[2], "B4 00 06 11 1D 34 CE 80 6A");
    EXPECT_EQ(frames()[3], "B4 00 06 13 1A D2 74 80 AD");
}

TEST_F(ProtocolTest, AReplyStartingWithTheCommandMinusOneIsAccepted) {
    engine.faults.minus1 = true;
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_STREQ(radio_link.serial_nr, "QM440001");
}

TEST_F(ProtocolTest, NoiseBeforeAndInsideRepliesAndAcknowledgementsIsSkipped) {
    engine.faults.noise = true;
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_STREQ(radio_link.serial_nr, "QM440001");
    // The radio acknowledges with 17 41 06 41 17: the first 17 is not one.
    allradiodata.channel = 3;
    allradiodata.wide = 0;
    (void)tuneData.setToChFreq();  // the frame and the box are what is looked at
    EXPECT_EQ(frames().back(), "B4 00 03 03 00 BA");
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_EQ(row_text(kBoxTextRow, kBoxTextCol, 24), std::string(24, ' '));
}

TEST_F(ProtocolTest, AWrongReplyChecksumShowsTheErrorBoxAndKeepsTheOldReply) {
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    // Nine bytes take the terminating zero along, which the string comparison below needs.
    std::memcpy(radio_link.eeprom_data, "previous", 9);
    // Set only after the start-up, which would itself fail on a wrong checksum.
    engine.faults.badsum = true;
    put({0xB5, 0x00, 0x02, 0x81});
    radio_link.gen_xsum();
    pc.key(pc::key::Enter, pc.clock() + 100);  // dismisses the error box
    EXPECT_EQ(radio_link.sendReceive(12), Outcome::kNotTaken);
    EXPECT_STREQ(reinterpret_cast<char*>(radio_link.eeprom_data), "previous");
    EXPECT_EQ(pc.beeps.size(), 2u);  // the chirp
}

TEST_F(ProtocolTest, TheCommunicationErrorBoxShowsUntilAKeyIsPressed) {
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    engine.faults.badsum = true;
    put({0xB5, 0x00, 0x02, 0x81});
    radio_link.gen_xsum();
    std::string seen;
    uint8_t seen_attr = 0;
    pc.mouse(pc::kMoved, 3, 3, 0, pc.clock() + 150);  // a movement leaves it up
    pc.key(pc::key::Space, pc.clock() + 300);
    // sendReceive does not return while the box is up, so the screen is read from this hook. Only
    // the first sight of the box is kept: title, message and prompt.
    pc.on_second = [&] {
        if (seen.empty() && pc.video.text(kBoxTextRow, kBoxTextCol, 24) != std::string(24, ' ')) {
            seen = pc.video.text(kBoxTextRow, kBoxTextCol, 24) + "|" + pc.video.text(7, 23, 32) + "|" +
                   pc.video.text(11, 25, 24);
            // The message starts with three blanks, so column + 3 is the attribute of its first
            // letter.
            seen_attr = pc.video.at(kBoxTextRow, kBoxTextCol + 3).attr;
        }
    };
    EXPECT_EQ(radio_link.sendReceive(12), Outcome::kNotTaken);
    EXPECT_EQ(seen, "   Communication Error  |Q M - 4 4 0 0  A L I G N M E N T| Press <ESC> to Continue");
    EXPECT_EQ(seen_attr, upload_atr[2]);
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_EQ(row_text(kBoxTextRow, 20, 40), std::string(40, ' '));
}

TEST_F(ProtocolTest, TheErrorBoxAlsoEndsOnAClickCtrlBreakOrATimer) {
    for (int how = 0; how < 3; ++how) {
        ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
        engine.faults.badsum = true;
        put({0x21, 0x00, 0x02, 0x2A});
        radio_link.gen_xsum();
        if (how == 0) pc.mouse(pc::kLeftDown, 10, 10, 1, pc.clock() + 100);
        if (how == 1) pc.ctrl_break(pc.clock() + 100);
        if (how == 2) zEQ.set_timer(18);
        int32_t t0 = pc.clock();
        EXPECT_EQ(radio_link.sendReceive(7), Outcome::kNotTaken);
        // All three events are due after about a second; an error box that closed by itself would
        // return far sooner.
        EXPECT_GE(pc.clock() - t0, 90) << how;  // it waited for the event
        EXPECT_EQ(pc.script_left(), 0u);
        engine.faults.badsum = false;
        // The next round starts with tuneStart again, which needs the radio to announce itself
        // anew.
        engine.power_on(pc.now_ms());
    }
}

TEST_F(ProtocolTest, AnAcknowledgementNeeds06Before17) {
    // A lone 17 keeps the program waiting; Esc then abandons without a box.
    struct LoneEnd : pc::SerialPeer {
        std::vector<uint8_t> answer;
        std::vector<uint8_t> out;
        int got = 0;
        void from_pc(uint8_t, int32_t) override {
            if (++got == 4) out = answer;
        }
        int32_t next_ready(int32_t now) override { return out.empty() ? -1 : now; }
        bool take(uint8_t& b, uint8_t& st, int32_t) override {
            if (out.empty()) return false;
            b = out.front();
            st = 0;
            out.erase(out.begin());
            return true;
        }
    } peer;
    pc.serial_line.attach(&peer);
    put({0xD4, 0x00, 0x01, 0xD5});
    peer.answer = {0x17};
    pc.key(pc::key::Esc, 500);
    EXPECT_EQ(radio_link.sendAck(), Outcome::kAbandoned);
    EXPECT_EQ(pc.beeps.size(), 0u);
    EXPECT_GE(pc.clock(), 500);

    // The answer is released at a count of exactly four, so without this the second exchange would
    // never be answered.
    peer.got = 0;
    peer.answer = {0x06, 0x41, 0x17};
    // The 41 between the two bytes is skipped: 06 has to come before 17, but not directly before
    // it.
    EXPECT_EQ(radio_link.sendAck(), Outcome::kAcknowledged);
    // The peer is a local of this test, so the line is handed back to the fixture's radio before
    // the peer goes.
    pc.serial_line.attach(&radio);
}

TEST_F(ProtocolTest, TheQuitCommandReportsWhetherTheRadioConfirmedIt) {
    EXPECT_EQ(radio_link.tuneEnd(), Outcome::kAcknowledged);
    EXPECT_EQ(frames().back(), "D4 00 01 D5");
    EXPECT_TRUE(engine.state.ended);

    // The radio still receives the frame, as the log shows below, but does not confirm it, so the
    // wait ends only with the Esc.
    engine.faults.noack = true;
    pc.key(pc::key::Esc, pc.clock() + 300);
    EXPECT_EQ(radio_link.tuneEnd(), Outcome::kAbandoned);
    EXPECT_EQ(frames().back(), "D4 00 01 D5");
}

TEST_F(ProtocolTest, AnUnansweredExchangeSaysSoOnTheMessageLineAfterTwoSeconds) {
    // Fills the message line with a known text and colour, so that the end of the test can tell a
    // restored line from a merely cleared one.
    for (int c = 0; c < 80; ++c) pc.video.put(24, c, 'm', 0x1F);
    engine.faults.silent = true;
    std::vector<std::string> line_at;
    uint8_t attr = 0;
    pc.on_second = [&] {
        line_at.push_back(pc.video.text(24));
        attr = pc.video.at(24, 1).attr;
    };
    pc.key(pc::key::Esc, 450);
    put({0xD4, 0x00, 0x01, 0xD5});
    EXPECT_EQ(radio_link.sendAck(), Outcome::kAbandoned);
    // The virtual clock jumps from one deadline to the next: to the 2 s
    // mark, when the line is still the program's, and then to the Esc.
    ASSERT_EQ(line_at.size(), 2u);
    EXPECT_EQ(line_at[0], std::string(80, 'm'));
    std::string msg = " No answer from radio ...   Press <ESC> to abandon";
    EXPECT_EQ(line_at[1], msg + std::string(80 - msg.size(), ' '));
    EXPECT_EQ(attr, msg_atr[1]);
    EXPECT_EQ(row_text(24), std::string(80, 'm'));
    EXPECT_EQ(attr_at(24, 1), 0x1F);
}

TEST_F(ProtocolTest, AKeyOtherThanEscWhileAwaitingTheRadioIsLost) {
    engine.faults.late_ms = 1000;
    pc.key(pc::key::of_char('a'), 50);
    put({0xD4, 0x00, 0x01, 0xD5});
    EXPECT_EQ(radio_link.sendAck(), Outcome::kAcknowledged);
    EXPECT_EQ(pc.script_left(), 0u);
    // The key was taken from the input and is not in the event queue either, so it cannot turn up
    // later in some screen.
    EXPECT_EQ(zEQ.get(255, 0).type, 0);
}

TEST_F(ProtocolTest, AMissingDeviceGivesTheComPortNoticeWithTheReason) {
    radio.plugged_in = false;
    std::string seen;
    pc.key(pc::key::Enter, 100);
    put({0xD4, 0x00, 0x01, 0xD5});
    // Look at the screen while the notice waits for its key.
    Outcome r = Outcome::kAcknowledged;
    // Each look replaces the one before; the two rows hold the notice and its reason.
    pc.on_second = [&] { seen = pc.video.text(9, 20, 40) + "|" + pc.video.text(10, 20, 40); };
    r = radio_link.sendAck();
    EXPECT_EQ(r, Outcome::kPortProblem);
    EXPECT_NE(seen.find("Problem with COM port"), std::string::npos) << seen;
    EXPECT_NE(seen.find("no such device"), std::string::npos) << seen;
    EXPECT_TRUE(pc.serial_line.sent.empty());
}

TEST_F(ProtocolTest, ALineThatHangsUpDuringAnExchangeGivesTheErrorBoxAndTheNextOneThePortNotice) {
    engine.faults.hangup_after = 0;
    pc.key(pc::key::Esc, 300);  // closes the error box
    put({0xD4, 0x00, 0x01, 0xD5});
    EXPECT_EQ(radio_link.sendAck(), Outcome::kLineGone);
    EXPECT_EQ(pc.beeps.size(), 2u);
    pc.key(pc::key::Enter, pc.clock() + 100);
    EXPECT_EQ(radio_link.sendAck(), Outcome::kPortProblem);  // the device has gone: the port notice
    // Still the two beeps of the error box: the port notice makes no sound.
    EXPECT_EQ(pc.beeps.size(), 2u);
    EXPECT_EQ(pc.script_left(), 0u);
}
