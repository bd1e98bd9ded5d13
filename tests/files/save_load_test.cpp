/*
 * Drives the Save and Open dialogs from start to finish on the headless PC. A test queues its keys
 * and clicks first, then calls discSave() or discLoad(), which takes them from the queue while its
 * boxes are up, so the script must match the boxes in number and order. The results are read
 * afterwards from the test's own directory, curr_file, the frames sent to the radio and the kept
 * screens. The open tests use the same fixture under the name OpenFile.
 */
#include "files_fixture.h"
#include "scratch_mount.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "shell/criterr.h"
#include "toolkit/zCEHandler.h"
#include "adjusted.h"

using namespace testing_talvo;

namespace fs = std::filesystem;

namespace {
class SaveLoad : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // The fill is a pattern that no blank screen has, so a box that leaves a cell cleared or
        // wrongly restored differs from the copy taken next.
        for (int r = 0; r < pc::kRows; ++r)
            for (int c = 0; c < pc::kCols; ++c) pc.video.put(r, c, ';', 0x2A);
        before = pc.video;
        // The boxes are gone when discSave() or discLoad() returns; the tests read their text from
        // the kept frames.
        pc.keep_frames = true;
        std::strcpy(curr_file, "uhf_d.def");
        allradiodata.chFreq[1] = 146.0;
        allradiodata.txPwrHigh[1] = 0x42;
        // Channels are counted from 1 here and from 0 in the arrays: channel "2" is the
        // txPwrHigh[1] set above.
        mark_adjusted("TX Power", "2");
    }
    // Types a name into the Save dialog's Name field and accepts it.
    void save_as(const std::string& name) {
        // These keys are just queued; discSave() takes them later. Home and Ctrl-End empty the
        // field first, which opens with the save pattern in it and would otherwise mix with the
        // name.
        pc.key(pc::key::AltN);
        pc.key(pc::key::Home);
        pc.key(pc::key::CtrlEnd);
        pc.keys(name);
        pc.key(pc::key::Enter);
    }
    pc::Video before;
};
}  // namespace

TEST_F(SaveLoad, SavedFileCarriesTheAdjustedValuesAndBecomesTheCurrentFile) {
    save_as("test");
    pc.keys(" ");  // ends "Saved OK" early
    discSave();
    EXPECT_EQ(file_text("test.adj"), data_file_text(allradiodata));
    // 146.0 MHz is 146000000 Hz, 08b3c880 in hex. With its newline the record is 14 characters
    // long, and it starts at offset 14.
    EXPECT_EQ(file_text("test.adj").substr(14, 14), "b412,08b3c880\n");
    // The 0x42 of index 1 stands in the second field after the code; the fields beside it stay two
    // blanks wide.
    EXPECT_NE(file_text("test.adj").find("c401,  ,42,  \n"), std::string::npos);
    EXPECT_STREQ(curr_file, "test.adj");
    EXPECT_EQ(pc.last_frame().text(11, 27, 8), "Saved OK");
    EXPECT_EQ(pc.video.dump(), before.dump());
    EXPECT_EQ(adjusted_channels("TX Power"), "2");  // saving leaves the flags alone
}

// A dot anywhere counts as an extension, even a last one with nothing after it: "test." stays as
// typed and is a different file from the "test.adj" of the round before, so no overwrite question
// comes up to take a key.
TEST_F(SaveLoad, ExtensionIsAddedOnlyToANameWithoutADot) {
    for (auto [typed, file] : {std::pair{"test", "test.adj"}, {"test.", "test."}, {"a.b", "a.b"}}) {
        save_as(typed);
        discSave();  // "Saved OK" goes when its second is up
        EXPECT_TRUE(fs::exists(file)) << typed;
        EXPECT_STREQ(curr_file, file);
    }
    EXPECT_FALSE(fs::exists("test.adj.adj"));
}

// The file is empty so that its existence alone must bring up the question. Declining leaves both
// it and curr_file as they were, so the second save meets the same question.
TEST_F(SaveLoad, SavingOverAnExistingFileAsksFirst) {
    TempDir::write("old.adj", std::string());  // empty, but there
    save_as("old");
    pc.key(pc::key::Esc);  // declined
    discSave();
    EXPECT_TRUE(shown("<old.adj> exists! Overwrite?"));
    EXPECT_TRUE(shown("***   WARNING   ***"));
    EXPECT_EQ(file_text("old.adj"), "");
    EXPECT_STREQ(curr_file, "uhf_d.def");

    save_as("old");
    pc.key(pc::key::Enter);  // confirmed
    discSave();
    EXPECT_EQ(file_text("old.adj"), data_file_text(allradiodata));
}

TEST_F(SaveLoad, CancelledDialogWritesNothing) {
    pc.key(pc::key::Esc);
    discSave();
    EXPECT_TRUE(fs::is_empty("."));
    EXPECT_STREQ(curr_file, "uhf_d.def");
    EXPECT_EQ(pc.video.dump(), before.dump());
}

// Clicking "OK" takes the pattern as the file name, unlike Enter on a newly typed pattern, which
// keeps the dialog open. A POSIX file system would accept "*" in a name, so the empty directory is
// what proves the refusal.
TEST_F(SaveLoad, WildcardNameMakesNoFile) {
    pc.mouse(pc::kLeftDown, 33, 16, 1);  // "OK" with "*.adj" in the Name field
    pc.keys(" ");
    discSave();
    EXPECT_TRUE(shown("Problem opening file"));
    EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(SaveLoad, WriteProtectedMediumShowsTheBoxRetriesAndCancels) {
    ScratchMount ro(dir.path() + "/ro", "size=64k", true, [](const std::string&) {});
    fs::create_directory("rw");
    // The save runs in a subdirectory because the test's own directory now holds "rw", and the
    // check for an empty "." would fail there.
    fs::current_path(ro.mounted() ? "ro" : "rw");
    // Where the mount is not possible, the fault stands in for it. Its count must outlast the
    // retries: the first create and the one after "r" both have to fail.
    if (!ro.mounted()) dosfs::inject_fault(dosfs::Op::Create, EROFS, 100);
    zCEHandler registration(crit_err_handler);
    save_as("x");
    pc.keys("q");  // only beeps
    pc.keys("r");  // retried: the box again
    pc.keys("c");  // cancelled
    pc.keys(" ");  // the writer's notice
    discSave();
    // The last four frames belong to the four keys "q", "r", "c" and the blank. Another key queued
    // after "q" moves this index.
    const auto& box = pc.frames[pc.frames.size() - 4];  // when "q" was taken
    EXPECT_EQ(box.text(10, 26, 27), "\xBA     Write protected     \xBA");
    EXPECT_EQ(box.text(11, 32, 15), "Retry or Cancel");
    EXPECT_EQ(box.at(10, 32).attr, warning_atr[1]);
    EXPECT_EQ(pc.beeps.size(), 3u * 2);  // the box twice, and "q"
    EXPECT_EQ(pc.frames.back().text(9, 22, 20), "Problem opening file");
    EXPECT_TRUE(fs::is_empty("."));
    EXPECT_STREQ(curr_file, "uhf_d.def");
    EXPECT_EQ(crit_err_flag, 0);  // the writer's failure; no drive change to undo
    EXPECT_EQ(pc.video.dump(), before.dump());
}

TEST_F(SaveLoad, RetryAfterTheMediumIsBackSaves) {
    zCEHandler registration(crit_err_handler);
    // A count of 1 is used up by the first create, so the one after "r" succeeds.
    dosfs::inject_fault(dosfs::Op::Create, EROFS, 1);
    save_as("x");
    pc.keys("r");
    discSave();
    EXPECT_EQ(file_text("x.adj"), data_file_text(allradiodata));
    EXPECT_STREQ(curr_file, "x.adj");
}

TEST_F(SaveLoad, FullDiskShowsProblemWritingAndKeepsTheEarlierFile) {
    // 3000 bytes on a 4k disk leave at most 1096 for anything new.
    std::string earlier(3000, 'e');
    ScratchMount small(dir.path() + "/small", "size=4k", false,
                       [&](const std::string& d) { TempDir::write(d + "/x.adj", earlier); });
    fs::create_directory("plain");
    fs::current_path(small.mounted() ? "small" : "plain");
    if (!small.mounted()) {
        TempDir::write("x.adj", earlier);
        dosfs::inject_fault(dosfs::Op::Write, ENOSPC);
    }
    save_as("x");
    pc.key(pc::key::Enter);  // overwrite
    pc.keys(" ");            // the notice
    discSave();
    EXPECT_EQ(pc.frames.back().text(9, 22, 20), "Problem writing file");
    EXPECT_EQ(pc.frames.back().at(9, 22).attr, warning_atr[1]);
    EXPECT_EQ(file_text("x.adj"), earlier);
    // The one entry is x.adj itself; a partial or temporary file left behind would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    EXPECT_STREQ(curr_file, "uhf_d.def");
}

// Enter on a wildcard sets the pattern and leaves the dialog up, hence the Esc. The pattern
// survives that cancel, and the open pattern is kept apart from it.
TEST_F(SaveLoad, SavePatternCarriesOverToTheNextSave) {
    save_as("*.a");
    pc.key(pc::key::Esc);
    discSave();
    EXPECT_STREQ(save_pattern, "*.a");
    // Cleared so that frames[0] is the first screen of the second dialog.
    pc.frames.clear();
    pc.key(pc::key::Esc);
    discSave();
    EXPECT_EQ(pc.frames[0].text(10, 37, 12), "*.a         ");
    EXPECT_STREQ(open_pattern, "*.def");
}

using OpenFile = SaveLoad;

TEST_F(OpenFile, ChosenFileIsReadAndBecomesCurrentThenBand5GetsItsFrequencies) {
    curr_band = 5;
    TempDir::write("uhf_d.def", shipped(5));
    TempDir::write("other.adj", std::string("x"));
    for (int i = 0; i < 1; ++i) pc.key(pc::key::Down);  // ".." then uhf_d.def
    pc.key(pc::key::Enter);
    discLoad();
    EXPECT_EQ(pc.frames[0].text(10, 37, 12), "*.def       ");
    // The two entries are ".." and uhf_d.def; other.adj does not match "*.def".
    EXPECT_EQ(pc.frames[0].text(9, 15, 12), "<Files -  2>");
    EXPECT_STREQ(curr_file, "uhf_d.def");
    EXPECT_EQ(curr_band, 5);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[1], 470.0);
    // The four bytes after 11 and 13 are Hz, high byte first: 1D34CE80 is 490000000 and 1AD27480
    // is 450000000. The last byte is the low byte of the sum of the others: the first frame adds
    // up to 26A and ends in 6A.
    EXPECT_EQ(frames(), (std::vector<std::string>{"B4 00 06 11 1D 34 CE 80 6A", "B4 00 06 13 1A D2 74 80 AD"}));
    EXPECT_EQ(pc.video.dump(), before.dump());
}

// Opening a VHF C file while aligning UHF D asks first, where and as the
// discard question asks.
TEST_F(OpenFile, AFileOfAnotherBandIsOpenedOnlyWhenTheTechnicianSaysSo) {
    curr_band = 5;
    TempDir::write("vhf_c.def", shipped(3));
    allradiodata.chFreq[1] = 470.0;
    const allRadioData held = allradiodata;

    pc.key(pc::key::Down);  // ".." then vhf_c.def
    pc.key(pc::key::Enter);
    pc.keys("n");
    discLoad();
    auto question = std::find_if(pc.frames.begin(), pc.frames.end(),
                                 [](const pc::Video& f) { return f.dump().find("The file is for") != std::string::npos; });
    // An ASSERT, because the iterator is dereferenced next and end() must not be.
    ASSERT_NE(question, pc.frames.end());
    const pc::Video& asked = *question;
    EXPECT_EQ(asked.text(9, 27, 45), "The file is for VHF C; the band now is UHF D.");
    EXPECT_EQ(asked.text(10, 27, 29), "Open it and change to VHF C? ");
    EXPECT_EQ(asked.text(8, 25, 1), "\xDA");  // the box's corner, at the discard question's place
    EXPECT_EQ(asked.at(9, 27).attr, warning_atr[1]);
    EXPECT_EQ(asked.text(12, 43, 2), "OK");
    // No: nothing of the file, nothing sent (UHF D's frequencies neither).
    EXPECT_EQ(curr_band, 5);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[1], 470.0);
    EXPECT_EQ(adjusted_channels("TX Power"), adjusted_channels(value_named("TX Power"), held));
    EXPECT_EQ(allradiodata.txPwrHigh[1], held.txPwrHigh[1]);
    EXPECT_STREQ(curr_file, "uhf_d.def");
    // Answering No sends nothing, whereas cancelling the dialog itself in band 3 still sends that
    // band's pair.
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(pc.video.dump(), before.dump());

    // Yes: the file's values and band, and VHF C's frequencies.
    pc.key(pc::key::Down);
    // The first Enter picks the file, the second answers the question with Yes.
    pc.key(pc::key::Enter);
    pc.key(pc::key::Enter);
    discLoad();
    EXPECT_EQ(curr_band, 3);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[1], 160.0);
    EXPECT_EQ(adjusted_channels("TX Power"), "");
    EXPECT_STREQ(curr_file, "vhf_c.def");
    // The pair is 174000000 and 146000000 Hz; chFreq[1], 160.0 here, is in neither frame.
    EXPECT_EQ(frames(), (std::vector<std::string>{"B4 00 06 11 0A 5F 07 80 BB", "B4 00 06 13 08 B3 C8 80 D0"}));
}

TEST_F(OpenFile, CancelledDialogStillSendsTheBand3Frequencies) {
    curr_band = 3;
    pc.key(pc::key::Esc);
    discLoad();
    EXPECT_STREQ(curr_file, "uhf_d.def");
    EXPECT_EQ(frames(), (std::vector<std::string>{"B4 00 06 11 0A 5F 07 80 BB", "B4 00 06 13 08 B3 C8 80 D0"}));
}

TEST_F(OpenFile, BadFileLeavesTheCurrentFileAndOtherBandsSendNothing) {
    // Band 2 has no frequencies to send after the dialog, unlike bands 3 and 5, so the list of
    // frames must stay empty.
    curr_band = 2;
    TempDir::write("bad.def", std::string("nothing\n"));
    pc.key(pc::key::Down);
    pc.key(pc::key::Enter);
    pc.keys(" ");
    discLoad();
    EXPECT_TRUE(shown("Problem reading from file"));
    EXPECT_STREQ(curr_file, "uhf_d.def");
    EXPECT_TRUE(frames().empty());
}

TEST_F(SaveLoad, SavedOkStaysUpForAboutASecond) {
    save_as("t");
    discSave();
    // No key is queued to end the box, so it runs to its time limit. The clock's reading is taken
    // as the elapsed time, which includes what the dialog used before the box came up.
    int32_t shown_at = pc.now_ms();
    EXPECT_GE(shown_at, 980);
    EXPECT_LE(shown_at, 1100);
    EXPECT_STREQ(curr_file, "t.adj");
    EXPECT_EQ(pc.video.dump(), before.dump());
}

// The typed "dir" becomes "dir.adj" and meets the directory. That is reported as a failure to
// open, with no overwrite question, so the one blank queued goes to the notice.
TEST_F(SaveLoad, ADirectoryOfTheNameShowsProblemOpeningFile) {
    fs::create_directory("dir.adj");
    save_as("dir");
    pc.keys(" ");  // the notice
    discSave();
    EXPECT_EQ(pc.frames.back().text(9, 22, 20), "Problem opening file");
    EXPECT_FALSE(shown("exists! Overwrite?"));
    EXPECT_TRUE(fs::is_directory("dir.adj"));
    EXPECT_TRUE(fs::is_empty("dir.adj"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    EXPECT_STREQ(curr_file, "uhf_d.def");
    EXPECT_EQ(pc.video.dump(), before.dump());
}
