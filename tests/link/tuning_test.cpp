/*
 * Checks the path of a tuning command from the tuneData record to the bytes on the line and back
 * to an Outcome. setTuneData fills the record, mode selects how the value is converted, and
 * sendTuneData builds the frame, sends it and waits for the acknowledgement. The later tests
 * disturb that wait with a silent radio, line errors, a late answer or a lead that is out, and
 * count frames, beeps and leftover keys to tell how many attempts were made.
 */
#include "link_fixture.h"

using TuningTest = LinkTest;

// The frame is the expected hex text: command, two count bytes, selector, converted value,
// checksum. The checksum is the low byte of the sum of the others: B4 + 00 + 03 + 4D + 80 = 184,
// so 84.
struct TuneCase {
    int16_t command, selector, value, mode;
    const char* frame;
};

class TuneFrameTest : public LinkTest, public ::testing::WithParamInterface<TuneCase> {};

TEST_P(TuneFrameTest, ALiveTuningCommandIsOneSixByteFrame) {
    const TuneCase& c = GetParam();
    tuneData.setTuneData(c.command, 0, 3, c.selector, c.value);
    tuneData.mode = c.mode;
    EXPECT_EQ(tuneData.sendTuneData(), Outcome::kAcknowledged);
    ASSERT_EQ(frames().size(), 1u);
    EXPECT_EQ(frames()[0], c.frame);
    EXPECT_EQ(tuneData.mode, c.mode);  // stays for the next command
}

// Mode 0 sends 128 unchanged as 80, mode 4 turns the same 128 into B7, and the checksum covers the
// converted byte: it becomes BB.
INSTANTIATE_TEST_SUITE_P(Modes, TuneFrameTest,
                         ::testing::Values(TuneCase{0xB4, 0x4D, 128, 0, "B4 00 03 4D 80 84"},
                                           TuneCase{0xB4, 0x4D, 128, 4, "B4 00 03 4D B7 BB"},
                                           TuneCase{0xC4, 1, 128, 0, "C4 00 03 01 80 48"},
                                           TuneCase{0xB4, 0x54, 32, 5, "B4 00 03 54 2F 3A"},
                                           TuneCase{0xB4, 0x47, 200, 6, "B4 00 03 47 C8 C6"},
                                           // An index past its table sends the table's last byte.
                                           TuneCase{0xB4, 0x4D, 250, 4, "B4 00 03 4D FF 03"}));

TEST_F(TuningTest, SetTuneDataTakesItsArgumentsInItsOwnOrder) {
    // The order is command, aux, count, selector, value. Of the value 0x1234 only the low byte 34
    // reaches the frame.
    tuneData.setTuneData(0xC4, 0, 3, 2, 0x1234);
    EXPECT_EQ(tuneData.command, 0xC4);
    EXPECT_EQ(tuneData.aux, 0);
    EXPECT_EQ(tuneData.count, 3);
    EXPECT_EQ(tuneData.selector, 2);
    tuneData.setToCommonArea();
    EXPECT_EQ(frame_buffer(5), "C4 00 03 02 34");
}

TEST_F(TuningTest, TheRadioFollowsEachStep) {
    allradiodata.channel = 1;
    // What the radio holds is what is looked at.
    (void)tuneData.setToChFreq();
    tuneData.setTuneData(0xC4, 0, 3, 1, 0x99);
    tuneData.mode = 0;
    (void)tuneData.sendTuneData();
    EXPECT_EQ(engine.state.channel, 1);
    EXPECT_EQ(engine.state.power[0][0], 0x99);
}

TEST_F(TuningTest, ChannelAndBandwidthGoOutAsOneCommand) {
    tuneData.mode = 4;
    (void)tuneData.setToChFreq();  // channel 2, wide: the frame is what is looked at
    EXPECT_EQ(frames(), std::vector<std::string>{"B4 00 03 02 01 BA"});
    EXPECT_EQ(tuneData.mode, 4);
    EXPECT_EQ(tuneData.selector, 2);
    EXPECT_EQ(tuneData.value, 1);
}

TEST_F(TuningTest, TestFrequenciesOfUhfDAndNoneForABandWithItsOwn) {
    EXPECT_EQ(tuneData.setFreq(5), Outcome::kAcknowledged);
    // The count takes in what follows it, checksum included: selector, four bytes and checksum
    // make 06, where a one-byte value makes 03.
    EXPECT_EQ(frames(), (std::vector<std::string>{"B4 00 06 11 1D 34 CE 80 6A", "B4 00 06 13 1A D2 74 80 AD"}));
    for (int16_t band : {0, 1, 2, 4, 6}) {
        EXPECT_EQ(tuneData.setFreq(band), Outcome::kAcknowledged) << band;
        // Still the two frames of band 5: these bands send nothing and yet report success.
        EXPECT_EQ(frames().size(), 2u) << band;
    }
    EXPECT_EQ(tuneData.command, 0);  // the record is not touched
}

TEST_F(TuningTest, EscDuringAnUnacknowledgedCommandStopsTheRepeats) {
    engine.faults.noack = true;
    tuneData.setTuneData(0xB4, 0, 3, 0x53, 10);
    pc.key(pc::key::Esc, 300);
    EXPECT_EQ(tuneData.sendTuneData(), Outcome::kAbandoned);
    EXPECT_EQ(frames().size(), 1u);
    EXPECT_EQ(pc.beeps.size(), 0u);
}

TEST_F(TuningTest, ACommandStillUnacknowledgedAfterThreeAttemptsIsGivenUp) {
    // A line error each time: each attempt shows its error box.
    struct Garbled : pc::SerialPeer {
        int frames = 0, got = 0;
        bool ready = false;
        void from_pc(uint8_t, int32_t) override {
            // The command is six bytes long, so every sixth byte completes a frame and releases
            // one answer.
            if (++got % 6 == 0) ++frames, ready = true;
        }
        int32_t next_ready(int32_t now) override { return ready ? now : -1; }
        bool take(uint8_t& b, uint8_t& st, int32_t) override {
            if (!ready) return false;
            ready = false;
            b = 0x06;
            st = pc::lsr::Framing;
            return true;
        }
    } peer;
    pc.serial_line.attach(&peer);
    // Five keys for three error boxes, so two must be left; a fourth attempt would use up another.
    for (int i = 0; i < 5; ++i) pc.key(pc::key::Enter, 100 + 100 * i);
    tuneData.setTuneData(0xB4, 0, 3, 0x53, 10);
    EXPECT_EQ(tuneData.sendTuneData(), Outcome::kNotTaken);
    EXPECT_EQ(peer.frames, 3);
    EXPECT_EQ(pc.beeps.size(), 6u);  // three chirps
    EXPECT_EQ(pc.script_left(), 2u);
    // peer is a local object, so the line must let go of its address before the test returns.
    pc.serial_line.attach(&radio);
}

TEST_F(TuningTest, ALateAcknowledgementIsWaitedFor) {
    engine.faults.late_ms = 5000;
    tuneData.setTuneData(0xB4, 0, 3, 0x53, 10);
    int32_t t0 = pc.clock();
    EXPECT_EQ(tuneData.sendTuneData(), Outcome::kAcknowledged);
    EXPECT_EQ(frames().size(), 1u);
    // 500 hundredths are the radio's 5000 ms and 11 the 110 ms the line settles at set-up.
    EXPECT_GE(pc.clock() - t0, 500 + 11 + 16);
}

TEST_F(TuningTest, EscOnThePortNoticeGivesUpTheCommandOtherKeysTryThePortAgain) {
    radio.plugged_in = false;  // the lead is out
    tuneData.setTuneData(0xB4, 0, 3, 0x53, 10);
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    EXPECT_EQ(tuneData.sendTuneData(), Outcome::kAbandoned);
    EXPECT_EQ(pc.serial_line.setups, 2) << "Enter tried the port again, Esc gave up";
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_TRUE(frames().empty());
}

TEST_F(TuningTest, AnyOtherKeyOnThePortNoticeSendsTheSameFrameAgainWithoutUsingAnAttempt) {
    // The lead is plugged in again while the notice is up; the key that
    // answers it sends the very frame that could not go out, once.
    radio.plugged_in = false;
    int notices = 0;
    pc.on_second = [&] {
        // The hook runs every second; the second condition makes it act only once, on the first
        // notice it sees.
        if (pc.video.text(9, 22, 21) != "Problem with COM port" || radio.plugged_in) return;
        ++notices;
        radio.plugged_in = true;
    };
    pc.key(pc::key::of_char(' '), 500);
    EXPECT_EQ(radio_link.send_command(frames::channel(1, 1)), Outcome::kAcknowledged);
    EXPECT_EQ(notices, 1);
    // The try that met the missing lead put nothing on the line, so the one frame is the repeat.
    ASSERT_EQ(frames().size(), 1u);
    EXPECT_EQ(frames()[0], "B4 00 03 01 01 B9");
    EXPECT_EQ(pc.script_left(), 0u);
}
