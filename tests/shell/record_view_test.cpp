// Help/Changes and -r<serial>: the record as the technician sees it.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_fixture.h"
#include "shell/record_view.h"
#include "shell/talvo.h"
#include "state/alignRecord.h"
#include "toolkit/colours.h"
#include "state/globals.h"
#include "tempdir.h"
#include "toolkit/zEventQueue.h"

namespace {
// The list's frame starts at row 3, column 4; its rows at row 4.., the text at column 6.
constexpr int kFirstRow = 4, kTextCol = 6;

// Covers the whole screen with a pattern and keeps a copy, so that a cell the list fails to put
// back on closing makes the dumps differ. Frames are kept because the list is already gone when
// show_changes() returns and can only be examined in them.
class ChangesView : public BenchTest {
protected:
    void SetUp() override {
        BenchTest::SetUp();
        pc.keep_frames = true;
        for (int r = 0; r < pc::kRows; ++r)
            for (int c = 0; c < pc::kCols; ++c) pc.video.put(r, c, ';', 0x2A);
        before = pc.video;
    }
    pc::Video before;
};
}  // namespace

TEST_F(ChangesView, ShowsEachChangeWithChannelBandwidthFromToAndWhetherTheRadioTookIt) {
    // The numbers are channel, bandwidth, old value and new value. Channel 2 is shown as Mid, 3 as
    // Low and 0 as blank; bandwidth 0 is Narrow, 1 is Wide and -1 blank. The flag says whether the
    // radio took the value.
    alignrecord.value({"General Alignment", "TX Power", 2, -1, 78, 79, true});
    alignrecord.next_step();
    // Same value of the same channel, going on from 79 where the last change ended, so the two
    // become one row from 78 to 80 even with a step between them.
    alignrecord.value({"General Alignment", "TX Power", 2, -1, 79, 80, true});  // folded
    alignrecord.next_step();
    alignrecord.value({"TX Deviation", "Max. Deviation", 3, 0, 99, 98, false});
    alignrecord.value({"Receive", "Line Out", 0, 1, 7, 8, true});
    // The key is queued beforehand because show_changes() returns only once a key has closed the
    // list.
    pc.key(pc::key::Esc);
    show_changes();
    const pc::Video& v = pc.last_frame();
    EXPECT_EQ(v.text(kFirstRow, kTextCol, 67), "General Alignment TX Power        Mid          78 ->  80  taken    ");
    EXPECT_EQ(v.text(kFirstRow + 1, kTextCol, 67), "TX Deviation      Max. Deviation  Low  Narrow  99 ->  98  NOT taken");
    EXPECT_EQ(v.text(kFirstRow + 2, kTextCol, 67), "Receive           Line Out             Wide     7 ->   8  taken    ");
    EXPECT_EQ(v.text(kFirstRow + 3, kTextCol - 2, 3), "\xC0\xC4\xC4") << "three rows, then the frame";
    EXPECT_EQ(v.at(kFirstRow + 2, kTextCol).attr, menu3_atr[2]) << "the latest change highlighted";
    EXPECT_EQ(v.at(kFirstRow, kTextCol).attr, menu3_atr[1]);
    EXPECT_EQ(v.text(3, 35, 9), " Changes ");
    EXPECT_EQ(v.text(24, 0, 30), " <Up/Down> <PgUp/PgDn> to look");
    EXPECT_EQ(pc.video.dump(), before.dump()) << "closing puts back what it covered";
}

TEST_F(ChangesView, ALongListScrollsFromTheLatestChange) {
    for (int i = 0; i < 20; ++i) {
        // Each change starts where the one before ended, so without the saved() entry the run
        // would be open to folding into a single row.
        alignrecord.value({"Receive", "Tune", 1, -1, static_cast<int16_t>(i), static_cast<int16_t>(i + 1), true});
        alignrecord.saved("x.adj");  // something in between: no folding
    }
    pc.key(pc::key::PgUp);
    pc.key(pc::key::Esc);
    show_changes();
    ASSERT_GE(pc.frames.size(), 2u);
    // The first frame is the list as opened and the second is the list after Page Up. Only five
    // changes lie above the first page, so the move stops at the top instead of going back a full
    // 15 rows. Column offset 46 is where the old value begins.
    const pc::Video& last_page = pc.frames[0];
    EXPECT_EQ(last_page.text(kFirstRow, kTextCol + 46, 10), "  5 ->   6") << "changes 6 to 20 on 15 rows";
    EXPECT_EQ(last_page.text(kFirstRow + 14, kTextCol + 46, 10), " 19 ->  20");
    EXPECT_EQ(last_page.at(kFirstRow + 14, kTextCol).attr, menu3_atr[2]);
    const pc::Video& first_page = pc.frames[1];
    EXPECT_EQ(first_page.text(kFirstRow, kTextCol + 46, 10), "  0 ->   1");
}

TEST_F(ChangesView, WithNothingChangedSaysSo) {
    pc.key(pc::key::Space);
    show_changes();
    EXPECT_NE(pc.last_frame().dump().find("No value has been changed"), std::string::npos);
    EXPECT_EQ(pc.video.dump(), before.dump());
}

namespace {
class RecordOption : public BenchTest {
protected:
    TempDir dir;
};
}  // namespace

TEST_F(RecordOption, PrintsTheRecordAndEndsWithoutTheScreenOrThePort) {
    // Records are kept in "records" under start_dir, so this must be set before start() for the
    // file to land in the temporary directory.
    start_dir = dir.path();
    alignrecord.start("QM440001", "UHF D", "UHF_D.DEF", "/dev/ttyS0");
    alignrecord.end(alignRecord::kStored);
    pc::Video blank = pc.video;
    ::testing::internal::CaptureStdout();
    // The record option is found between other options, and is taken with "-" or "/" and in either
    // case, as the second run shows.
    EXPECT_EQ(run({"-c1", "/rQM440001", "-x"}), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    auto bytes = TempDir::read(dir.path() + "/records/QM440001.log");
    EXPECT_EQ(out, std::string(bytes.begin(), bytes.end()));
    ::testing::internal::CaptureStderr();
    // A serial number without a record gives exit code 1 and a message on stderr that names the
    // directory searched.
    EXPECT_EQ(run({"-RQM440002"}), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "talvo: no record of radio QM440002 in " + dir.path() + "/records\n");
    EXPECT_EQ(pc.video.dump(), blank.dump()) << "nothing drawn";
    EXPECT_EQ(pc.serial_line.setups, 0) << "no port opened";
}

TEST_F(RecordOption, ABareRIsABadOption) {
    pc.keep_frames = true;
    // The notice waits for a key; with none queued the run would not get past it.
    pc.key(pc::key::Space);
    EXPECT_EQ(run({"-r"}), 1);
    EXPECT_EQ(pc.last_frame().text(4, 5, 40), "                  ***   Bad Option   ***");
}
