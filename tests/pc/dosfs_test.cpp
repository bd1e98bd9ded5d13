/*
 * Checks the file layer that gives DOS-like behaviour on Linux: names found without regard to
 * case, DOS attributes and dates, device errors put to a critical-error handler, and saves that go
 * through a temporary file. Faults come from dosfs::inject_fault or from small scratch mounts, and
 * logging_handler records the codes it is asked about and plays back scripted answers. A test
 * therefore sets the fault and the answers before the call, then looks at the result, the recorded
 * codes and what is left in the directory. Other tests cover a process ended during a save and the
 * clearing of leftover temporary files.
 */
#include "fixture.h"
#include "tempdir.h"
#include "scratch_mount.h"

#include <cerrno>
#include <filesystem>
#include <vector>
#include <grp.h>
#include <pwd.h>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/dosfs.h"
#include "pc/terminal_signals.h"

namespace {
// What the critical-error handler was asked, and the answers it gives in turn.
struct HandlerLog {
    // The low byte of the handler's third argument, one entry for each time it was asked.
    std::vector<int> codes;
    std::vector<dosfs::CritAnswer> answers;
};
// The handler is a plain function and cannot carry a fixture pointer, so it reaches the running
// test's log through this.
HandlerLog* g_log = nullptr;
constexpr dosfs::CritAnswer kRetry = dosfs::CritAnswer::kRetry, kFail = dosfs::CritAnswer::kFail;
dosfs::CritAnswer logging_handler(int16_t drive, int16_t, int16_t di) {
    EXPECT_EQ(drive, 0) << "Linux paths name no drive";
    g_log->codes.push_back(di & 0xFF);
    // With the script used up the answer is kFail, so a fault that keeps coming back cannot make a
    // call retry for ever.
    if (g_log->answers.empty()) return dosfs::CritAnswer::kFail;
    dosfs::CritAnswer a = g_log->answers.front();
    g_log->answers.erase(g_log->answers.begin());
    return a;
}

class DosFiles : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        // Set before the handler is installed, because the handler uses it without a check.
        g_log = &log;
        previous = dosfs::set_crit_handler(logging_handler);
    }
    void TearDown() override {
        // The old handler goes back while log still exists; g_log itself is not reset.
        dosfs::set_crit_handler(previous);
        TalvoTest::TearDown();
    }
    // Directories get a leading "/" to tell them from files, and the list is sorted because a
    // directory is read in no fixed order. Sorting is by byte: "/" comes before capitals, and
    // capitals before small letters.
    std::vector<std::string> names(const char* pattern, int attr) {
        std::vector<dosfs::DirEntry> found;
        EXPECT_TRUE(dosfs::find(pattern, attr, found));
        std::vector<std::string> n;
        for (auto& e : found) n.push_back((e.attr & dosfs::kDirectory ? "/" : "") + e.name);
        std::sort(n.begin(), n.end());
        return n;
    }
    HandlerLog log;
    dosfs::CritHandler previous = nullptr;
    // The tests work in this directory by relative name: "ro/x.adj" below is the same place as
    // dir.path() + "/ro".
    TempDir dir;
};
}  // namespace

TEST_F(DosFiles, NameNotFoundAsWrittenIsFoundWithoutRegardToCase) {
    TempDir::write("lvhf_a.def", std::string("abc"));
    EXPECT_EQ(dosfs::file_size("LVHF_A.DEF"), 3);
    int fd = dosfs::open_read("LVHF_A.DEF");
    ASSERT_GE(fd, 0);
    std::string text;
    EXPECT_TRUE(dosfs::read_all(fd, text));
    EXPECT_TRUE(dosfs::close(fd));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(dosfs::file_size("nothere.def"), -1);
    // A missing file is an ordinary result and must not reach the handler.
    EXPECT_TRUE(log.codes.empty());
}

TEST_F(DosFiles, PatternsMatchWithoutRegardToCaseAndStarDotStarTakesNamesWithoutDot) {
    TempDir::write("UHF_D.DEF", std::string("x"));
    TempDir::write("notes", std::string("x"));
    TempDir::write("a.adj", std::string("x"));
    TempDir::write(".hidden", std::string("x"));
    std::filesystem::create_directory("sub");
    // With attribute 0 directories stay out; kDirectory adds them, with "..", to the files rather
    // than replacing them. ".hidden" appears in neither list, and neither does ".".
    EXPECT_EQ(names("*.def", 0), (std::vector<std::string>{"UHF_D.DEF"}));
    EXPECT_EQ(names("*.*", 0), (std::vector<std::string>{"UHF_D.DEF", "a.adj", "notes"}));
    EXPECT_EQ(names("*.*", dosfs::kDirectory), (std::vector<std::string>{"/..", "/sub", "UHF_D.DEF", "a.adj", "notes"}));
    EXPECT_EQ(names("NOTES.*", 0), (std::vector<std::string>{"notes"}));
}

TEST_F(DosFiles, RootDirectoryListsNoParent) {
    ASSERT_EQ(dosfs::change_dir("/"), dosfs::ChangeDir::kDone);
    for (auto& n : names("*.*", dosfs::kDirectory)) EXPECT_NE(n, "/..");
}

TEST_F(DosFiles, TimeAndDateAreDosWords) {
    TempDir::write("t.adj", std::string("x"));
    struct tm tm {};
    // tm counts years from 1900 and months from 0, so this is 3 March 1995, 14:05; -1 lets mktime
    // work out daylight saving time.
    tm.tm_year = 95, tm.tm_mon = 2, tm.tm_mday = 3, tm.tm_hour = 14, tm.tm_min = 5, tm.tm_isdst = -1;
    auto t = std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(mktime(&tm)));
    std::filesystem::last_write_time("t.adj", t);
    std::vector<dosfs::DirEntry> found;
    ASSERT_TRUE(dosfs::find("t.adj", 0, found));
    ASSERT_EQ(found.size(), 1u);
    // Hours stand from bit 11, minutes from bit 5, and the seconds are 0 here: 28672 + 160 =
    // 28832.
    EXPECT_EQ(found[0].time, 14 << 11 | 5 << 5);
    // The year counts from 1980, so 1995 is 15, followed by month 3 and day 3: 7680 + 96 + 3 =
    // 7779.
    EXPECT_EQ(found[0].date, 15 << 9 | 3 << 5 | 3);
    EXPECT_EQ(found[0].size, 1u);
}

TEST_F(DosFiles, DeviceErrorsMapToDosCodes) {
    // EIO becomes a read or a write fault depending on the direction. -1 marks errors that are not
    // the device's and are returned without asking the handler.
    struct Case {
        int err;
        bool writing;
        int code;
    } cases[] = {{EROFS, true, dosfs::kWriteProtected}, {ENOMEDIUM, false, dosfs::kNotReady},
                 {ENXIO, false, dosfs::kNoSuchDrive},   {ENODEV, true, dosfs::kNoSuchDrive},
                 {EIO, false, dosfs::kReadFault},       {EIO, true, dosfs::kWriteFault},
                 {ENOENT, false, -1},                   {ENOSPC, true, -1},
                 {EACCES, true, -1}};
    for (auto& c : cases) EXPECT_EQ(dosfs::crit_code(c.err, c.writing), c.code) << c.err;
}

TEST_F(DosFiles, RetryRepeatsTheCallAndCancelFailsIt) {
    TempDir::write("data.adj", std::string("old"));
    // The open fails twice; two retries get past both faults and the third try succeeds.
    dosfs::inject_fault(dosfs::Op::Open, EIO, 2);
    log.answers = {kRetry, kRetry};
    int fd = dosfs::open_read("data.adj");
    EXPECT_GE(fd, 0);
    dosfs::close(fd);
    EXPECT_EQ(log.codes, (std::vector<int>{dosfs::kReadFault, dosfs::kReadFault}));

    log.codes.clear();
    // More faults than answers: the retry meets the second one, and kFail ends the save there, so
    // the handler is asked just twice.
    dosfs::inject_fault(dosfs::Op::Write, EIO, 5);
    log.answers = {kRetry, kFail};
    EXPECT_EQ(dosfs::save_file("data.adj", "new"), dosfs::SaveResult::kWriteFailed);
    EXPECT_EQ(log.codes, (std::vector<int>{dosfs::kWriteFault, dosfs::kWriteFault}));
    // The failed write touched only the temporary file, so the old contents are intact.
    EXPECT_EQ(TempDir::read("data.adj"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(DosFiles, AChangeOfDirectoryTellsACancelledDeviceErrorFromAnOrdinaryFailure) {
    std::filesystem::create_directory("sub");
    const std::string home = std::filesystem::current_path().string();
    dosfs::inject_fault(dosfs::Op::Chdir, ENOMEDIUM);
    log.answers = {kFail};
    EXPECT_EQ(dosfs::change_dir("sub"), dosfs::ChangeDir::kCancelled);
    EXPECT_EQ(log.codes, (std::vector<int>{dosfs::kNotReady}));
    // Even the device error whose code is 0.
    dosfs::inject_fault(dosfs::Op::Chdir, EROFS);
    log.answers = {kFail};
    // A cancelled change must be told by the answer given, not by a code other than zero.
    EXPECT_EQ(dosfs::change_dir("sub"), dosfs::ChangeDir::kCancelled);
    EXPECT_EQ(std::filesystem::current_path().string(), home);

    // Without a count the fault strikes once, so a single retry is enough.
    dosfs::inject_fault(dosfs::Op::Chdir, ENOMEDIUM);
    log.answers = {kRetry};
    EXPECT_EQ(dosfs::change_dir("sub"), dosfs::ChangeDir::kDone);
    EXPECT_EQ(std::filesystem::current_path().string(), home + "/sub");

    dosfs::set_crit_handler(nullptr);
    dosfs::inject_fault(dosfs::Op::Chdir, ENOMEDIUM);
    EXPECT_EQ(dosfs::change_dir(".."), dosfs::ChangeDir::kFailed) << "no box, nothing cancelled";
}

TEST_F(DosFiles, OrdinaryFailuresNeverRaiseTheHandler) {
    TempDir::write("data.adj", std::string("old"));
    // A full disk and a refused permission are not device errors: they fail the save directly, and
    // the empty log at the end proves that nothing was asked.
    dosfs::inject_fault(dosfs::Op::Write, ENOSPC);
    EXPECT_EQ(dosfs::save_file("data.adj", "new"), dosfs::SaveResult::kWriteFailed);
    dosfs::inject_fault(dosfs::Op::Create, EACCES);
    EXPECT_EQ(dosfs::save_file("data.adj", "new"), dosfs::SaveResult::kCannotCreate);
    EXPECT_EQ(dosfs::open_read("missing"), -1);
    EXPECT_EQ(dosfs::change_dir("missing"), dosfs::ChangeDir::kFailed);
    EXPECT_TRUE(log.codes.empty());
}

TEST_F(DosFiles, WithoutHandlerADeviceErrorFailsAtOnce) {
    dosfs::set_crit_handler(nullptr);
    dosfs::inject_fault(dosfs::Op::Create, EROFS);
    EXPECT_EQ(dosfs::save_file("x.adj", "new"), dosfs::SaveResult::kCannotCreate);
    // The caller can still read the cause after the save has failed, so nothing on the way out may
    // overwrite errno.
    EXPECT_EQ(errno, EROFS);
}

TEST_F(DosFiles, SaveReplacesTheFileAndLeavesNoTemporaryBehind) {
    TempDir::write("Data.ADJ", std::string("old contents"));
    // The name differs in case from the file on disk; the save must replace that file under its
    // own spelling, not put a second one beside it.
    EXPECT_EQ(dosfs::save_file("data.adj", "new"), dosfs::SaveResult::kOk);
    EXPECT_EQ(TempDir::read("Data.ADJ"), (std::vector<uint8_t>{'n', 'e', 'w'}));
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) ++entries, (void)e;
    // One entry rules out both a second spelling and a leftover temporary file.
    EXPECT_EQ(entries, 1);
}

TEST_F(DosFiles, ReadOnlyFileSystemRaisesWriteProtected) {
    ScratchMount ro(dir.path() + "/ro", "size=64k", true, [](const std::string&) {});
    if (!ro.mounted()) GTEST_SKIP() << "cannot mount here; the injected EROFS covers this";
    // The file system refuses the retry just as it refused the first try, so the handler is asked
    // twice.
    log.answers = {kRetry, kFail};
    EXPECT_EQ(dosfs::save_file("ro/x.adj", "new"), dosfs::SaveResult::kCannotCreate);
    EXPECT_EQ(log.codes, (std::vector<int>{dosfs::kWriteProtected, dosfs::kWriteProtected}));
}

TEST_F(DosFiles, FullDiskFailsTheWriteAndKeepsTheOldFile) {
    std::string old(1000, 'o');
    // The old 1000 bytes fit into the 4 KB file system, while the 64 KB of the new contents
    // cannot.
    ScratchMount small(dir.path() + "/small", "size=4k", false,
                       [&](const std::string& d) { TempDir::write(d + "/x.adj", old); });
    if (!small.mounted()) GTEST_SKIP() << "cannot mount here; the injected ENOSPC covers this";
    EXPECT_EQ(dosfs::save_file("small/x.adj", std::string(64 * 1024, 'n')), dosfs::SaveResult::kWriteFailed);
    EXPECT_EQ(TempDir::read("small/x.adj"), std::vector<uint8_t>(old.begin(), old.end()));
    EXPECT_TRUE(log.codes.empty());
}

TEST_F(DosFiles, SaveThroughASymbolicLinkReplacesTheFileItPointsToAndTheLinkStays) {
    std::filesystem::create_directory("store");
    TempDir::write("store/real.adj", std::string("old"));
    std::filesystem::create_symlink("store/real.adj", "link.adj");
    // This link's target does not exist yet; saving through it must create the target and not put
    // a file in place of the link.
    std::filesystem::create_symlink("store/later.adj", "dangling.adj");
    EXPECT_EQ(dosfs::save_file("link.adj", "new"), dosfs::SaveResult::kOk);
    EXPECT_EQ(dosfs::save_file("dangling.adj", "made"), dosfs::SaveResult::kOk);
    EXPECT_TRUE(std::filesystem::is_symlink("link.adj"));
    EXPECT_TRUE(std::filesystem::is_symlink("dangling.adj"));
    EXPECT_EQ(TempDir::read("store/real.adj"), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(TempDir::read("store/later.adj"), (std::vector<uint8_t>{'m', 'a', 'd', 'e'}));
    // Only the two targets: no temporary file stays behind in the directory the links lead to.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("store"), std::filesystem::directory_iterator()), 2);
}

TEST_F(DosFiles, ANameTakenByADirectoryCannotBeCreated) {
    std::filesystem::create_directory("dir.adj");
    EXPECT_EQ(dosfs::save_file("dir.adj", "new"), dosfs::SaveResult::kCannotCreate);
    EXPECT_TRUE(std::filesystem::is_directory("dir.adj"));
    // Nothing may have been moved into the directory instead of replacing it.
    EXPECT_TRUE(std::filesystem::is_empty("dir.adj"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(log.codes.empty());
}

// Root may write anything: the save runs in a child process as nobody.
TEST_F(DosFiles, AsAnUnprivilegedUserASaveNeverReplacesAFileThatCouldNotHaveBeenWritten) {
    // On Linux a rename needs write permission on the directory, not on the file it replaces. The
    // first case would therefore succeed by rename alone, so the save has to test the file itself.
    struct Case {
        const char* what;
        mode_t dir_mode, file_mode;
        dosfs::SaveResult want;
    } cases[] = {
        {"read-only file", 0777, 0444, dosfs::SaveResult::kCannotCreate},
        {"directory that takes no new file", 0555, 0666, dosfs::SaveResult::kCannotCreate},
        {"writable file in a writable directory", 0777, 0666, dosfs::SaveResult::kOk},
    };
    struct passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0 && nobody == nullptr) GTEST_SKIP() << "no user nobody to drop to";
    // The child running as nobody must be able to pass through this directory to reach the case's
    // file.
    chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const Case& c : cases) {
        std::string d = "d" + std::to_string(n++);
        std::filesystem::create_directory(d);
        TempDir::write(d + "/x.adj", std::string("old"));
        // The modes are set by chmod because the umask would trim them at creation, and the
        // directory's comes last because 0555 would keep a user other than root from creating the
        // file.
        chmod((d + "/x.adj").c_str(), c.file_mode);
        chmod(d.c_str(), c.dir_mode);
        std::string name = d + "/x.adj";
        // The result travels as the child's exit status, which holds only eight bits, hence a
        // plain small integer.
        auto save = [&] { return static_cast<int>(dosfs::save_file(name.c_str(), "new")); };
        int result;
        if (geteuid() != 0) {
            result = save();
        } else {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // Groups go first and the user last, since after setuid the process may no longer
                // change its groups. 99 matches none of the wanted results, so a failed drop shows
                // up as a failed case.
                if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(99);
                // _exit ends the child without running destructors or exit handlers, which would
                // otherwise clean up the parent's directory and report test results twice.
                _exit(save());
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status)) << c.what;
            result = WEXITSTATUS(status);
        }
        // Write permission is given back so that the directory can be emptied at the end, also
        // when the tests do not run as root.
        chmod(d.c_str(), 0755);
        EXPECT_EQ(result, static_cast<int>(c.want)) << c.what;
        std::string want = c.want == dosfs::SaveResult::kOk ? "new" : "old";
        EXPECT_EQ(TempDir::read(name), std::vector<uint8_t>(want.begin(), want.end())) << c.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d), std::filesystem::directory_iterator()), 1)
            << c.what << ": nothing else left in the directory";
    }
}

namespace {
// Unlike dosfs::find this shows hidden names too, which is how the temporary files become visible.
std::vector<std::string> dir_names(const std::string& d) {
    std::vector<std::string> n;
    for (auto& e : std::filesystem::directory_iterator(d)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}
std::vector<std::string> g_seen_in_handler;
// Lists the directory before and after the last words, with "|" between the two. last_words
// returns here, so the save then goes on and ends by kFail.
dosfs::CritAnswer ending_handler(int16_t, int16_t, int16_t) {
    // The program is ended from outside while the save waits at the box.
    g_seen_in_handler = dir_names(".");
    pc::terminal_signals::last_words(SIGTERM);
    g_seen_in_handler.push_back("|");
    for (auto& n : dir_names(".")) g_seen_in_handler.push_back(n);
    return dosfs::CritAnswer::kFail;
}
}  // namespace

TEST_F(DosFiles, AProgramEndedInTheMiddleOfASaveTakesItsTemporaryFileWithIt) {
    TempDir::write("job.adj", std::string("old"));
    dosfs::set_crit_handler(ending_handler);
    // The write fault makes the save call the handler while its temporary file exists.
    dosfs::inject_fault(dosfs::Op::Write, EIO);
    EXPECT_EQ(dosfs::save_file("job.adj", "new"), dosfs::SaveResult::kWriteFailed);
    // Temporary file, job.adj, the bar, job.adj. The temporary name sorts first because "." comes
    // before letters.
    ASSERT_EQ(g_seen_in_handler.size(), 4u);
    EXPECT_EQ(g_seen_in_handler[0].rfind(".job.adj.", 0), 0u) << "the temporary file while the save ran";
    EXPECT_EQ(g_seen_in_handler[2], "|");
    EXPECT_EQ(g_seen_in_handler[3], "job.adj") << "the last words removed the temporary file";
    EXPECT_EQ(dir_names("."), (std::vector<std::string>{"job.adj"}));
    EXPECT_EQ(TempDir::read("job.adj"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // After the save the last words leave the directory alone.
    TempDir::write(g_seen_in_handler[0], std::string("b411,"));
    pc::terminal_signals::last_words(SIGTERM);
    // The file has the very name the save used; last words that still remembered it would delete a
    // file that is no longer theirs.
    EXPECT_TRUE(std::filesystem::exists(g_seen_in_handler[0]));
}

TEST_F(DosFiles, TemporaryFilesLeftByAKilledSaveGoAtTheNextSaveAndNothingElseDoes) {
    // Tells by contents whether a leftover is the program's own; an empty file passes as well,
    // since a save can be killed before its first write.
    auto ours = [](const std::string& bytes) { return bytes.rfind("b411", 0) == 0 || bytes.empty(); };
    // `goes` says whether the next save removes the file. That takes a hidden name, a target's
    // name, a dot and exactly six letters or digits, together with contents that `ours` accepts.
    struct Case {
        const char* name;
        const char* bytes;
        bool goes;
    } cases[] = {
        {".job.adj.a1B2c3", "b411,08b3c880\n", true},
        {".other.adj.ZZZZZZ", "b411,", true},  // any target of the directory
        {".job.adj.x9y8z7", "", true},          // killed before a byte was written
        {".job.adj.a1B2c", "b411,", false},     // five letters: not mkstemp's
        {".job.adj.a1B2c34", "b411,", false},
        {".job.adj.a1B-c3", "b411,", false},
        {"job.adj.a1B2c3", "b411,", false},     // not hidden
        {"..a1B2c3", "b411,", false},           // no target's name
        {".notes.txt.q1w2e3", "shopping list", false},  // not the program's kind
    };
    std::filesystem::create_directory("d");
    for (const Case& c : cases) TempDir::write(std::string("d/") + c.name, std::string(c.bytes));
    // The name fits the pattern, but only regular files may be cleared, so this directory and the
    // link below stay.
    std::filesystem::create_directory("d/.dir.adj.a1a1a1");
    std::filesystem::create_symlink("../kept.adj", "d/.link.adj.b2b2b2");
    TempDir::write("kept.adj", std::string("b411,"));
    // One that a save still running holds.
    TempDir::write("d/.busy.adj.c3c3c3", std::string("b411,"));
    // flock belongs to the open file, not to the process, so the lock taken here holds off the
    // save even though both run in the same process.
    int held = ::open("d/.busy.adj.c3c3c3", O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    // The plus sign turns the lambda, which captures nothing, into a plain function pointer.
    EXPECT_EQ(dosfs::save_file("d/job.adj", "b411,new", +ours), dosfs::SaveResult::kOk);
    ::close(held);
    std::vector<std::string> want = {".busy.adj.c3c3c3", ".dir.adj.a1a1a1", ".link.adj.b2b2b2", "job.adj"};
    for (const Case& c : cases)
        if (!c.goes) want.push_back(c.name);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dir_names("d"), want);
    // The link was not followed either: its target has contents that `ours` would accept and is
    // still there.
    EXPECT_EQ(TempDir::read("kept.adj"), (std::vector<uint8_t>{'b', '4', '1', '1', ','}));
    // Without `ours` a save clears nothing.
    TempDir::write("d/.job.adj.a1B2c3", std::string("b411,"));
    EXPECT_EQ(dosfs::save_file("d/job.adj", "b411,again"), dosfs::SaveResult::kOk);
    EXPECT_TRUE(std::filesystem::exists("d/.job.adj.a1B2c3"));
}
