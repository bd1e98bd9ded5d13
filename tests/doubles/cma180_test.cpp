// The R&S CMA180-type test set on its socket, byte for byte.
#include <gtest/gtest.h>

#include "doubles/wire.h"

namespace {

class Cma180Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.listening()); }
    // Reading an error takes it off the queue, so a test that expects two errors calls this twice
    // and then sees "No error".
    std::string error() { return w.ask("SYST:ERR?\n"); }
    Wire w{{"cma180"}, "*OPC?\n", "1\n"};
};

const char kCarrier[] = "READ:AFRF:MEAS:MEV:RFC:AVER?\n";
const char kDeviation[] = "READ:AFRF:MEAS:MEV:DEM:FDEV:AVER?\n";
const char kAudio[] = "READ:AFRF:MEAS:MEV:SQU:AIN1:AVER?\n";

}  // namespace

TEST_F(Cma180Test, EveryReadingStartsWithItsReliabilityAndGivesDbmAndHz) {
    EXPECT_EQ(w.ask("*IDN?\n"), "Rohde&Schwarz,CMA180,1201.0002K50/101234,1.4.21\n");
    // 40 W is 40000 mW, and 10*log10(40000) = 46.0206 dBm.
    EXPECT_EQ(w.ask(kCarrier), "0,1.200000E+02,4.602060E+01,4.602060E+01\n");  // 120 Hz off, 40 W
    // The first figure after the reliability is the RMS of the 4100 Hz peak: 4100/sqrt(2) =
    // 2899.138.
    EXPECT_EQ(w.ask(kDeviation), "0,2.899138E+03,4.100000E+03,4.100000E+03,-4.100000E+03,4.100000E+03\n");
    EXPECT_EQ(w.ask("CONF:BASE:SCEN RXT\n"), "");
    // The 12.5 dB SINAD is also given as a percentage: 100*10^(-12.5/20) = 23.71374.
    EXPECT_EQ(w.ask(kAudio), "0,2.371374E+01,-1.250000E+01,2.371374E+01,1.250000E+01,1.250000E+01\n");
    EXPECT_EQ(error(), "0,\"No error\"\n");
}

TEST_F(Cma180Test, WhatItCannotMeasureIsNavWithTheReliabilitySayingWhy) {
    EXPECT_EQ(w.ask(kAudio), "1,NAV,NAV,NAV,NAV,NAV\n");  // TXTest runs no audio measurement
    w.radio.keyed = false;
    EXPECT_EQ(w.ask(kCarrier), "16,NAV,NAV,NAV\n");  // RF not available
    EXPECT_EQ(w.ask(kDeviation), "16,NAV,NAV,NAV,NAV,NAV\n");
    w.radio.audio = 0;
    EXPECT_EQ(w.ask("CONF:BASE:SCEN RXT;SCEN?\n"), "RXT\n");
    EXPECT_EQ(w.ask(kAudio), "4,NAV,NAV,NAV,NAV,NAV\n");  // underdriven: the squelch mutes the audio
    // The carrier is still off, yet the answer is 1 and no longer 16: the scenario is judged
    // before the signal.
    EXPECT_EQ(w.ask(kCarrier), "1,NAV,NAV,NAV\n");
}

TEST_F(Cma180Test, HeadersTakeTheirLongFormsAndASuffixOfOneMayBeLeftOut) {
    for (const char* q : {"READ:AFRF:MEASurement:MEValuation:RFCarrier:AVERage?\n", "read:afrf:meas:mev:rfc:aver?\n",
                          ":READ:AFRF:MEAS:MEV:RFC:AVER?\n"})
        EXPECT_EQ(w.ask(q), "0,1.200000E+02,4.602060E+01,4.602060E+01\n") << q;
    EXPECT_EQ(w.ask("SOUR:AFRF:GEN:IGEN:FREQ 1500;:SOURce:AFRF:GENerator:IGENerator1:FREQuency?\n"), "1.500000E+03\n");
    // IGEN2 is a suffix other than one, and RFCA is neither the short form RFC nor the long form
    // RFCarrier. Each line queues its own error.
    EXPECT_EQ(w.ask("SOUR:AFRF:GEN:IGEN2:FREQ 1500\nREAD:AFRF:MEAS:MEV:RFCA:AVER?\n"), "");
    EXPECT_EQ(error(), "-113,\"Undefined header\"\n");
    EXPECT_EQ(error(), "-113,\"Undefined header\"\n");
    EXPECT_EQ(error(), "0,\"No error\"\n");
}

TEST_F(Cma180Test, TheGeneratorReachesTheRadioInItsRange) {
    // LEV and STAT? have no leading colon, so they continue from the header before them, while
    // :SOUR starts again at the root.
    EXPECT_EQ(w.ask("SOUR:AFRF:GEN:RFS:FREQ 450.1E6;LEV -110;:SOUR:AFRF:GEN:STAT ON;STAT?\n"), "ON\n");
    EXPECT_EQ(w.radio.rf_hz, 450.1e6);
    EXPECT_EQ(w.radio.rf_dbm, -110);
    EXPECT_TRUE(w.radio.rf_on);
    // The refused -5 leaves the earlier -110 in force.
    EXPECT_EQ(w.ask("SOUR:AFRF:GEN:RFS:LEV -5\nSOUR:AFRF:GEN:RFS:LEV?\n"), "-1.100000E+02\n");
    EXPECT_EQ(error(), "-222,\"Data out of range\"\n");
    EXPECT_EQ(w.ask("SOUR:AFRF:GEN:MSCH QAM\n"), "");
    EXPECT_EQ(error(), "-224,\"Illegal parameter value\"\n");
    w.ask("SOUR:AFRF:GEN:STAT OFF\n");
    EXPECT_FALSE(w.radio.rf_on);
}

TEST_F(Cma180Test, TheErrorQueueIsOldestFirstBoundedAndClearedByCls) {
    w.ask("FOO\nCONF:BASE:SCEN\n");
    EXPECT_EQ(error(), "-113,\"Undefined header\"\n");
    EXPECT_EQ(error(), "-109,\"Missing parameter\"\n");
    for (int i = 0; i < 25; ++i) w.ask("FOO\n");
    // Of the 25 errors, 19 are kept as they came; the other six are represented by a single
    // overflow entry.
    for (int i = 0; i < 19; ++i) EXPECT_EQ(error(), "-113,\"Undefined header\"\n");
    EXPECT_EQ(error(), "-350,\"Queue overflow\"\n");  // the 20th, in place of the six after it
    EXPECT_EQ(error(), "0,\"No error\"\n");
    w.ask("FOO\n*CLS\n");
    EXPECT_EQ(error(), "0,\"No error\"\n");
}
