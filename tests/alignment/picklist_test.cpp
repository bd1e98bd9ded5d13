/*
 * Queues keys, opens the tone, code and rate pick lists on them, and checks both the index a call
 * returns and what the screen showed. An edit function takes the current index and runs its list
 * until an event closes it, so the keys must be queued before the call. With keep_frames set, the
 * screens shown on the way stay in pc.frames, where a list can still be read after it has closed.
 */
#include <string>

#include "alignment/picklists.h"
#include "state/allRadioData.h"
#include "fixture.h"
#include "toolkit/colours.h"
#include "toolkit/zEventQueue.h"

using namespace pc::key;

class PickListTest : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        set_colors(0);
        // Comes after the base set-up, so that no event left in the queue reaches the first list a
        // test opens.
        zEQ.reset();
    }
};

TEST_F(PickListTest, CtcssOpensOnTheCurrentToneAndEscKeepsIt) {
    allradiodata.ctcssIdx = 38;
    pc.keep_frames = true;
    pc.key(Esc);
    // Esc hands back the index passed in. The list shows ten rows, so with index 38 on the last
    // one the first row holds index 29.
    EXPECT_EQ(editCTCSS(allradiodata.ctcssIdx), 38);
    const pc::Video& v = pc.frames[0];
    // Rows 10..19 of the list at (9, 45); the last tone on the last row, highlighted.
    EXPECT_EQ(v.text(19, 47, 5), "250.3");
    EXPECT_EQ(v.at(19, 47).attr, menu3_atr[2]);
    EXPECT_EQ(v.text(10, 47, 5), "179.9");  // tones 30 to 39
    EXPECT_NE(v.text(9, 45, 9).find("CTCSS"), std::string::npos);
    // Closed: nothing of it is left.
    EXPECT_EQ(row_text(19, 45, 9), std::string(9, ' '));
}

TEST_F(PickListTest, ChoosingTheLastDcsCodeReturns103) {
    allradiodata.dcsIdx = 0;
    pc.keep_frames = true;
    pc.key(End);  // not a key of the list: ignored
    // With pages of the 12 visible rows, eight would move from 0 to 96, and the ninth is stopped
    // at the last index, 103.
    for (int i = 0; i < 9; ++i) pc.key(PgDn);
    pc.key(Enter);
    EXPECT_EQ(editDCS(allradiodata.dcsIdx), 103);
    const pc::Video& v = pc.frames.back();
    EXPECT_EQ(v.text(21, 47, 3), "754");
    EXPECT_EQ(v.at(21, 47).attr, menu3_atr[2]);
    EXPECT_EQ(v.text(10, 47, 3), "632");  // codes 93 to 104: 12 of them show
}

TEST_F(PickListTest, DtmfOffersTheSixteenKeys) {
    allradiodata.dtmfIdx = 15;
    pc.keep_frames = true;
    pc.key(Up);
    pc.key(Enter);
    EXPECT_EQ(editDTMF(allradiodata.dtmfIdx), 14);
    // The first frame precedes the Up key, so the highlight is still on index 15 although the call
    // returns 14.
    const pc::Video& v = pc.frames[0];
    EXPECT_EQ(v.text(8, 47, 1), "0");
    EXPECT_EQ(v.text(23, 47, 1), "#");
    EXPECT_EQ(v.at(23, 47).attr, menu3_atr[2]);
}

TEST_F(PickListTest, TheDtmfTitleWidensItsListToTheRightAndTheFskListKeepsItsWidth) {
    // Something under the lists, to see it left alone beside them and back after.
    for (int r = 7; r < pc::kRows; ++r)
        for (int c = 40; c < 60; ++c) pc.video.put(r, c, 'x', 0x07);
    const std::string under(20, 'x');
    pc.keep_frames = true;
    pc.key(Esc);
    pc.key(Esc);
    EXPECT_EQ(editDTMF(allradiodata.dtmfIdx), 0);
    EXPECT_EQ(editFSK(allradiodata.fskIdx), 0);
    ASSERT_EQ(pc.frames.size(), 2u);
    const pc::Video& dtmf = pc.frames[0];
    // The literals are split because a hex escape takes in the hex digits after it: the D of DTMF
    // would become part of \xC4.
    EXPECT_EQ(dtmf.text(7, 44, 10), "x\xDA\xC4" "DTMF" "\xC4\xBF" "x");
    // The keys where a five-column list shows them; the highlight across the wider inside.
    EXPECT_EQ(dtmf.text(8, 45, 8), "\xB3 0    \xB3");
    EXPECT_EQ(dtmf.text(23, 45, 8), "\xB3 #    \xB3");
    for (int c = 46; c <= 51; ++c) EXPECT_EQ(dtmf.at(8, c).attr, menu3_atr[2]) << c;
    EXPECT_EQ(dtmf.text(24, 44, 10), "x\xC0" + std::string(6, '\xC4') + "\xD9" "x");
    // Its title fits: eight columns as before.
    const pc::Video& fsk = pc.frames[1];
    EXPECT_EQ(fsk.text(9, 44, 10), "x\xDA\xC4" "FSK" "\xC4\xC4\xBF" "x");
    EXPECT_EQ(fsk.text(10, 45, 9), "\xB3 Off  \xB3" "x");
    for (int r = 7; r < pc::kRows; ++r) EXPECT_EQ(row_text(r, 40, 20), under) << r;
}

TEST_F(PickListTest, FskOffersThreeRatesAndReturnsTheirIndex) {
    for (int16_t pick = 0; pick < 3; ++pick) {
        SCOPED_TRACE(pick);
        // Starting from 0 on each pass makes the number of Down keys equal to the expected index.
        allradiodata.fskIdx = 0;
        pc.keep_frames = true;
        pc.frames.clear();
        for (int i = 0; i < pick; ++i) pc.key(Down);
        pc.key(Enter);
        EXPECT_EQ(editFSK(allradiodata.fskIdx), pick);
        const pc::Video& v = pc.frames[0];
        EXPECT_EQ(v.text(10, 47, 4), "Off ");
        EXPECT_EQ(v.text(11, 47, 4), "1200");
        EXPECT_EQ(v.text(12, 47, 4), "2400");
        EXPECT_EQ(v.at(13, 47).ch, menu3_atr[0] ? 0xC4 : 0xCD);  // the bottom frame line after three
    }
}

TEST_F(PickListTest, CodesThatNameNoEntryKeepTheListOpenOrLeaveItUnchanged) {
    allradiodata.fskIdx = 2;
    pc.key(PgUp);
    pc.key(PgDn);
    pc.key(Space);
    pc.key(Up);
    pc.key(Enter);
    EXPECT_EQ(editFSK(allradiodata.fskIdx), 1);
    pc.key(F1);
    // The list returned 1 but left fskIdx at 2, so a cancelled call gives 2 again.
    EXPECT_EQ(editFSK(allradiodata.fskIdx), 2);
    pc.mouse(pc::kRightDown, 1, 1);
    EXPECT_EQ(editDTMF(allradiodata.dtmfIdx), 0);
    pc.ctrl_break();
    EXPECT_EQ(editDTMF(allradiodata.dtmfIdx), 0);
}

TEST_F(PickListTest, ACurrentIndexOutsideTheListNeverComesBack) {
    allradiodata.ctcssIdx = 120;
    allradiodata.fskIdx = -4;
    pc.key(Esc);
    // Even Esc returns the index brought into the list: 120 becomes the last, 38, and -4 becomes
    // 0.
    EXPECT_EQ(editCTCSS(allradiodata.ctcssIdx), 38);
    pc.key(Esc);
    EXPECT_EQ(editFSK(allradiodata.fskIdx), 0);
}
