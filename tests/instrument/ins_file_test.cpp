// TALVO.INS beside TALVO.CFG: one line, the address.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "instrument/ins_file.h"
#include "pc/dosfs.h"
#include "tempdir.h"

using namespace instrument;

TEST(InsFile, RememberWritesOneLineThatReadsBackAndForgetRemovesIt) {
    TempDir tmp;
    // With no file there, reading gives an empty string.
    EXPECT_EQ(read_remembered(tmp.path()), "");
    ASSERT_TRUE(remember(tmp.path(), "tcp:127.0.0.1:5025"));
    auto bytes = TempDir::read(tmp.path() + "/TALVO.INS");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "tcp:127.0.0.1:5025\n");
    EXPECT_EQ(read_remembered(tmp.path()), "tcp:127.0.0.1:5025");
    // Nothing else is left in the directory (the new file was renamed into place).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
    // Reading stops at the first line, so the new address is seen only if it replaced the old one
    // instead of being added below it.
    ASSERT_TRUE(remember(tmp.path(), "vxi11:10.0.0.7"));
    EXPECT_EQ(read_remembered(tmp.path()), "vxi11:10.0.0.7");
    EXPECT_TRUE(forget_remembered(tmp.path()));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/TALVO.INS"));
    EXPECT_TRUE(forget_remembered(tmp.path())) << "forgetting what is not there succeeds";
}

TEST(InsFile, AFileWrittenByHandReadsWithoutItsBlanksAndLineEnd) {
    TempDir tmp;
    // Blanks at both ends, the carriage return and the second line are dropped, while the part
    // after the comma stays in the address.
    TempDir::write("TALVO.INS", "  serial:/dev/ttyUSB1,19200 \r\nsecond line\n");
    EXPECT_EQ(read_remembered(tmp.path()), "serial:/dev/ttyUSB1,19200");
    TempDir::write("TALVO.INS", std::string(5000, 'x'));
    EXPECT_EQ(read_remembered(tmp.path()), "") << "an overlong line is no address";
}

TEST(InsFile, AFullDiskIsSaidAndLeavesTheOldFile) {
    TempDir tmp;
    ASSERT_TRUE(remember(tmp.path(), "tcp:old"));
    // The fault hits the writing of the new address, so remember must return false with the old
    // file still in place.
    dosfs::inject_fault(dosfs::Op::Write, ENOSPC);
    EXPECT_FALSE(remember(tmp.path(), "tcp:new"));
    // Lifts the fault, so that the checks below see only what the failed call left behind.
    dosfs::clear_faults();
    EXPECT_EQ(read_remembered(tmp.path()), "tcp:old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1) << "no half-written file left";
}
