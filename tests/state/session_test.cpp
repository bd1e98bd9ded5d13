#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/allRadioData.h"
#include "state/globals.h"
#include "state/session.h"

namespace {

// Read by constructors at start-up, in whatever order the files' constructors
// run: the values must already be there.
const std::string kFileAtStartUp = curr_file;
const double kToneAtStartUp = allradiodata.toneFreq;
const int16_t kChannelAtStartUp = allradiodata.channel;

TEST(SessionValues, ConstructorsAtStartUpFindTheStartValues) {
    EXPECT_EQ(kFileAtStartUp, "uhf_d.def");
    EXPECT_EQ(kToneAtStartUp, 1000.0);
    EXPECT_EQ(kChannelAtStartUp, 2);
}

// Each older name is the session's own: what a screen or the file reader
// sets through it, a fresh session takes back to its start value.
TEST(SessionValues, AFreshSessionTakesBackWhatEveryOlderNameSet) {
    allradiodata.channel = 3;
    allradiodata.wide = 0;
    allradiodata.txPwrHigh[1] = 77;
    allradiodata.valid[22] = 1;
    allradiodata.toneFreq = 1500.0;
    txPwrHighDef[0] = 11;
    maxWideDef[1] = 12;
    ctcssWideDef[2] = 13;
    dcsWideDef[0] = 14;
    curr_band = 4;
    std::strcpy(curr_file, "/bench/job17.adj");
    data_edited = 1;
    rxVolume = 9;

    const SessionValues& s = the_session();
    EXPECT_EQ(s.data.txPwrHigh[1], 77);
    EXPECT_EQ(s.tx_pwr_high_def[0], 11);
    EXPECT_EQ(s.max_wide_def[1], 12);
    EXPECT_EQ(s.ctcss_wide_def[2], 13);
    EXPECT_EQ(s.dcs_wide_def[0], 14);
    EXPECT_EQ(s.band, 4);
    EXPECT_STREQ(s.file, "/bench/job17.adj");
    EXPECT_EQ(s.data_edited, 1);
    EXPECT_EQ(s.rx_volume, 9);

    the_session() = SessionValues{};

    EXPECT_EQ(allradiodata.channel, 2);
    EXPECT_EQ(allradiodata.wide, 1);
    EXPECT_EQ(allradiodata.txPwrHigh[1], 0);
    EXPECT_EQ(allradiodata.valid[22], 0);
    EXPECT_EQ(allradiodata.toneFreq, 1000.0);
    for (const int16_t* def : {txPwrHighDef, maxWideDef, ctcssWideDef, dcsWideDef})
        EXPECT_EQ(def[0] | def[1] | def[2], 0);
    EXPECT_EQ(curr_band, 0);
    EXPECT_STREQ(curr_file, "uhf_d.def");
    EXPECT_EQ(sizeof curr_file, 81u) << "room for a path as before";
    EXPECT_EQ(data_edited, 0);
    EXPECT_EQ(rxVolume, 0);
}

}  // namespace
