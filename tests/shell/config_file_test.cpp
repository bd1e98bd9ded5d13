/*
 * Checks how TALVO.CFG is created, read, refused and written back through read_config() and
 * write_config(). The tests put bytes on disk, set com_port to a value the file does not hold,
 * call the reader and then compare both the globals and the file. Wrong content must lead to
 * usable defaults without the file being changed. The last test goes through the file dialog and
 * configure(), to show that the path does not follow the current directory.
 */
#include "fixture.h"
#include "tempdir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "files/files.h"
#include "pc/dosfs.h"
#include "shell/config.h"
#include "state/globals.h"
#include "toolkit/colours.h"

namespace {
// Faults, video type and colour sets are shared by the whole process. With the sets zeroed, a
// nonzero colour in a test shows that read_config() or set_colors() filled them. A set is six
// bytes in memory but five in the file.
static testing_talvo::Reset reset_config([] {
    dosfs::clear_faults();
    vdu_type = 1;
    for (auto* set : colour_sets) std::memset(set, 0, 6);
});

// The whole file is 64 bytes: a two-byte type, low byte first, twelve sets of five bytes, and the
// port in two bytes at offset 62. The port is stored from 0, so COM1 is 0.
const std::vector<uint8_t> kMonoFile = {
    0x01, 0x00,                                                  // vdu_type 1
    0x00, 0x07, 0x70, 0x70, 0x0F, 0x01, 0x07, 0x70, 0x07, 0x0F,  // main, menu
    0x00, 0x70, 0x70, 0x07, 0x0F, 0x01, 0x70, 0x7F, 0x07, 0x0F,  // msg, warning
    0x00, 0x07, 0x70, 0x07, 0x0F, 0x00, 0x07, 0x70, 0x07, 0x0F,  // upload, download
    0x01, 0x07, 0x70, 0x07, 0x0F, 0x01, 0x07, 0x70, 0x07, 0x0F,  // save, retrieve
    0x00, 0x07, 0x70, 0x08, 0x0F, 0x00, 0x07, 0x70, 0x07, 0x0F,  // channel, menu1
    0x01, 0x07, 0x70, 0x07, 0x0F, 0x01, 0x07, 0x70, 0x07, 0x0F,  // menu2, menu3
    0x00, 0x00,                                                  // COM1
};
}  // namespace

using ConfigFile = TalvoTest;

TEST_F(ConfigFile, FirstStartCreatesTheMonochromeFileOnCom1) {
    TempDir dir;
    // Starts from another port, so that the 0 expected below must have been set by read_config().
    com_port = 2;
    read_config();
    EXPECT_EQ(TempDir::read("TALVO.CFG"), kMonoFile);
    EXPECT_EQ(com_port, 0);
    EXPECT_EQ(main_atr[1], 0x07);
    EXPECT_EQ(warning_atr[2], 0x7F);
    EXPECT_EQ(main_atr[5], 0);
}

TEST_F(ConfigFile, ColourFileIsTakenAsStoredAndWrittenBackByteForByte) {
    TempDir dir;
    std::vector<uint8_t> file = kMonoFile;
    file[0] = 0;       // Color
    // Two bytes of type, three sets of five and one more make offset 18, the second byte of the
    // fourth set. The other colours stay those of the Mono table, which shows that type 0 does not
    // bring in the Color table over stored bytes.
    file[2 + 5 * 3 + 1] = 0x5F;  // warning_atr normal
    file[62] = 3;      // COM4
    TempDir::write("TALVO.CFG", file);
    read_config();
    EXPECT_EQ(vdu_type, 0);
    EXPECT_EQ(warning_atr[1], 0x5F);
    EXPECT_EQ(com_port, 3);
    // With the old file gone, the bytes compared below can come from write_config() alone.
    std::remove("TALVO.CFG");
    ASSERT_TRUE(write_config());
    EXPECT_EQ(TempDir::read("TALVO.CFG"), file);
}

struct BadConfig {
    const char* what;
    std::vector<uint8_t> bytes;
    int16_t want_type, want_port;
};

// A file of another length than 64 bytes is refused whole. In one of the right length, type and
// port are judged apart: port 9 falls back to COM1 while type 0 is kept, and type 7 falls back to
// Mono while port 1 is kept.
TEST_F(ConfigFile, UntrustedFilesFallBackToMonoAndCom1AndStayUntouched) {
    std::vector<uint8_t> port9 = kMonoFile;
    port9[0] = 0;
    port9[62] = 9;
    std::vector<uint8_t> type7 = kMonoFile;
    type7[0] = 7;
    type7[62] = 1;
    std::vector<uint8_t> longer = kMonoFile;
    longer.push_back(0);
    const BadConfig cases[] = {
        {"ten bytes", std::vector<uint8_t>(kMonoFile.begin(), kMonoFile.begin() + 10), 1, 0},
        {"empty", {}, 1, 0},
        {"65 bytes", longer, 1, 0},
        {"COM port 9", port9, 0, 0},
        {"video type 7", type7, 1, 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        TempDir::write("TALVO.CFG", c.bytes);
        com_port = 2;
        read_config();
        EXPECT_EQ(vdu_type, c.want_type) << c.what;
        EXPECT_EQ(com_port, c.want_port) << c.what;
        EXPECT_NE(main_atr[1], 0) << c.what << ": colours must be usable";
        EXPECT_EQ(TempDir::read("TALVO.CFG"), c.bytes) << c.what << ": the file is left as it was";
    }
}

TEST_F(ConfigFile, ColorAndMonoDefaultTablesFillAllTwelveSets) {
    set_colors(0);
    EXPECT_EQ(main_atr[1], 0x71);
    EXPECT_EQ(menu3_atr[2], 0x4E);
    EXPECT_EQ(upload_atr[2], 0xAE);
    set_colors(1);
    EXPECT_EQ(channel_atr[3], 0x08);
    EXPECT_EQ(menu1_atr[1], 0x07);
}

TEST_F(ConfigFile, ALinkStaysALinkAndTheFileItPointsToGetsTheNewBytes) {
    TempDir dir;
    std::filesystem::create_directory("conf");
    TempDir::write("conf/talvo.cfg", kMonoFile);
    std::filesystem::create_symlink("conf/talvo.cfg", "TALVO.CFG");
    read_config();
    com_port = 2;
    ASSERT_TRUE(write_config());
    EXPECT_TRUE(std::filesystem::is_symlink("TALVO.CFG"));
    std::vector<uint8_t> want = kMonoFile;
    want[62] = 2;
    EXPECT_EQ(TempDir::read("conf/talvo.cfg"), want);
    // One entry in conf means that no temporary file stayed beside the link's target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("conf"), std::filesystem::directory_iterator()), 1);
}

TEST_F(ConfigFile, AFileThatCannotBeReadIsLeftAsItIs) {
    TempDir dir;
    std::vector<uint8_t> colour = kMonoFile;
    colour[0] = 0;
    TempDir::write("TALVO.CFG", colour);
    // The file exists but cannot be opened. Unlike on a first start, the defaults must not be
    // written over it, or the stored colours would be lost.
    dosfs::inject_fault(dosfs::Op::Open, EACCES);
    com_port = 2;
    read_config();
    EXPECT_EQ(vdu_type, 1);
    EXPECT_EQ(com_port, 0);
    EXPECT_EQ(main_atr[1], 0x07);
    EXPECT_EQ(TempDir::read("TALVO.CFG"), colour);
}

// The file dialog moves the current directory as the technician browses;
// TALVO.CFG stays beside where TALVO started.
TEST_F(ConfigFile, ConfigureAfterBrowsingWritesAndReadsTheFileInTheStartDirectoryOnly) {
    TempDir dir;
    start_dir = dir.path();
    read_config();
    std::filesystem::create_directory("sub");
    set_colors(0);
    pc.key(pc::key::AltP);  // Files/Save: the Path field takes it into sub/, then Esc
    pc.keys("/sub");
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    discSave();
    // The dialog leaves the process in sub/, the state in which a relative TALVO.CFG would land in
    // the wrong folder.
    ASSERT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.path()) / "sub");

    pc.key(pc::key::End);  // COM Port: COM2
    pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    ASSERT_EQ(configure(), 1);
    EXPECT_EQ(TempDir::read(dir.path() + "/TALVO.CFG").at(62), 1);
    EXPECT_TRUE(std::filesystem::is_empty("."));

    // Cleared so that the 1 below can come from the file alone.
    com_port = 0;
    read_config();
    EXPECT_EQ(com_port, 1);
    EXPECT_TRUE(std::filesystem::is_empty("."));
}
