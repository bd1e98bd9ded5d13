// Values stop at their ends on every screen that sends them: a step beyond 0
// or the row's maximum, and a typed number outside them, ring the bell and
// send no value; the editor stays open with what was typed, and Esc leaves
// the value as it was.  What a row prepares before its value (a channel, a
// tone, a signalling mode) still goes.
#include <ostream>
#include <string>
#include <vector>

#include "screen_fixture.h"
#include "state/alignRecord.h"

using namespace pc::key;

namespace {
const std::string kModeReset = ScreenTest::frame({0xB4, 0, 4, 0x82, 0x04, 0xFF});
const std::string kToneReset = ScreenTest::frame({0xB4, 0, 3, 0x84, 0x03});
const std::string kCh2 = ScreenTest::to_channel(2, 1);

// RETURN on the row, the characters typed over its value, Enter, then Esc.
std::vector<uint16_t> typed(const std::string& text, std::vector<uint16_t> open = {Enter}) {
    for (unsigned char c : text) open.push_back(of_char(c));
    open.push_back(Enter);
    open.push_back(Esc);
    return open;
}
// The field emptied (Del types blanks over it), letters typed, Enter, Esc:
// three bells, the letters refused and then an empty field.
std::vector<uint16_t> letters() { return {Enter, Del, Del, Del, of_char('a'), of_char('b'), Enter, Esc}; }

struct Edge {
    const char* name;
    void (*screen)();
    int16_t* value;
    int16_t start;
    int down;  // rows below the first
    std::vector<uint16_t> keys;
    size_t bells;
    std::vector<std::string> frames;  // all the screen sends, opening and closing included
};

const Edge kEdges[] = {
    {"GeneralTxPowerPgUpAt255", &editGeneral, &allradiodata.txPwrHigh[1], 255, 0, {PgUp}, 1, {kCh2}},
    {"GeneralTxPowerPgDnAt0", &editGeneral, &allradiodata.txPwrHigh[1], 0, 0, {PgDn}, 1, {kCh2}},
    {"GeneralTxPowerTyped256", &editGeneral, &allradiodata.txPwrHigh[1], 17, 0, typed("256"), 1, {kCh2}},
    {"GeneralMaxDeviationTyped181", &editGeneral, &allradiodata.maxWide[1], 90, 1, typed("181"), 1,
     {kCh2}},
    {"GeneralSqWideLetters", &editGeneral, &allradiodata.sqlWide, 120, 2, letters(), 3, {kCh2}},
    // The switch to narrow is the row's preparation.
    {"GeneralSqNarrowPgDnAt0", &editGeneral, &allradiodata.sqlNarrow, 0, 3, {PgDn}, 1,
     {kCh2, ScreenTest::to_channel(2, 0)}},
    // The test tone goes on before the editor opens, and off when leaving.
    {"ToneCtcssTypedMinus1", &editGenTone, &allradiodata.ctcssWide[1], 20, 0, typed("-1"), 1,
     {kCh2, ScreenTest::frame({0xB4, 0, 4, 0x82, 0x01, 0x12}), kModeReset}},
    {"ToneDcsPgUpAt45", &editGenTone, &allradiodata.dcsWide[1], 45, 1, {PgUp}, 1,
     {kCh2, ScreenTest::frame({0xB4, 0, 4, 0x82, 0x03, 0x5A}), kModeReset}},
    {"PowerHighPgUpAt255", &editAdvPower, &allradiodata.txPwrHigh[1], 255, 0, {PgUp}, 1, {kCh2}},
    {"PowerMidTyped256", &editAdvPower, &allradiodata.txPwrMid[1], 200, 1, typed("256"), 1, {kCh2}},
    {"PowerLowPgDnAt0", &editAdvPower, &allradiodata.txPwrLow[1], 0, 2, {PgDn}, 1, {kCh2}},
    {"PowerLowLetters", &editAdvPower, &allradiodata.txPwrLow[1], 40, 2, letters(), 3, {kCh2}},
    {"TxDevMaxDeviationPgUpAt180", &editAdvTxDev, &allradiodata.maxWide[1], 180, 0, {PgUp}, 1,
     {kCh2, kModeReset, kToneReset}},
    {"TxDevMaxDeviationPgDnAt0", &editAdvTxDev, &allradiodata.maxWide[1], 0, 0, {PgDn}, 1,
     {kCh2, kModeReset, kToneReset}},
    {"TxDevCtcssPgUpAt45", &editAdvTxDev, &allradiodata.ctcssWide[1], 45, 1, {PgUp}, 1,
     {kCh2, ScreenTest::frame({0xB4, 0, 4, 0x82, 0x01, 0}), kModeReset, kToneReset}},
    // Esc in the code's pick list keeps the code; the level editor follows.
    {"TxDevDcsTyped46", &editAdvTxDev, &allradiodata.dcsWide[1], 4, 2, typed("46", {Enter, Esc}), 1,
     {kCh2, ScreenTest::frame({0xB4, 0, 4, 0x82, 0x03, 0}), kModeReset, kToneReset}},
    {"TxDevDtmfPgUpAt15", &editAdvTxDev, &allradiodata.dtmfWide[1], 15, 3, {PgUp}, 1,
     {kCh2, ScreenTest::frame({0xB4, 0, 3, 0x84, 0x00}), ScreenTest::frame({0xB4, 0, 5, 0x85, 0x12, 0xDD, 0x04}),
      kModeReset, kToneReset}},
    // Esc in the frequency editor keeps 1000.0 Hz.
    {"TxDevFiveToneTypedMinus1", &editAdvTxDev, &allradiodata.toneWide[1], 0, 4,
     typed("-1", {Enter, Esc}), 1,
     {kCh2, ScreenTest::frame({0xB4, 0, 3, 0x84, 0x02}), ScreenTest::frame({0xB4, 0, 5, 0x85, 0x02, 0xB2, 0x00}),
      kModeReset, kToneReset}},
    {"TxDevFskTyped16", &editAdvTxDev, &allradiodata.fskWide[1], 9, 5, typed("16", {Enter, Esc}), 1,
     {kCh2, kToneReset, ScreenTest::frame({0xB4, 0, 3, 0x83, 2}), kModeReset, kToneReset}},
    {"TxDevMicHighLetters", &editAdvTxDev, &allradiodata.micHigh[1], 128, 6, letters(), 3,
     {kCh2, kModeReset, kToneReset}},
    {"TxDevMicLowPgDnAt0", &editAdvTxDev, &allradiodata.micLow[1], 0, 7, {PgDn}, 1,
     {kCh2, kModeReset, kToneReset}},
    {"ReceiveTunePgUpAt255", &editReceive, &allradiodata.rxTune[1], 255, 0, {PgUp}, 1, {kCh2}},
    {"ReceiveVolumePgDnAt0", &editReceive, &rxVolume, 0, 1, {PgDn}, 1, {kCh2}},
    // The hot letter opens the editor on its row.
    {"ReceiveLineOutTyped16", &editReceive, &allradiodata.lineOutWide, 3, 0,
     typed("16", {of_char('l')}), 1, {kCh2}},
    {"ReceiveLineOutPgUpAt15", &editReceive, &allradiodata.lineOutWide, 15, 2, {PgUp}, 1, {kCh2}},
    {"ReceiveSquelchTypedMinus1", &editReceive, &allradiodata.sqlWide, 0, 3, typed("-1"), 1, {kCh2}},
};

// The case's name where a test names its parameter.
void PrintTo(const Edge& e, std::ostream* os) { *os << e.name; }

class ValueEnds : public ScreenTest, public testing::WithParamInterface<Edge> {};

TEST_P(ValueEnds, RingTheBellAndSendNoValue) {
    const Edge& e = GetParam();
    alignrecord.reset();
    *e.value = e.start;
    for (int i = 0; i < e.down; ++i) press({Down});
    for (uint16_t k : e.keys) press({k});
    press({Esc});
    e.screen();
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_EQ(frames(), e.frames);
    EXPECT_EQ(pc.beeps.size(), e.bells);
    EXPECT_EQ(*e.value, e.start);
    EXPECT_EQ(data_edited, 0);
    for (uint8_t b : allradiodata.valid) EXPECT_EQ(b, 0);
    EXPECT_TRUE(alignrecord.changes().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ValueEnds, testing::ValuesIn(kEdges),
                         [](const testing::TestParamInfo<Edge>& info) { return std::string(info.param.name); });

using EditorRefusal = ScreenTest;

// The refused number stays in the field to be mended: Home and one digit
// make 256 into 156, which goes.
TEST_F(EditorRefusal, ARefusedNumberStaysInTheFieldToBeMended) {
    allradiodata.txPwrMid[1] = 90;
    press({Down, Enter});
    type("256");
    press({Enter, Home});
    type("1");
    press({Enter, Esc});
    editAdvPower();
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_EQ(frames(), (std::vector<std::string>{kCh2, frame({0xC4, 0, 3, 2, 156})}));
    EXPECT_EQ(pc.beeps.size(), 1u);
    EXPECT_EQ(allradiodata.txPwrMid[1], 156);
    EXPECT_EQ(data_edited, 1);
}

// One short of the end still goes, and the end itself is reached.
TEST_F(EditorRefusal, TheEndsThemselvesAreTaken) {
    allradiodata.lineOutWide = 14;
    allradiodata.sqlWide = 1;
    press({Down, Down, PgUp, Down, PgDn, Esc});
    editReceive();
    EXPECT_EQ(frames(), (std::vector<std::string>{kCh2, value('L', 15), value('S', 0)}));
    EXPECT_TRUE(pc.beeps.empty());
    press({Enter});
    type("255");
    press({Enter, Esc});
    editGeneral();
    EXPECT_EQ(allradiodata.txPwrHigh[1], 255);
    EXPECT_TRUE(pc.beeps.empty());
}
}  // namespace
