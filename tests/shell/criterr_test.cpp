/*
 * Tests the box that crit_err_handler() shows for a device error, first by direct calls and then
 * through the dosfs file services. The handler draws over the screen, waits for R or C, puts the
 * screen back and returns 1 to retry or 3 to fail; on cancel it also stores the error code in
 * crit_err_flag. The fixture fills the screen and keeps a copy, so the tests can tell whether
 * every cell came back.
 */
#include "fixture.h"
#include "tempdir.h"

#include <cerrno>

#include "pc/dosfs.h"
#include "shell/criterr.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/zCEHandler.h"

namespace {
// chirp() sounds two bursts.
constexpr size_t kChirp = 2;

class CritErrBox : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        // The tests take their expected attributes from warning_atr, so the sets must be filled
        // before a box is drawn.
        set_colors(0);
        // A screen beneath with something in every cell.
        for (int r = 0; r < pc::kRows; ++r)
            for (int c = 0; c < pc::kCols; ++c)
                pc.video.put(r, c, static_cast<uint8_t>('a' + (r + c) % 26), static_cast<uint8_t>(r * 7 + c));
        before = pc.video;
    }
    // Runs the handler until the script runs out, leaving the box on the screen.
    void show_box(int16_t drive, int16_t code) {
        // With no key queued, the handler's wait throws, and the box stays up because the step
        // that restores the screen is never reached.
        EXPECT_THROW(crit_err_handler(drive, 0, code), pc::ScriptExhausted);
    }
    bool screen_unchanged() const {
        for (int r = 0; r < pc::kRows; ++r)
            for (int c = 0; c < pc::kCols; ++c)
                if (!(pc.video.at(r, c) == before.at(r, c))) return false;
        return true;
    }
    pc::Video before;
};
}  // namespace

TEST_F(CritErrBox, ShowsTheMessageCentredInADoubleFrameWithTheRetryOrCancelPrompt) {
    show_box(0, 2);
    const uint8_t n = warning_atr[1], h = warning_atr[2];
    // The box covers columns 26 to 52 and rows 8 to 13: 25 inner cells and two sides. "Not ready"
    // has 9 letters, which leaves 8 blanks on either side.
    EXPECT_EQ(row_text(8, 26, 27), "\xC9" + std::string(25, '\xCD') + "\xBB");
    EXPECT_EQ(row_text(10, 26, 27), "\xBA        Not ready        \xBA");
    EXPECT_EQ(row_text(11, 32, 15), "Retry or Cancel");
    EXPECT_EQ(row_text(13, 26, 27), "\xC8" + std::string(25, '\xCD') + "\xBC");
    EXPECT_EQ(attr_at(10, 35), n);
    EXPECT_EQ(attr_at(11, 32), h);
    EXPECT_EQ(attr_at(11, 33), n);
    // The prompt starts at column 32, so the C of Cancel is at 41. The two letters that answer the
    // box are the highlighted ones.
    EXPECT_EQ(attr_at(11, 41), h);
    EXPECT_EQ(attr_at(11, 42), n);
    EXPECT_EQ(attr_at(12, 27), n);
    // Row 14 and column 53 are saved but not drawn on.
    EXPECT_EQ(pc.video.at(14, 30), before.at(14, 30));
    EXPECT_EQ(pc.video.at(10, 53), before.at(10, 53));
    EXPECT_EQ(pc.beeps.size(), 1 * kChirp);
}

TEST_F(CritErrBox, DiskErrorNamesTheDriveOnTheFrame) {
    show_box('A', 0);
    // The literal is split because D is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(row_text(8, 30, 18), "\xB5" "Drive Error (A:)" "\xC6");
    EXPECT_EQ(row_text(10, 27, 25), "     Write protected     ");
}

TEST_F(CritErrBox, CodeBeyondTheTableShowsGeneralFailure) {
    show_box(0, 0x7713);
    EXPECT_EQ(row_text(10, 27, 25), "     General failure     ");
}

TEST_F(CritErrBox, OtherKeysOnlyBeepThenRRetriesAndRestoresTheScreen) {
    pc.key(pc::key::Esc);
    pc.keys("x ");
    pc.mouse(pc::kLeftDown, 30, 10, 1);
    pc.keys("r");
    EXPECT_EQ(crit_err_handler(0, 0, 2), 1);
    // One chirp for the box opening and one each for Esc, x and the space; the click and the
    // accepted r add none.
    EXPECT_EQ(pc.beeps.size(), 4 * kChirp);
    EXPECT_EQ(crit_err_flag, 0);
    EXPECT_TRUE(screen_unchanged());
}

TEST_F(CritErrBox, CancelStoresTheCodeAndFails) {
    for (uint16_t word : {uint16_t(0x2E63), uint16_t(0x2EC3)}) {  // "c", and "C" with bit 7 set
        // Cleared on each pass, so the second key has to store the code anew.
        crit_err_flag = 0;
        pc.key(word);
        EXPECT_EQ(crit_err_handler(0, 0, 11), 3);
        EXPECT_EQ(crit_err_flag, 11);
        EXPECT_TRUE(screen_unchanged());
    }
}

TEST_F(CritErrBox, RegisteredHandlerAnswersTheFileServices) {
    TempDir dir;
    // The handler is registered through this object, which lives until the test ends and so covers
    // both saves.
    zCEHandler registration(crit_err_handler);
    dosfs::inject_fault(dosfs::Op::Create, EROFS);
    pc.keys("r");
    // The create fails once, r asks for another try, and that one succeeds within the same call.
    EXPECT_EQ(dosfs::save_file("x.adj", "new"), dosfs::SaveResult::kOk);
    EXPECT_EQ(TempDir::read("x.adj").size(), 3u);

    dosfs::inject_fault(dosfs::Op::Create, ENOMEDIUM);
    pc.keys("c");
    EXPECT_EQ(dosfs::save_file("y.adj", "new"), dosfs::SaveResult::kCannotCreate);
    // ENOMEDIUM reaches the handler as code 2, the one shown as "Not ready" above. The caller sees
    // an ordinary failure to create.
    EXPECT_EQ(crit_err_flag, 2);
    EXPECT_EQ(pc.beeps.size(), 2 * kChirp);
    EXPECT_TRUE(screen_unchanged());
}

TEST_F(CritErrBox, WithNothingRegisteredADeviceErrorFailsWithoutABox) {
    TempDir dir;
    // The same fault as in the test before, but without a handler object: the save fails at once,
    // with no key queued and none needed.
    dosfs::inject_fault(dosfs::Op::Create, EROFS);
    EXPECT_EQ(dosfs::save_file("x.adj", "new"), dosfs::SaveResult::kCannotCreate);
    EXPECT_TRUE(pc.beeps.empty());
    EXPECT_TRUE(screen_unchanged());
}
