// talvo -p<serial>[,<n>]: the certificate of a run in a radio's record
// written again beside the record, its files' bytes, its HTML file's path
// on standard output, and a clear message and status 1 when it cannot be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/dosfs.h"
#include "report/certificate.h"
#include "report/sample_runs.h"
#include "shell/options.h"
#include "shell/record_print.h"
#include "state/globals.h"
#include "tempdir.h"

namespace {
// Binary mode keeps every byte as it is on disk, since the result is compared with whole golden
// files. A path that cannot be opened gives an empty string and no error.
std::string file_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string golden(const std::string& name) { return file_text(std::string(TALVO_TEST_DATA_DIR) + "/" + name); }

// The error_code overload makes a missing folder an empty list instead of an exception. A
// directory is listed in no fixed order, so the names are sorted before tests compare them with a
// written list.
std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Reprint : public testing::Test {
protected:
    // start_dir is a global, and print_certificate is expected to look in its records folder.
    // QM440001.log, holding two runs, is the one file there when a test begins.
    void SetUp() override {
        start_dir = dir.path();
        std::filesystem::create_directory(dir.path() + "/records");
        TempDir::write(dir.path() + "/records/QM440001.log", golden("certificate_QM440001.log"));
    }
    void TearDown() override { reset_globals(); }

    // talvo -p<arg>: its exit status, what it said on stdout and stderr.
    int run(const char* arg) {
        // The option needs storage of its own because argv takes writable char pointers; data()
        // stays valid while `option` lives.
        std::string option = std::string("-p") + arg;
        char* argv[] = {const_cast<char*>("talvo"), option.data(), nullptr};
        Options opt = parse_options(2, argv);
        EXPECT_TRUE(opt.ends());
        // A refused option leaves a box to be shown, so nothing is printed and -1 sets this apart
        // from print_certificate's own status. `out` and `err` then keep the text of the call
        // before.
        if (opt.box != Options::Box::kNone) return -1;
        std::FILE* o = std::tmpfile();
        std::FILE* e = std::tmpfile();
        int rc = print_certificate(opt.certificate.c_str(), opt.certificate_back, o, e);
        // Both strings are cleared before they are filled, so a second run() in one test sees its
        // own text alone. Closing a tmpfile() stream also deletes it.
        for (auto [f, s] : {std::pair{o, &out}, {e, &err}}) {
            std::rewind(f);
            s->clear();
            // `ch` is an int so that EOF stays distinct from a byte of 0xFF.
            for (int ch; (ch = std::fgetc(f)) != EOF;) s->push_back(static_cast<char>(ch));
            std::fclose(f);
        }
        return rc;
    }
    std::string records() const { return dir.path() + "/records"; }

    TempDir dir;
    std::string out, err;
};
}  // namespace

TEST_F(Reprint, TheLastRunIsWrittenAgainBesideTheRecordAndItsPageNamed) {
    // The last run is a verify that the program's end cut after 2 of 3 points.
    ASSERT_EQ(run("QM440001"), 0) << err;
    EXPECT_EQ(out, records() + "/QM440001-20270105-101000.html\n");
    EXPECT_EQ(err, "");
    // The JSON must match the golden file byte for byte, while the page is searched for its
    // heading and result, which leaves the rest of its layout free to change.
    EXPECT_EQ(file_text(records() + "/QM440001-20270105-101000.json"),
              golden("certificate_QM440001-20270105-101000.json"));
    std::string html = file_text(records() + "/QM440001-20270105-101000.html");
    EXPECT_NE(html.find("<h1>Verification certificate</h1>"), std::string::npos);
    EXPECT_NE(html.find("Result: incomplete"), std::string::npos);

    // The run before it, and the same typed in lower case; ,0 is the last.
    ASSERT_EQ(run("qm440001,1"), 0) << err;
    // The number counts back from the newest run: 0 is the one of 10:10:00 and 1 the one of
    // 10:00:00. The file name has the serial in capitals however it was typed.
    EXPECT_EQ(out, records() + "/QM440001-20270105-100000.html\n");
    EXPECT_EQ(file_text(records() + "/QM440001-20270105-100000.json"),
              golden("certificate_QM440001-20270105-100000.json"));
    // This ties the golden file to the sample run, so the record's older run and three_points()
    // must give the same JSON.
    EXPECT_EQ(golden("certificate_QM440001-20270105-100000.json"), report::to_json(sample_runs::three_points()));
    ASSERT_EQ(run("QM440001,0"), 0) << err;
    EXPECT_EQ(out, records() + "/QM440001-20270105-101000.html\n");
    // Three prints leave two pairs, because ,0 wrote over the pair of the first call. The full
    // listing would also show a temporary file left behind.
    EXPECT_EQ(
        files_in(records()),
        (std::vector<std::string>{"QM440001-20270105-100000.html", "QM440001-20270105-100000.json",
                                  "QM440001-20270105-101000.html", "QM440001-20270105-101000.json", "QM440001.log"}));
}

TEST_F(Reprint, NoRecordNoRunOrNoSuchRunIsSaidWithStatusOne) {
    struct Case {
        const char* arg;
        std::string said;
    } cases[] = {
        {"QM449999", "talvo: no record of radio QM449999 in " + records() + "\n"},
        {"QM440001,2",
         "talvo: the record of radio QM440001 holds 2 procedure runs: -pQM440001,0 (the last) to "
         "-pQM440001,1\n"},
        {"QM440002", "talvo: the record of radio QM440002 holds no procedure run (F6, F7)\n"},
    };
    // A record that exists but has just a start line: it must be told apart from a radio with no
    // record.
    TempDir::write(records() + "/QM440002.log", "2027-01-05 09:58:12  start      QM440002, band UHF D\n");
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.arg), 1) << c.arg;
        EXPECT_EQ(err, c.said);
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(files_in(records()), (std::vector<std::string>{"QM440001.log", "QM440002.log"}));
    // These fail while the option is parsed, before a record is looked for. QM440001,2 above is
    // well formed and fails later, against the two runs in the record.
    for (const char* bad : {"", ",1", "QM440001,", "QM440001,x", "QM440001,-1", "QM440001,1234567"})
        EXPECT_EQ(run(bad), -1) << "a bad option: -p" << bad;
}

TEST_F(Reprint, AFolderThatTakesNoFileIsSaidAndLeavesNothingHalfWritten) {
    // As a read-only folder refuses the temporary file (root would be let in).
    dosfs::inject_fault(dosfs::Op::Create, EACCES);
    EXPECT_EQ(run("QM440001"), 1);
    dosfs::clear_faults();
    // The message names the JSON because that is the first of the two files to be created.
    EXPECT_EQ(err, "talvo: cannot write " + records() + "/QM440001-20270105-101000.json: Permission denied\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(files_in(records()), (std::vector<std::string>{"QM440001.log"}));
}

TEST_F(Reprint, APageThatCannotBeWrittenTakesItsJsonWithIt) {
    // A folder of the page's name: the JSON is written, the page is not.
    std::filesystem::create_directory(records() + "/QM440001-20270105-101000.html");
    EXPECT_EQ(run("QM440001"), 1);
    EXPECT_EQ(err, "talvo: cannot write " + records() + "/QM440001-20270105-101000.html: Is a directory\n");
    // The JSON written before the page failed must be gone again. The .html entry still listed is
    // the blocking folder, which the clean-up must not remove.
    EXPECT_EQ(files_in(records()), (std::vector<std::string>{"QM440001-20270105-101000.html", "QM440001.log"}));
    EXPECT_TRUE(std::filesystem::is_directory(records() + "/QM440001-20270105-101000.html"));
}
