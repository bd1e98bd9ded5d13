/*
 * Runs radio_link.tuneStart() from the connection box to the serial number and checks the outcome,
 * the frames sent and what the screen shows. The fixture's radio answers by default; a test first
 * sets a fault, a delay or a missing lead, scripts the keys that will close the boxes, and only
 * then makes the call, because the call returns only when the start-up has ended. What appears in
 * between is caught by the pc.on_second hook or in pc.frames.
 */
#include "link_fixture.h"
#include "state/globals.h"
#include "toolkit/zEventQueue.h"

namespace {
// The box is at screen row 6, column 20; these are its rows 1 to 6 from column 22.
std::string box_rows(const pc::Video& v) {
    std::string s;
    // The bar after each row makes trailing blanks count in the comparison.
    for (int r = 7; r <= 12; ++r) s += v.text(r, 22, 34) + "|";
    return s;
}
}  // namespace

using TuneStartTest = LinkTest;

TEST_F(TuneStartTest, TheBoxTellsHowToPutTheRadioInAlignmentMode) {
    // The late announcement keeps the box up long enough for the hook below to see it.
    engine.announce_delay_ms = 5000;
    std::string seen;
    uint8_t hold_attr = 0, exit_attr = 0;
    pc.on_second = [&] {
        // Only the first look is kept; box_rows never returns an empty string, since it adds the
        // bars even to blank rows.
        if (!seen.empty()) return;
        seen = box_rows(pc.video);
        hold_attr = pc.video.at(9, 22).attr;
        exit_attr = pc.video.at(12, 22).attr;
    };
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_EQ(seen, " Q M - 4 4 0 0  A L I G N M E N T |"
                    "                                  |"
                    " Hold [MON] button while Power on |"
                    " Radio, then press [A] button     |"
                    "                                  |"
                    "      Press <ESC> to Exit         |");
    EXPECT_EQ(hold_attr, upload_atr[2]);
    EXPECT_EQ(exit_attr, upload_atr[1]);
}

TEST_F(TuneStartTest, AKeyOtherThanEscDoesNothing) {
    pc.key(pc::key::of_char('y'), 50);
    pc.key(pc::key::Enter, 80);
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_EQ(pc.script_left(), 0u);
    // The keys must be gone from the program's own queue too, not just from the script.
    EXPECT_EQ(zEQ.get(255, 0).type, 0);
    EXPECT_EQ(frames().size(), 2u);
}

TEST_F(TuneStartTest, EscWhileWaitingForTheRadioClosesTheBoxAndGives2) {
    engine.faults.silent = true;
    // Row 9 lies under the box, so the x's show whether closing it brings back what it covered.
    for (int c = 0; c < 80; ++c) pc.video.put(9, c, 'x', 0x17);
    pc.key(pc::key::Esc, 750);
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kAbandoned);
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(row_text(9), std::string(80, 'x'));
    EXPECT_LT(pc.clock(), 760);  // at the next look at the keyboard, not later
}

TEST_F(TuneStartTest, LineErrorsOfARadioBeingSwitchedOnDoNotEndTheWait) {
    radio.next_byte_errors = pc::lsr::Framing;  // the first announcement is garbled
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    int announcements = 0;
    for (const auto& e : engine.log())
        if (e.kind == sim::LogEntry::kFromRadio && e.bytes == std::vector<uint8_t>{0x21}) ++announcements;
    // The garbled announcement does not count, so the radio has to send a second one before the
    // exchange begins.
    EXPECT_EQ(announcements, 2);
    EXPECT_STREQ(radio_link.serial_nr, "QM440001");
}

TEST_F(TuneStartTest, AWrongReplyChecksumEndsInCommunicationErrorAnd0) {
    engine.faults.badsum = true;
    std::vector<std::string> seen;
    pc.on_second = [&] { seen.push_back(pc.video.text(9, 25, 24) + "|" + pc.video.text(11, 25, 24)); };
    pc.key(pc::key::Esc, 400);  // closes the error box of the exchange
    pc.key(pc::key::Esc, 700);  // and then the connection box
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kNotTaken);
    // The first reply already fails its checksum, so the serial number is not asked for.
    EXPECT_EQ(frames(), std::vector<std::string>{"21 00 02 2A 4D"});
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), "   Communication Error  |                        ");
    // A chirp is two beeps, and two chirps sounded.
    EXPECT_EQ(pc.beeps.size(), 4u);  // the exchange's chirp and the connection's
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_EQ(row_text(9, 20, 40), std::string(40, ' '));
}

TEST_F(TuneStartTest, APortThatCannotBeOpenedIsReportedBeforeAnyBox) {
    radio.plugged_in = false;
    pc.key(pc::key::Enter, 100);
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kPortProblem);
    EXPECT_TRUE(pc.serial_line.sent.empty());
}

TEST_F(TuneStartTest, AnAbsentRememberedLeadSaysHowToStartOnAnotherLine) {
    // Without a lead the notice gives the reason and the keys only; with one
    // remembered from Configure it also says how to get past it.
    const std::string hint1 = "The lead was chosen in Files/Configure; for";
    const std::string hint2 = "another line start TALVO with -c1 or -d<device>.";
    for (bool lead : {false, true}) {
        serial_lead = lead ? "/dev/serial/by-id/usb-TALVO_Lead_42-if00-port0" : "";
        radio.plugged_in = false;
        pc.keep_frames = true;
        // Without this, front() in the second pass would still be the notice of the first.
        pc.frames.clear();
        pc.key(pc::key::Esc, 100);
        EXPECT_EQ(radio_link.tuneStart(), Outcome::kPortProblem);
        ASSERT_FALSE(pc.frames.empty());
        const pc::Video& notice = pc.frames.front();
        EXPECT_EQ(notice.text(9, 22, 21), "Problem with COM port");
        EXPECT_EQ(notice.text(10, 22, 14), "no such device");
        // Comparing the match with `lead` checks both ways: the hint must be there with a
        // remembered lead and must be missing without one.
        EXPECT_EQ(notice.text(11, 22, static_cast<int>(hint1.size())) == hint1, lead);
        EXPECT_EQ(notice.text(12, 22, static_cast<int>(hint2.size())) == hint2, lead);
    }
    // serial_lead is a global and would otherwise carry over into later tests.
    serial_lead.clear();
}

TEST_F(TuneStartTest, AfterAFailedStartUpTheRadioCanBeConnectedAgain) {
    engine.faults.badsum = true;
    // One Esc for the error box of the exchange, one for the connection box.
    pc.key(pc::key::Esc, 300);
    pc.key(pc::key::Esc, 400);
    ASSERT_EQ(radio_link.tuneStart(), Outcome::kNotTaken);
    engine.faults.badsum = false;  // the technician switches the radio on once more
    EXPECT_EQ(radio_link.tuneStart(), Outcome::kAcknowledged);
    EXPECT_STREQ(radio_link.serial_nr, "QM440001");
}
