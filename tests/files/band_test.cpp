/*
 * Drives the frequency band box and the step to the next band with queued keys and mouse events,
 * then checks the screen, curr_band and curr_file. The events are queued before the call, because
 * edit_Band() runs until one of them closes the box. It returns 0 after Enter or a right press and
 * 1 after Esc, and the highlighted band is taken in either case.
 */
#include "files_fixture.h"

#include <filesystem>

#include "files/bandBox.h"
#include "toolkit/zEventQueue.h"

namespace {
class BandBox : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // A pattern unlike the box, so that a cell drawn outside it or not restored afterwards
        // shows up.
        for (int r = 0; r < pc::kRows; ++r)
            for (int c = 0; c < pc::kCols; ++c) pc.video.put(r, c, '.', 0x17);
        before = pc.video;
        // The box is gone from the screen when edit_Band() returns, so its look is checked in the
        // kept frame.
        pc.keep_frames = true;
    }
    // The band highlighted in the box as it stood when the last key was taken.
    int highlighted() const {
        // Returns -1 when no band is highlighted and 99 when more than one is, so neither can pass
        // for a band from 0 to 6.
        int found = -1;
        for (int b = 0; b < 7; ++b)
            if (pc.last_frame().at(8 + b, 37).attr == menu2_atr[2]) found = found < 0 ? b : 99;
        return found;
    }
    pc::Video before;
};
}  // namespace

TEST_F(BandBox, ShowsTheSevenBandsWithTheCurrentOneHighlighted) {
    curr_band = 4;
    pc.key(pc::key::Esc);
    EXPECT_EQ(band_box.edit_Band(), 1);
    const auto& s = pc.last_frame();
    EXPECT_EQ(s.text(7, 38, 10), "Freq. Band");
    const uint8_t h = menu2_atr[0] ? 0xC4 : 0xCD;  // the set's frame style
    EXPECT_EQ(s.at(7, 37).ch, h);
    EXPECT_EQ(s.at(7, 48).ch, h);
    const char* names[] = {"Low VHF A", "Low VHF B", "VHF A    ", "VHF C    ", "UHF A    ", "UHF D    ", "UHF F    "};
    for (int b = 0; b < 7; ++b) {
        EXPECT_EQ(s.text(8 + b, 37, 9), names[b]);
        EXPECT_EQ(s.at(8 + b, 37).attr, b == 4 ? menu2_atr[2] : menu2_atr[1]) << b;
    }
    // The bottom frame, one row below the last name: seven names from row 8 on end at row 14.
    EXPECT_EQ(s.text(15, 36, 14), std::string(14, static_cast<char>(h)));
    EXPECT_EQ(s.at(15, 35).attr, menu2_atr[1]);
    EXPECT_EQ(s.at(16, 35).ch, '.');
    EXPECT_EQ(highlighted(), 4);
}

TEST_F(BandBox, KeysMoveTheHighlightWithoutWrapping) {
    struct Case {
        int16_t start;
        std::vector<uint16_t> keys;
        int band;
    } cases[] = {
        {0, {pc::key::Up}, 0},
        {6, {pc::key::Down}, 6},
        {2, {pc::key::Down, pc::key::Down, pc::key::Up}, 3},
        {3, {pc::key::Home}, 0},
        {3, {pc::key::End}, 6},
        {5, {pc::key::Tab, pc::key::PgDn}, 5},
    };
    // The start band is set before each call. For example 2 with Down, Down, Up goes 3, 4, 3,
    // while Tab and PgDn leave 5 as it was.
    for (auto& c : cases) {
        curr_band = c.start;
        for (uint16_t k : c.keys) pc.key(k);
        pc.key(pc::key::Enter);
        EXPECT_EQ(band_box.edit_Band(), 0);
        EXPECT_EQ(highlighted(), c.band);
        EXPECT_EQ(curr_band, c.band);
        // The file name must follow the band, not just the number.
        EXPECT_EQ(std::string(curr_file), std::string(band_info(c.band).file));
    }
}

TEST_F(BandBox, EscStillTakesTheHighlightedBandAndRestoresTheScreen) {
    pc.key(pc::key::Down);
    pc.key(pc::key::Down);
    pc.key(pc::key::Esc);
    EXPECT_EQ(band_box.edit_Band(), 1);
    EXPECT_EQ(curr_band, 2);
    EXPECT_STREQ(curr_file, "VHF_A.DEF");
    EXPECT_EQ(pc.video.dump(), before.dump());
    EXPECT_EQ(pc.video.at(10, 40).attr, 0x17);
    // The box must also be released, not only taken off the screen.
    EXPECT_EQ(band_box.box, nullptr);
}

TEST_F(BandBox, LeftPressOnANameMovesTheHighlightElsewhereNothing) {
    // Row 13 is the sixth name, 13 - 8 = 5, which is the band expected at the end. The later
    // presses miss the names and must not change it.
    pc.mouse(pc::kLeftDown, 40, 13, 1);  // UHF D
    pc.mouse(pc::kLeftUp, 40, 13);
    pc.mouse(pc::kLeftDown, 48, 10, 1);  // right of column 10 of the interior
    pc.mouse(pc::kLeftDown, 40, 15, 1);  // bottom frame
    pc.mouse(pc::kLeftDown, 36, 7, 1);   // top frame
    pc.key(pc::key::Enter);
    EXPECT_EQ(band_box.edit_Band(), 0);
    EXPECT_EQ(curr_band, 5);
}

TEST_F(BandBox, RightPressAnywhereAccepts) {
    curr_band = 3;
    // Far outside the box: the position does not count for the right button.
    pc.mouse(pc::kRightDown, 2, 22, 2);
    EXPECT_EQ(band_box.edit_Band(), 0);
    EXPECT_EQ(curr_band, 3);
    EXPECT_STREQ(curr_file, "VHF_C.DEF");
}

TEST_F(BandBox, TimerCtrlBreakAndTheRightReleasePassTheBoxBy) {
    curr_band = 2;
    zEQ.set_timer(1);
    pc.ctrl_break();
    pc.mouse(pc::kRightUp, 40, 10);
    // Each key is due 50 clock units after the present, so the other events come up while the box
    // is still open.
    pc.key(pc::key::Down, pc.clock() + 50);  // after the timer's tick
    pc.key(pc::key::Enter, pc.clock() + 50);
    EXPECT_EQ(band_box.edit_Band(), 0);
    EXPECT_EQ(curr_band, 3);
}

using NextBand = FilesTest;

TEST_F(NextBand, FromTheLastBandGoesToTheFirstAndReadsItsDefaults) {
    curr_band = 6;
    inc_band();
    EXPECT_EQ(curr_band, 0);
    EXPECT_STREQ(curr_file, "LVHF_A.DEF");
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[1], 33.0);
    inc_band();
    EXPECT_EQ(curr_band, 1);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[1], 43.5);
}

TEST_F(NextBand, UnreadableDefaultFileShowsNoneAndKeepsTheStep) {
    // A directory of that name makes the file exist and yet fail to be read.
    std::filesystem::create_directory("VHF_A.DEF");  // there, but no file to read
    curr_band = 1;
    allradiodata.chFreq[1] = 43.5;
    pc.keys(" ");
    inc_band();
    EXPECT_EQ(curr_band, 2);
    EXPECT_STREQ(curr_file, "<NONE>");
    // The frequency of the band before stays, although curr_band has already moved on to 2.
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[1], 43.5);
}
