// The procedure reader: a point a line in the file's order, * expanded, each
// bad line with its file and line, the workshop's file replacing the shipped
// one, and the points a band has targets for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alignment/alignScreen.h"
#include "alignment/procedure.h"
#include "alignment/screens.h"
#include "alignment/targetValues.h"
#include "alignment/targets.h"
#include "instrument/text_file.h"
#include "tempdir.h"

namespace {

// Reads from memory; the name given here serves as the prefix of the problem messages, which the
// tests compare in full.
ProcedureFile parse(const std::string& text) {
    ProcedureFile p;
    parse_procedure(text, "procedure.txt", p);
    return p;
}

// Turns the points into their printed words, so that one comparison covers screen, row, channel,
// bandwidth and order.
std::vector<std::string> words(const ProcedureFile& p) {
    std::vector<std::string> out;
    for (const ProcedurePoint& pt : p.points) out.push_back(point_words(pt));
    return out;
}

// Loads with an empty local path, so no workshop's targets mix in. The check is an EXPECT because
// an ASSERT cannot be used in a function that returns a value; problems.front() is evaluated only
// when the check fails.
instrument::Targets shipped_targets() {
    instrument::Targets t(target_values);
    std::vector<std::string> problems;
    t.load(std::string(TALVO_DATA_BUILD_DIR) + "/targets.txt", "", problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    return t;
}

}  // namespace

TEST(Procedure, PointsComeInTheFilesOrderWithStarsExpandedChannelFirst) {
    ProcedureFile p = parse(
        "# a comment\n"
        "\n"
        "deviation \"DCS Deviation\"  *     *       # every channel, both bandwidths\n"
        "power     \"High Power\"     low   Wide\n"
        "receive   \"Tune\"           Mid   *\n"
        "general   \"SQ Narrow\"      *     *\n"
        "tone      \"DCS  Deviation\" Mid   Wide\n");
    // Ten points in all: the first line gives 3 channels times 2 bandwidths, the other four give
    // one each.
    ASSERT_TRUE(p.problems.empty()) << p.problems.front();
    EXPECT_EQ(words(p), (std::vector<std::string>{
                            "TX Deviation, DCS Deviation, High, Wide",
                            "TX Deviation, DCS Deviation, High, Narrow",
                            "TX Deviation, DCS Deviation, Mid, Wide",
                            "TX Deviation, DCS Deviation, Mid, Narrow",
                            "TX Deviation, DCS Deviation, Low, Wide",
                            "TX Deviation, DCS Deviation, Low, Narrow",
                            "TX Power, High Power, Low, Wide",
                            // One value for both bandwidths: one point.
                            "Receive, Tune, Mid, Wide",
                            // General sets the three channels from Mid, SQ Narrow in narrow.
                            "General Alignment, SQ Narrow, Mid, Narrow",
                            "Tone Alignment, DCS  Deviation, Mid, Wide",
                        }));
    EXPECT_EQ(p.points[0].line, 3);
    EXPECT_EQ(p.points[6].line, 4);
    EXPECT_EQ(p.points[0].row, 3);  // TX Deviation's third row
    // Channels are numbered from 1 in the order High, Mid, Low.
    EXPECT_EQ(p.points[6].channel, 3);
}

TEST(Procedure, EachBadLineIsAProblemWithItsLineAndGivesNoPoint) {
    // The first cases break the form of the line: too few fields, a row without quotes, one field
    // too many, an open quote. The rest are well formed but name something that does not exist or
    // that the screen does not align.
    struct Case {
        const char* line;
        const char* problem;
    } cases[] = {
        {"power \"High Power\" High", "expected: screen \"row\" channel bandwidth"},
        {"power High High Wide", "expected: screen \"row\" channel bandwidth"},
        {"power \"High Power\" High Wide extra", "expected: screen \"row\" channel bandwidth"},
        {"power \"High Power High Wide", "a '\"' without its closing '\"'"},
        {"transmit \"High Power\" High Wide", "unknown screen transmit (general, tone, power, deviation, receive)"},
        {"power \"Top Power\" High Wide", "TX Power has no row \"Top Power\""},
        {"power \"High Power\" Top Wide", "unknown channel Top (High, Mid, Low or *)"},
        {"power \"High Power\" High Medium", "unknown bandwidth Medium (Wide, Narrow or *)"},
        {"general \"SQ Wide\" High Wide", "General Alignment sets all three channels from Mid: the channel is Mid or *"},
        {"general \"SQ Wide\" Mid Narrow", "SQ Wide is aligned in Wide: the bandwidth is Wide or *"},
    };
    for (const Case& c : cases) {
        ProcedureFile p = parse(std::string("receive \"Tune\" Mid Wide\n") + c.line + "\n");
        ASSERT_EQ(p.problems.size(), 1u) << c.line;
        EXPECT_EQ(p.problems[0], std::string("procedure.txt:2: ") + c.problem) << c.line;
        EXPECT_EQ(p.points.size(), 1u) << c.line;
    }
}

TEST(Procedure, TheWorkshopsFileReplacesTheShippedOneWhole) {
    TempDir dir;
    TempDir::write(dir.path() + "/shipped.txt", "receive \"Tune\" * Wide\n");
    // The workshop's file does not exist yet, so the shipped one is read; its * gives three
    // channels and path names the file used.
    ProcedureFile p = read_procedure(dir.path() + "/shipped.txt", dir.path() + "/procedure.txt");
    EXPECT_EQ(p.points.size(), 3u);
    EXPECT_EQ(p.path, dir.path() + "/shipped.txt");
    TempDir::write(dir.path() + "/procedure.txt", "power \"High Power\" Mid Wide\n");
    p = read_procedure(dir.path() + "/shipped.txt", dir.path() + "/procedure.txt");
    // One point is left, not four: the two files are not merged.
    EXPECT_EQ(words(p), std::vector<std::string>{"TX Power, High Power, Mid, Wide"});
    // No file at all is a problem that names it.
    p = read_procedure(dir.path() + "/none.txt", "");
    ASSERT_EQ(p.problems.size(), 1u);
    // rfind with position 0 matches only at the start, so the message must begin with the path
    // while the system's wording after it stays free.
    EXPECT_EQ(p.problems[0].rfind(dir.path() + "/none.txt: ", 0), 0u) << p.problems[0];
}

TEST(Procedure, APointWithoutATargetForTheBandIsAProblemAndANarrowPointOfAWideBandIsNone) {
    ProcedureFile p = parse(
        "power     \"High Power\"      High  Wide\n"
        "power     \"Mid Power\"       High  Wide\n"
        "deviation \"DCS Deviation\"   Low   *\n");
    instrument::Targets t = shipped_targets();
    std::vector<std::string> problems;
    std::vector<ProcedurePoint> uhf = points_for_band(p, t, "UHF D", false, problems);
    // The line number is the procedure's, where the point was asked for, although the message also
    // names the targets file.
    EXPECT_EQ(problems, std::vector<std::string>{
                            "procedure.txt:2: no target for TX Power, Mid Power, High, Wide on UHF D in targets.txt"});
    // One High Power point and the two bandwidths of DCS Deviation; the Mid Power point is
    // dropped.
    EXPECT_EQ(uhf.size(), 3u);
    problems.clear();
    // With true for a band that is wide only, the narrow DCS point is left out as well, so 1 + 1
    // points remain.
    std::vector<ProcedurePoint> low = points_for_band(p, t, "Low VHF A", true, problems);
    ASSERT_EQ(low.size(), 2u);
    EXPECT_EQ(point_words(low[1]), "TX Deviation, DCS Deviation, Low, Wide");
}

TEST(Procedure, TheShippedProcedureCoversEveryRowWithAShippedTargetOneChannelAtATime) {
    std::string text, error;
    ASSERT_TRUE(instrument::read_text_file(std::string(TALVO_DATA_BUILD_DIR) + "/procedure.txt", text, error)) << error;
    ProcedureFile p = parse(text);
    ASSERT_TRUE(p.problems.empty()) << p.problems.front();
    std::vector<std::string> problems;
    std::vector<ProcedurePoint> uhf = points_for_band(p, shipped_targets(), "UHF D", false, problems);
    // That is 3 * (1 + 12 + 1) + 2 = 44 points. A row added to or taken from the shipped procedure
    // changes this sum.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Three channels of High Power, six deviations in two bandwidths, Tune;
    // the squelch in both bandwidths once.
    EXPECT_EQ(uhf.size(), 3u * (1 + 6 * 2 + 1) + 2);
    // One channel at a time; on each, no receive point before a transmit one.
    for (size_t i = 1; i < uhf.size(); ++i) {
        // Ranks the channels High 0, Mid 1, Low 2 and lets the rank stay or rise from one point to
        // the next, so a channel once left does not come back.
        EXPECT_LE(uhf[i - 1].channel == 2 ? 1 : uhf[i - 1].channel == 1 ? 0 : 2,
                  uhf[i].channel == 2 ? 1 : uhf[i].channel == 1 ? 0 : 2)
            << point_words(uhf[i]);
        // Within one channel, a receive point may be followed only by another receive point.
        // Screens are compared by address, not by name.
        if (uhf[i].channel == uhf[i - 1].channel && uhf[i - 1].screen == &receiveScreen) {
            EXPECT_EQ(uhf[i].screen, &receiveScreen) << point_words(uhf[i]);
        }
    }
    int squelch = 0;
    for (const ProcedurePoint& pt : uhf)
        if (point_words(pt).find("Squelch") != std::string::npos) {
            // The words must contain Squelch in full, so the general screen's SQ rows would not be
            // counted. The two expected are Mid in wide and Mid in narrow.
            ++squelch;
            EXPECT_EQ(pt.channel, 2) << "the squelch is aligned on Mid: " << point_words(pt);
        }
    EXPECT_EQ(squelch, 2);
}
