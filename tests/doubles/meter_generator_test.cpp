// The separate boxes: the Keysight N1913A-type power meter and the N5181A-
// type generator on their sockets, byte for byte.
#include <gtest/gtest.h>

#include "doubles/wire.h"

namespace {

// The power meter, new for each test with a 40 W radio behind its attenuator. A reading has to be
// started with INIT and is then collected with FETC?, so the tests below are mostly about which
// settings come between the two. The *OPC? marker is answered with a signed +1 here.
class N1913aTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.listening()); }
    std::string error() { return w.ask("SYST:ERR?\n"); }
    Wire w{{"n1913a"}, "*OPC?\n", "+1\n"};
};

class N5181aTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.listening()); }
    std::string error() { return w.ask("SYST:ERR?\n"); }
    Wire w{{"n5181a"}, "*OPC?\n", "+1\n"};
};

}  // namespace

TEST_F(N1913aTest, AFetchWithoutInitAnswersNothingAndQueuesStale) {
    EXPECT_EQ(w.ask("*IDN?\n"), "Keysight Technologies,N1913A,MY55001234,A2.01.06\n");
    EXPECT_EQ(w.ask("FETC?\n"), "");
    EXPECT_EQ(error(), "-230,\"Data corrupt or stale\"\n");
    EXPECT_EQ(error(), "+0,\"No error\"\n");
    // One INIT serves any number of fetches until a setting changes. 40 W is 46.0206 dBm, less the
    // 30 dB attenuator 16.0206 dBm.
    EXPECT_EQ(w.ask("INIT\nFETC?\nFETC?\n"), "+1.60205999E+01\n+1.60205999E+01\n");  // dBm after power-on
    EXPECT_EQ(w.ask("SENS:FREQ 450.1MHZ\nFETC?\n"), "");  // a SENSe change makes it stale
    EXPECT_EQ(w.ask("INIT:IMM;:FETC?\n"), "+1.60205999E+01\n");
    // A change of unit also makes the reading stale: the old one is not converted, and INIT is
    // needed again.
    EXPECT_EQ(w.ask("UNIT:POW W\nFETC?\n"), "");
    EXPECT_EQ(w.ask("INIT\nFETC?\n"), "+4.00000000E-02\n");  // 40 W behind 30 dB
    // *RST brings back dBm, so the figure is the first one again.
    EXPECT_EQ(w.ask("*RST\nINIT\nFETC?\n"), "+1.60205999E+01\n");
}

TEST_F(N1913aTest, TheOffsetGivesTheAttenuatorsLossBack) {
    // The sensor sees 0.04 W; the 30 dB offset multiplies it by 1000, back to 40 W.
    EXPECT_EQ(w.ask("UNIT:POW W;:SENS:CORR:GAIN2 30;GAIN2:STAT ON;:INIT;:FETC?\n"), "+4.00000000E+01\n");
    EXPECT_EQ(w.ask("CORR:GAIN2:STAT?;:CORR:GAIN2?;:UNIT:POW?\n"), "1;+3.00000000E+01;W\n");
    w.radio.keyed = false;
    // 1E-07 W with the offset taken off is 1E-10 W at the sensor.
    EXPECT_EQ(w.ask("INIT;:FETC?\n"), "+1.00000000E-07\n");  // the sensor's noise, given back 30 dB
    doubles::DialectOptions o{"n1913a"};
    o.attenuator_db = 40;
    Wire other(o, "*OPC?\n", "+1\n");
    // 40 W behind 40 dB is 4 mW, and an offset of just 30 dB makes that 4 W: the meter trusts the
    // offset it is told, not the real loss.
    EXPECT_EQ(other.ask("UNIT:POW W;:CORR:GAIN2 30;GAIN2:STAT 1;:INIT;:FETC?\n"), "+4.00000000E+00\n");
    EXPECT_EQ(w.ask("CORR:GAIN2 150\n"), "");
    EXPECT_EQ(error(), "-222,\"Data out of range\"\n");
}

TEST_F(N5181aTest, ItsSettingsReachTheRadioAndReadBack) {
    EXPECT_EQ(w.ask("*IDN?\n"), "Agilent Technologies, N5181A, MY49060123, A.01.80\n");
    EXPECT_EQ(w.ask("FREQ 450.1 MHz\nPOW -110 DBM\nOUTP ON\n"), "");
    EXPECT_EQ(w.radio.rf_hz, 450.1e6);
    EXPECT_EQ(w.radio.rf_dbm, -110);
    EXPECT_TRUE(w.radio.rf_on);
    // A frequency comes back with 14 decimals, a level with 8, and a switch as a bare 1 or 0.
    EXPECT_EQ(w.ask("FREQ?;POW?;:OUTP?\n"), "+4.50100000000000E+08;-1.10000000E+02;1\n");
    EXPECT_EQ(w.ask("FM:DEV 3 kHz;:FM:INT:FREQ 1 kHz;:FM:STAT ON;:FM?;:FM:INT:FREQ?;:FM:STAT?\n"),
              "+3.00000000E+03;+1.00000000E+03;1\n");
    EXPECT_EQ(w.ask("OUTP OFF\n"), "");
    EXPECT_FALSE(w.radio.rf_on);
    EXPECT_EQ(error(), "+0,\"No error\"\n");
}

TEST_F(N5181aTest, OptionalNodesMayBeGivenOrLeftOut) {
    for (const char* set : {"FREQ 450100000", "SOUR:FREQ:CW 450.1MHZ", ":source:frequency 4.501E8",
                            "SOURce:FREQuency:CW 450100 KHZ"}) {
        // Moves the frequency away first. Otherwise a form that was ignored would still find the
        // value set by the one before it and pass; the level loop below does the same with -100.
        w.ask("FREQ 100 MHz\n");
        EXPECT_EQ(w.ask(std::string(set) + "\nFREQ?\n"), "+4.50100000000000E+08\n") << set;
    }
    for (const char* set : {"POW -50", "SOUR:POW:LEV:IMM:AMPL -50 DBM", "POWer:AMPLitude -50", "pow:lev -50dbm"}) {
        w.ask("POW -100\n");
        EXPECT_EQ(w.ask(std::string(set) + "\nPOW?\n"), "-5.00000000E+01\n") << set;
    }
    EXPECT_EQ(w.ask("OUTP:STAT ON;STAT?;:OUTP:MOD OFF;:OUTP:MOD:STAT?\n"), "1;0\n");
    EXPECT_EQ(error(), "+0,\"No error\"\n");
}

TEST_F(N5181aTest, ItMeasuresNothingAndRefusesALevelBeyondItsRange) {
    EXPECT_EQ(w.ask("MEAS:POW?\nFETC?\n"), "");
    EXPECT_EQ(error(), "-113,\"Undefined header\"\n");
    EXPECT_EQ(error(), "-113,\"Undefined header\"\n");
    // The refused 20 dBm leaves -110 in place, and the refused 10 GHz leaves 3 GHz, the frequency
    // the generator has had since power-on, as this test sets no other.
    EXPECT_EQ(w.ask("POW -110\nPOW 20\nFREQ 10 GHZ\nPOW?;FREQ?\n"), "-1.10000000E+02;+3.00000000000000E+09\n");
    EXPECT_EQ(error(), "-222,\"Data out of range\"\n");
    EXPECT_EQ(error(), "-222,\"Data out of range\"\n");
    EXPECT_EQ(w.ask("OUTP MAYBE\n"), "");
    EXPECT_EQ(error(), "-104,\"Data type error\"\n");
}
