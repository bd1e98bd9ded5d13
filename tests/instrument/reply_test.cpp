// How a reply reads as a reading, for the dialects instruments speak: a
// reliability field first, a status prefix, several lines, unit words,
// "NAV" or 9.91E37 for no reading, error codes as large numbers.
#include <gtest/gtest.h>

#include "instrument/reply.h"

using namespace instrument;

namespace {

MeasureSpec spec(const std::string& keys) {
    Profile p;
    std::string error;
    EXPECT_TRUE(parse_profile("[instrument]\nname = X\nmatch = X\n[power]\nquery = P?\n" + keys, "x.ins", p, error))
        << error;
    return p.spec(Measure::kPower);
}

}  // namespace

TEST(ReplyReading, EachDialectReadsAsANumberNoReadingOrNoNumber) {
    const auto N = ReplyReading::kNumber, I = ReplyReading::kInvalid, X = ReplyReading::kNoNumber;
    struct Case {
        const char* keys;
        const char* reply;
        ReplyReading::Kind kind;
        double value;
    } cases[] = {
        {"", "46.02", N, 46.02},
        {"", " +4.602E+01 ", N, 46.02},
        {"", "OVER", X, 0},
        {"", "", X, 0},
        {"", "9.91E37", I, 0},  // SCPI's no reading
        {"", "-9.91E+37", I, 0},
        {"", "9.9E37", I, 0},
        {"scale = 0.001\n", "4100", N, 4.1},
        {"field = 3\n", "0,1,2.5", N, 2.5},
        {"field = 3\n", "0,1", X, 0},
        // A reliability field first: 0 is good, anything else no reading.
        {"field = 3\nstatus_field = 1\nstatus_ok = ^0$\n", "0,-0.2,46.02,48.1", N, 46.02},
        {"field = 3\nstatus_field = 1\nstatus_ok = ^0$\n", "4,-0.2,46.02,48.1", I, 0},
        {"field = 3\nstatus_field = 1\nstatus_ok = ^0$\n", "16,NAV,NAV,NAV", I, 0},
        {"field = 2\ninvalid = NAV|INV\n", "0,NAV", I, 0},
        {"field = 2\ninvalid = NAV|INV\n", "0,INV", I, 0},
        {"field = 2\ninvalid = NAV|INV\n", "0,46", N, 46},
        // A status prefix on every answer, and unit words after the number.
        {"pattern = ^0:(.*)$\n", "0:46.02", N, 46.02},
        {"pattern = ^0:(.*)$\n", "1:busy", X, 0},
        {"pattern = ^0:(.*)$\ninvalid = ^[1-9]+:\n", "1:busy", I, 0},
        {"pattern = ^([-+.0-9E]+) *W$\n", "39.8 W", N, 39.8},
        {"pattern = ^([-+.0-9E]+) *W$\n", "39.8 dBm", X, 0},
        {"pattern = ^---$|^(.*)$\ninvalid = ^---$\n", "---", I, 0},
        // Several lines: the fields run on over the line ends.
        {"lines = 2\nfield = 2\n", "0\n12.5", N, 12.5},
        {"lines = 2\npattern = SINAD ([0-9.]+)\n", "LEVEL 0.3\nSINAD 19.7", N, 19.7},
        // An audio analyser's error code: +90096E+05 is error 96, no signal.
        {"invalid_above = 4E9\n", "+90096E+05", I, 0},
        {"invalid_above = 4E9\n", "+12.06E+00", N, 12.06},
    };
    for (const Case& c : cases) {
        ReplyReading r = read_reply(spec(c.keys), c.reply);
        EXPECT_EQ(r.kind, c.kind) << c.keys << "reply: " << c.reply;
        if (r.kind == N) {
            EXPECT_NEAR(r.value, c.value, 1e-9) << c.keys << "reply: " << c.reply;
        }
    }
}

TEST(ReplyReading, AFieldIsCutAtCommasAndLineEndsAndLosesItsBlanks) {
    std::string f;
    ASSERT_TRUE(reply_field(" a , b\nc ", 2, f));
    EXPECT_EQ(f, "b");
    ASSERT_TRUE(reply_field(" a , b\nc ", 3, f));
    EXPECT_EQ(f, "c");
    EXPECT_FALSE(reply_field("a,b", 3, f));
    double v;
    EXPECT_FALSE(reply_number("1,9.91E37", 2, v));
    ASSERT_TRUE(reply_number("1,-3.5", 2, v));
    EXPECT_EQ(v, -3.5);
}
