// The certificate's file names and workshop.txt, the workshop's and the
// technician's names the certificate carries.
#include <gtest/gtest.h>

#include <string>

#include "report/certificate.h"
#include "tempdir.h"

TEST(CertificateNames, TheStemIsTheRecordsNameAndTheRunsStart) {
    struct Case {
        const char *serial, *started, *stem;
    } cases[] = {
        {"QM440001", "2027-01-05T10:00:00+01:00", "QM440001-20270105-100000"},
        {"QM 44/01  ", "2027-12-31T23:59:59-03:30", "QM_44_01-20271231-235959"},
        {"", "not a time", "unknown-00000000-000000"},
    };
    for (const auto& c : cases) {
        report::Run run;
        run.serial = c.serial;
        run.started = c.started;
        EXPECT_EQ(report::certificate_stem(run), c.stem) << c.serial;
    }
}

// The cases fix the reading rules: keys in either case, CRLF accepted, quotes kept, unknown keys
// and lines without an equals sign skipped, the later of two equal keys taken. An empty value
// counts as not said, and an indented # still starts a comment.
TEST(CertificateNames, WorkshopTxtGivesTheNamesTrimmedAndNoneWhenNotSaid) {
    TempDir dir;
    struct Case {
        const char* text;
        std::optional<std::string> workshop, technician;
    } cases[] = {
        {"# the bench in room 2\n\nworkshop =  Funk \"Süd\" GmbH \t\ntechnician=A. Jensen\n", "Funk \"Süd\" GmbH",
         "A. Jensen"},
        {"Technician = B. Ng\r\nbench = 3\nno equals sign\n", std::nullopt, "B. Ng"},
        {"workshop = first\nworkshop = second", "second", std::nullopt},
        {"workshop =\n  # technician = C\n", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir::write(dir.path() + "/workshop.txt", std::string(c.text));
        report::Workshop w = report::read_workshop(dir.path() + "/workshop.txt");
        EXPECT_EQ(w.workshop, c.workshop) << c.text;
        EXPECT_EQ(w.technician, c.technician) << c.text;
    }
    report::Workshop none = report::read_workshop(dir.path() + "/missing.txt");
    EXPECT_FALSE(none.workshop);
    EXPECT_FALSE(none.technician);
    // A folder in place of the file gives no names, just as a missing file does.
    report::Workshop folder = report::read_workshop(dir.path());
    EXPECT_FALSE(folder.workshop);
}
