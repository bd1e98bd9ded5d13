// The alignment record: one file per radio, one whole line per event, folded
// steps, a record that cannot be written, and printing it.
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "scratch_mount.h"
#include "fixture.h"
#include "pc/terminal_signals.h"
#include "state/alignRecord.h"
#include "state/globals.h"
#include "tempdir.h"

namespace fs = std::filesystem;

namespace {
// 2026-12-23 14:20:05 local time, one hour east of UTC.
constexpr int64_t kEpoch = 1798032005;
// In seconds, added to the UTC time: kEpoch is 13:20:05 UTC, so the record shows 14:20:05.
constexpr long kGmtoff = 3600;

// Works on the one global `alignrecord`, with a clock that stands still until a test moves it. The
// tests compare the file's whole text, times included.
class Record : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        // The records folder is made below start_dir, so each test writes in a folder of its own.
        start_dir = dir.path();
        alignrecord.set_clock(kEpoch, kGmtoff);
    }
    // Counted from kEpoch and not from the last call: at(40) after at(26) is 14:20:45.
    void at(int64_t seconds_later) { alignrecord.set_clock(kEpoch + seconds_later, kGmtoff); }
    std::string file(const std::string& name = "records/QM440001.log") const {
        auto bytes = TempDir::read(dir.path() + "/" + name);
        return {bytes.begin(), bytes.end()};
    }
    // The band's name is padded with blanks, as the caller has it; the record shows it without
    // them.
    void start() { alignrecord.start("QM440001", "UHF D    ", "UHF_D.DEF", "/dev/ttyS0"); }
    // A General Alignment step: TX Power on channels 1, 3 and 2, each up one to these.
    static void tx_power(int16_t high, int16_t low, int16_t mid) {
        // Opens a step: the three values that follow belong together, and are compared as a group
        // with the step before.
        alignrecord.next_step();
        // 1 is High, 2 Mid and 3 Low in the file. The values come in the order High, Low, Mid, and
        // their lines keep it. Each starts one below its new value, so two calls whose values rise
        // by one join up.
        for (auto [ch, v] : {std::pair<int16_t, int16_t>{1, high}, {3, low}, {2, mid}})
            alignrecord.value({"General Alignment", "TX Power", ch, -1, static_cast<int16_t>(v - 1), v, true});
    }
    // Channel 2 is written as Mid. The -1 after it means that the value has no bandwidth, and the
    // line then names none.
    static recordChange step(const char* name, int16_t from, int16_t to, bool taken = true) {
        return {"General Alignment", name, 2, -1, from, to, taken};
    }

    TempDir dir;
};

// The text has no NUL in the file, so its length there is `sizeof kStart - 1`.
const char kStart[] = "2026-12-23 14:20:05  start      QM440001, band UHF D, file UHF_D.DEF, device /dev/ttyS0\n";
}  // namespace

TEST_F(Record, EachEventIsInTheFileTheMomentItHappens) {
    start();
    EXPECT_EQ(file(), kStart);
    at(26);
    alignrecord.value({"TX Power", "High Power", 1, -1, 30, 31, true});
    // The file is read after the event and before any end or close, so a line held back in a
    // buffer would fail here. Numbers are padded to three places.
    EXPECT_EQ(file(), std::string(kStart) + "2026-12-23 14:20:31  taken      TX Power, High Power, High,  30 ->  31\n");
    at(40);
    // A bandwidth of 0 is written as Narrow, where the -1 above left the field out.
    alignrecord.value({"TX Deviation", "Max. Deviation", 3, 0, 99, 98, false});
    at(50);
    alignrecord.saved("/bench/job17.adj");
    at(55);
    alignrecord.opened("/bench/UHF_D.DEF");
    at(56);
    alignrecord.discarded("changes, for the band step");
    at(60);
    alignrecord.end(alignRecord::kStored);
    EXPECT_EQ(file(), std::string(kStart) +
                          "2026-12-23 14:20:31  taken      TX Power, High Power, High,  30 ->  31\n"
                          "2026-12-23 14:20:45  not taken  TX Deviation, Max. Deviation, Low, Narrow,  99 ->  98\n"
                          "2026-12-23 14:20:55  saved      /bench/job17.adj\n"
                          "2026-12-23 14:21:00  opened     /bench/UHF_D.DEF\n"
                          "2026-12-23 14:21:01  discarded  changes, for the band step\n"
                          "2026-12-23 14:21:05  end        stored in radio\n");
    // Once ended, nothing more goes to the file.
    alignrecord.saved("late.adj");
    EXPECT_EQ(file().find("late"), std::string::npos);
}

TEST_F(Record, StepsThatSetTheSameValuesInARowStayOnTheirLinesWithTheFinalValues) {
    start();
    at(10);
    tx_power(71, 61, 79);
    at(12);
    // Sets the same three values as the step before, so no lines are added: High goes 70 to 71 and
    // then 71 to 72, and its line becomes 70 -> 72. All three lines also take the later time,
    // 14:20:17.
    tx_power(72, 62, 80);
    at(20);
    alignrecord.next_step();
    alignrecord.value(step("Max. Deviation", 100, 101));
    at(30);
    alignrecord.next_step();
    alignrecord.value(step("Max. Deviation", 101, 102, false));  // not taken: a line of its own
    at(40);
    alignrecord.saved("a.adj");
    at(50);
    alignrecord.next_step();
    // Same value and also not taken, like the line before the save, yet not folded: a step joins
    // only what directly precedes it in the file.
    alignrecord.value(step("Max. Deviation", 102, 103, false));  // the save came in between
    EXPECT_EQ(file(), std::string(kStart) +
                          "2026-12-23 14:20:17  taken      General Alignment, TX Power, High,  70 ->  72\n"
                          "2026-12-23 14:20:17  taken      General Alignment, TX Power, Low,  60 ->  62\n"
                          "2026-12-23 14:20:17  taken      General Alignment, TX Power, Mid,  78 ->  80\n"
                          "2026-12-23 14:20:25  taken      General Alignment, Max. Deviation, Mid, 100 -> 101\n"
                          "2026-12-23 14:20:35  not taken  General Alignment, Max. Deviation, Mid, 101 -> 102\n"
                          "2026-12-23 14:20:45  saved      a.adj\n"
                          "2026-12-23 14:20:55  not taken  General Alignment, Max. Deviation, Mid, 102 -> 103\n");
    // The session's list of changes holds the same folded changes.
    const auto& c = alignrecord.changes();
    // Three for TX Power, one taken and two not taken. The save has a line in the file but is no
    // change.
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[2].channel, 2);
    EXPECT_EQ(c[2].from, 78);
    EXPECT_EQ(c[2].to, 80);
    EXPECT_FALSE(c[4].taken);
}

TEST_F(Record, ASecondSessionAppendsAndANewStartEndsTheOpenOne) {
    start();
    alignrecord.value(step("TX Power", 1, 2));
    at(100);
    // The open session is closed with "restarted" before the new start line is written. Both carry
    // the new time, 100 seconds on, 14:21:45.
    start();  // the cycle began again without an end
    std::string f = file();
    EXPECT_EQ(f.substr(0, sizeof kStart - 1), kStart);
    EXPECT_NE(f.find("2026-12-23 14:21:45  end        restarted\n"
                     "2026-12-23 14:21:45  start      QM440001"),
              std::string::npos);
    EXPECT_TRUE(alignrecord.changes().empty());  // the new session has changed nothing yet
    alignrecord.end(alignRecord::kNotConfirmed);
    alignrecord.start("QM440002", "VHF A", "VHF_A.DEF", "/dev/ttyUSB0");
    alignrecord.end(alignRecord::kNothingToStore);
    EXPECT_NE(file().find("end        quit without the radio's confirmation\n"), std::string::npos);
    // Cuts the 19 characters of the time and one of the two blanks after it, so one blank is left
    // in front of "start".
    EXPECT_EQ(file("records/QM440002.log").substr(20),
              " start      QM440002, band VHF A, file VHF_A.DEF, device /dev/ttyUSB0\n"
              "2026-12-23 14:21:45  end        quit, nothing to store\n");
}

TEST_F(Record, ARecordThatCannotBeWrittenIsSaidOnceAndTheSessionGoesOn) {
    // A plain file in the folder's place makes every write fail, whatever rights the tests run
    // with.
    TempDir::write(dir.path() + "/records", std::string("not a folder"));
    start();
    // Taking the message also clears it, so the empty one further down shows that the later
    // failures added none.
    std::string m = alignrecord.take_message();
    EXPECT_EQ(m, " Cannot write the record: Not a directory (records/QM440001.log)");
    alignrecord.next_step();
    alignrecord.value(step("TX Power", 1, 2));
    alignrecord.next_step();
    alignrecord.value(step("TX Power", 2, 3));
    alignrecord.saved("a.adj");
    // Folding goes on in memory without a file: 1 -> 2 and 2 -> 3 make one change that ends at 3.
    ASSERT_EQ(alignrecord.changes().size(), 1u);
    EXPECT_EQ(alignrecord.changes()[0].to, 3);
    alignrecord.end(alignRecord::kStored);
    EXPECT_EQ(alignrecord.take_message(), "");
    EXPECT_EQ(file("records"), "not a folder");
}

TEST_F(Record, AReadOnlyRecordsFolderIsSaidOnce) {
    // Mounted read-only, so the folder is there but no file can be made in it. Mounting needs
    // rights that not every machine gives, hence the skip.
    ScratchMount ro(dir.path() + "/records", "size=64k", true, [](const std::string&) {});
    if (!ro.mounted()) GTEST_SKIP() << "cannot mount here; the folder that is a file covers this";
    start();
    EXPECT_NE(alignrecord.take_message().find("Read-only file system"), std::string::npos);
    alignrecord.value(step("TX Power", 1, 2));
    EXPECT_EQ(alignrecord.take_message(), "");
    EXPECT_TRUE(fs::is_empty(dir.path() + "/records"));
}

TEST_F(Record, AFullDiskLeavesOnlyWholeLines) {
    // 4 KiB is the whole disk, which the lines below overrun.
    ScratchMount small(dir.path() + "/records", "size=4k", false, [](const std::string&) {});
    if (!small.mounted()) GTEST_SKIP() << "cannot mount here";
    start();
    // Lines until the one page of the disk is full and one is cut short.
    for (int16_t i = 0; i < 60; ++i) {
        // A line is 74 or 75 bytes, so the 60 of them and the start line come to 4,578, more than
        // the 4,096 there are.
        alignrecord.saved("/bench/a-long-name-to-fill-the-disk-" + std::to_string(i) + ".adj");
        alignrecord.next_step();
    }
    std::string f = file();
    // Most lines did get in, so the check of the last byte is not met by a nearly empty file.
    EXPECT_GT(f.size(), 3000u);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back(), '\n') << "no part of a line";
    EXPECT_EQ(f.find("\n2026-12-23 14:20:05  saved      /bench/a-long-name-to-fill-the-disk-59.adj"), std::string::npos);
    // Many lines fail once the disk is full, but they leave one message, and taking it leaves
    // none.
    EXPECT_EQ(alignrecord.take_message(), " Cannot write the record: No space left on device (records/QM440001.log)");
    EXPECT_EQ(alignrecord.take_message(), "");
}

TEST_F(Record, EndedFromOutsideWritesItsOwnLineOnce) {
    struct Case {
        int sig;
        const char* text;
    } cases[] = {{SIGTERM, "ended by signal SIGTERM"},
                 {SIGHUP, "ended by signal SIGHUP (terminal lost)"},
                 {0, "ended: the terminal was lost"}};
    for (const auto& c : cases) {
        // The record is one global object, so every case has to begin with a fresh state and no
        // file from the case before.
        alignrecord.reset();
        fs::remove_all(dir.path() + "/records");
        at(0);
        start();
        alignrecord.ended_from_outside(c.sig);
        // A second call and a normal end after it must add nothing, as the session has had its
        // last line. The exact length checked below would show an extra one.
        alignrecord.ended_from_outside(c.sig);
        alignrecord.end(alignRecord::kStored);
        std::string f = file();
        ASSERT_EQ(f.substr(0, sizeof kStart - 1), kStart);
        std::string last = f.substr(sizeof kStart - 1);
        // The handler takes the real clock: only the shape of the time is known.
        EXPECT_EQ(last.size(), 19 + 2 + 9 + 2 + std::string(c.text).size() + 1) << last;
        EXPECT_EQ(last.substr(19), std::string("  end        ") + c.text + "\n");
    }
}

TEST_F(Record, TheTimeIsTheLocalDateAndTime) {
    // The offset is added before the date is worked out, so it can change the day and even the
    // year: one hour west of UTC, midnight of 1 January 2026 is 23:00 on 31 December 2025.
    struct Case {
        int64_t epoch;
        long gmtoff;
        const char* stamp;
    } cases[] = {
        {951782400, 0, "2000-02-29 00:00:00"},          // a leap day of a century
        {1709251199, 0, "2024-02-29 23:59:59"},
        {1767225600, -3600, "2025-12-31 23:00:00"},      // west of UTC, the day before
        {1767225599, 7200, "2026-01-01 01:59:59"},
    };
    for (const auto& c : cases) {
        alignrecord.reset();
        fs::remove_all(dir.path() + "/records");
        alignrecord.set_clock(c.epoch, c.gmtoff);
        start();
        EXPECT_EQ(file().substr(0, 19), c.stamp);
    }
}

TEST_F(Record, TheSerialNumberMakesASafeFileName) {
    // Each dot, slash, inner blank or control character becomes one underscore, so "../../x" gives
    // six and the x, and no serial number can lead out of the records folder. Blanks at the end
    // are dropped, and an empty number still gets a name.
    struct Case {
        const char* serial;
        const char* name;
    } cases[] = {{"QM440001", "QM440001"}, {"../../x", "______x"}, {"AB 12   ", "AB_12"}, {"", "unknown"},
                 {"\x01\x02", "__"}};
    for (const auto& c : cases) EXPECT_EQ(record_name(c.serial), c.name) << c.serial;
}

TEST_F(Record, PrintingGivesTheRecordAsItStandsOrSaysThereIsNone) {
    start();
    alignrecord.value(step("TX Power", 1, 2));
    alignrecord.end(alignRecord::kStored);
    // Collects what print_record writes to its two streams in temporary files, which must be
    // rewound before they are read, and passes on its return code.
    auto run = [](const char* serial, std::string& out, std::string& err) {
        std::FILE* o = std::tmpfile();
        std::FILE* e = std::tmpfile();
        int rc = print_record(serial, o, e);
        for (auto [f, s] : {std::pair{o, &out}, {e, &err}}) {
            std::rewind(f);
            s->clear();
            // An int, so that EOF differs from every byte a record may hold.
            for (int ch; (ch = std::fgetc(f)) != EOF;) s->push_back(static_cast<char>(ch));
            std::fclose(f);
        }
        return rc;
    };
    std::string out, err;
    EXPECT_EQ(run("QM440001", out, err), 0);
    EXPECT_EQ(out, file());
    EXPECT_EQ(err, "");
    EXPECT_EQ(run("qm440001", out, err), 0);  // typed in lower case
    EXPECT_EQ(out, file());
    // With no record the code is 1, and the message goes to the error stream only, so redirected
    // output stays empty.
    EXPECT_EQ(run("QM449999", out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "talvo: no record of radio QM449999 in " + dir.path() + "/records\n");
}

TEST_F(Record, AValueFoldedBackToWhereItStartedLeavesNoLine) {
    start();
    const std::string tx = "  taken      General Alignment, TX Power, ";
    const std::string t = "2026-12-23 14:20:";
    // One value up and down again: the record is as before the steps.
    at(5);
    alignrecord.next_step();
    alignrecord.value(step("Max. Deviation", 100, 101));
    at(6);
    alignrecord.next_step();
    // 100 to 101 and back folds to no change at all, so the line already in the file is taken out
    // again, and the change leaves the list too.
    alignrecord.value(step("Max. Deviation", 101, 100));
    EXPECT_EQ(file(), kStart);
    EXPECT_TRUE(alignrecord.changes().empty());

    // Three values, of which the middle one comes back: its line goes and the
    // one after it moves up, whole.
    at(10);
    tx_power(71, 61, 79);
    at(12);
    // Low goes 60 to 61 and back to 60 and loses its line, while High and Mid reach 72 and 80.
    tx_power(72, 60, 80);
    EXPECT_EQ(file(), std::string(kStart) + t + "17" + tx + "High,  70 ->  72\n" + t + "17" + tx + "Mid,  78 ->  80\n");
    // It moves away again: a line of its own at the end; the others fold in place.
    at(14);
    // Low starts again from 60. Its old line is gone, so it is added after Mid, although it was
    // set before it.
    tx_power(73, 61, 81);
    EXPECT_EQ(file(), std::string(kStart) + t + "19" + tx + "High,  70 ->  73\n" + t + "19" + tx + "Mid,  78 ->  81\n" +
                          t + "19" + tx + "Low,  60 ->  61\n");
    // Everything back: nothing of the steps is left, and what follows is appended after the start.
    at(16);
    tx_power(72, 60, 80);
    at(18);
    tx_power(71, 59, 79);
    at(20);
    // Low crosses its start on the way: 60 in the first of these steps removes its line, 59 in the
    // second makes a new one, and 60 here removes that too. High and Mid come back to 70 and 78 in
    // this step.
    tx_power(70, 60, 78);
    at(30);
    alignrecord.saved("a.adj");
    // Directly after the start line, with no gap or remains: the file was shortened, and writing
    // goes on from its new end.
    EXPECT_EQ(file(), std::string(kStart) + t + "35  saved      a.adj\n");
    EXPECT_TRUE(alignrecord.changes().empty());
}

TEST_F(Record, TheStartLineNamesTheDevicesRealPathAndItsByIdLink) {
    fs::create_directories(dir.path() + "/dev/serial/by-id");
    fs::create_directories(dir.path() + "/bench/small");
    TempDir::write(dir.path() + "/dev/ttyUSB0", std::string());
    TempDir::write(dir.path() + "/dev/ttyS1", std::string());
    // Relative, as such links are in a real /dev: from by-id two folders up is the scratch dev
    // folder.
    fs::create_symlink("../../ttyUSB0", dir.path() + "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    fs::create_symlink(dir.path() + "/dev/ttyUSB0", dir.path() + "/bench/line");
    fs::create_symlink(dir.path() + "/dev/ttyS1", dir.path() + "/bench/com2");
    // Makes the search for by-id links use the scratch folder, so the result does not depend on
    // what is plugged into this machine.
    setenv("TALVO_DEV_DIR", (dir.path() + "/dev").c_str(), 1);
    const std::string dev = dir.path() + "/dev", by_id = ", by-id usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    struct Case {
        std::string given, named;
    } cases[] = {
        {dir.path() + "/bench/small/../line", dev + "/ttyUSB0" + by_id},
        {dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", dev + "/ttyUSB0" + by_id},
        {dev + "/ttyUSB0", dev + "/ttyUSB0" + by_id},
        {dir.path() + "/bench/./small/../com2", dev + "/ttyS1"},
        {dir.path() + "/bench/gone", dir.path() + "/bench/gone"},  // not there: as given
    };
    for (const Case& c : cases) {
        alignrecord.reset();
        fs::remove_all(dir.path() + "/records");
        alignrecord.set_clock(kEpoch, kGmtoff);
        alignrecord.start("QM440001", "UHF D    ", "UHF_D.DEF", c.given.c_str());
        EXPECT_EQ(file(), "2026-12-23 14:20:05  start      QM440001, band UHF D, file UHF_D.DEF, device " + c.named + "\n")
            << c.given;
    }
    // The variable belongs to the whole process, and later tests must not see the scratch folder.
    unsetenv("TALVO_DEV_DIR");
}

TEST_F(Record, QuittingAtTheTooSmallTerminalEndsTheSession) {
    start();
    at(9);
    alignrecord.band("UHF F    ", "UHF_F.DEF");
    at(10);
    pc::terminal_signals::last_words(pc::terminal_signals::kQuitTooSmall);
    // The session has ended with the call before, so this one adds no second end line.
    pc::terminal_signals::last_words(pc::terminal_signals::kShutDown);  // the shut-down that follows
    // The times are those set by at(), 9 and 10 seconds on, so this way out uses the test's clock.
    EXPECT_EQ(file(), std::string(kStart) +
                          "2026-12-23 14:20:14  band       UHF F, file UHF_F.DEF\n"
                          "2026-12-23 14:20:15  end        quit at the too-small terminal, nothing to store\n");
}
