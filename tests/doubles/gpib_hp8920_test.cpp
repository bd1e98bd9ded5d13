// The GPIB adapter and the HP 8920A-type test set behind it, over a socket,
// byte for byte.
#include <gtest/gtest.h>

#include "doubles/wire.h"

namespace {

// The instrument ends its lines with LF alone, while the adapter's own answers below end with CR
// LF, so the expected bytes also show which of the two spoke.
const std::string kIdn = "Hewlett-Packard,8920A,3501A01234,A.14.00\n";
// The instrument answers with this huge number where it has nothing to measure. It is an ordinary
// reply, and no error is queued for it.
const std::string kNoReading = "+9.91000000E+37\n";

// Sets the adapter up as controller, addressed to 14 and reading back after every line, so that
// the tests can talk to the instrument as if it were on the socket itself. The GpibAdapter tests
// build their own Wire instead, because they need the adapter as it is before this set-up.
class Hp8920Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.listening());
        ASSERT_EQ(w.ask("++mode 1\n++addr 14\n++auto 1\n"), "");
    }
    std::string error() { return w.ask("SYST:ERR?\n"); }
    Wire w{{"hp8920"}, kAdapterMarker, kAdapterReply};
};

}  // namespace

// ---- the adapter ------------------------------------------------------------

TEST(GpibAdapter, NothingReachesTheInstrumentUntilTheAdapterIsSetUp) {
    Wire w({"hp8920"}, kAdapterMarker, kAdapterReply);
    ASSERT_TRUE(w.listening());
    EXPECT_EQ(w.ask("*IDN?\n"), "");              // no one addressed: it goes nowhere
    EXPECT_EQ(w.ask("++addr 14\n*IDN?\n"), "");   // still not the controller
    EXPECT_EQ(w.ask("++mode 1\n*IDN?\n"), "");    // heard now, but never read back (++auto 0)
    // This collects the answer to the *IDN? of the line before, which waited in the instrument.
    EXPECT_EQ(w.ask("++read eoi\n"), kIdn);
    EXPECT_EQ(w.ask("++read eoi\n"), "");         // read once
    EXPECT_EQ(w.ask("++auto 1\n*IDN?\n"), kIdn);  // read after every line
    EXPECT_EQ(w.ask("++addr 13\n*IDN?\n"), "");   // no instrument at 13
}

TEST(GpibAdapter, SaysItsSettingsIgnoresBadValuesAndRefusesUnknownCommands) {
    Wire w({"hp8920"}, kAdapterMarker, kAdapterReply);
    EXPECT_EQ(w.ask("++mode\n++addr\n++auto\n"), "0\r\n0\r\n0\r\n");
    EXPECT_EQ(w.ask("++mode 1\n++addr 14\n++auto 1\n++mode\n++addr\n++auto\n"), "1\r\n14\r\n1\r\n");
    // 31 is above the highest address, 30, x is no number and 2 is no mode. All three are passed
    // over without a reply, so just the two queries answer, with the earlier values.
    EXPECT_EQ(w.ask("++addr 31\n++addr x\n++mode 2\n++addr\n++mode\n"), "14\r\n1\r\n");
    EXPECT_EQ(w.ask("++eoi 1\n++eos 2\n++ifc\n++read_tmo_ms 500\n"), "");
    EXPECT_EQ(w.ask("++bogus\n++\n"), "Unrecognized command\r\nUnrecognized command\r\n");
}

TEST(GpibAdapter, ClrDropsWhatTheInstrumentHadToSay) {
    Wire w({"hp8920"}, kAdapterMarker, kAdapterReply);
    // With ++auto still 0 the identity waits in the instrument, and ++clr discards it before the
    // read.
    EXPECT_EQ(w.ask("++mode 1\n++addr 14\n*IDN?\n++clr\n++read eoi\n"), "");
    // Mode and address are not sent again: ++clr leaves the adapter's own settings as they were.
    EXPECT_EQ(w.ask("*IDN?\n++read eoi\n"), kIdn);
}

TEST(GpibAdapter, TheInstrumentsAddressIsAnOption) {
    doubles::DialectOptions o{"hp8920"};
    o.gpib_address = 7;
    Wire w(o, kAdapterMarker, kAdapterReply);
    EXPECT_EQ(w.ask("++mode 1\n++addr 14\n++auto 1\n*IDN?\n"), "");
    // Mode and auto carry over from the line before, so the address alone makes the difference.
    EXPECT_EQ(w.ask("++addr 7\n*IDN?\n"), kIdn);
}

// ---- the test set ----------------------------------------------------------

TEST_F(Hp8920Test, CommonCommandsAnswerInItsStyle) {
    EXPECT_EQ(w.ask("*IDN?\n"), kIdn);
    EXPECT_EQ(w.ask("*OPC?\n"), "+1\n");
    EXPECT_EQ(error(), "+0,\"No error\"\n");
    EXPECT_EQ(w.ask("MEAS:RFR:PWR?\n"), "");
    EXPECT_EQ(error(), "-113,\"Undefined header\"\n");
}

// The cases run in order on one instrument, and each builds on the screen, detector and input left
// by those before it. Moving or removing one changes what the later ones should read. With the RMS
// detector, for instance, the 4100 Hz peak reads 4100/sqrt(2) = 2899.1378.
TEST_F(Hp8920Test, EachReadingNeedsItsScreenAndAnalyzerSettingsOrIsNoReading) {
    struct Case {
        const char* commands;
        std::string reply;
    } cases[] = {
        {"MEAS:RFR:POW?\n", kNoReading},  // after power-on the RX screen is up
        {"DISP TX\nMEAS:RFR:POW?\n", "+4.00000000E+01\n"},
        {"MEAS:RFR:FREQ:ERR?\n", "+1.20000000E+02\n"},
        {"MEAS:AFR:FM?\n", "+4.10000000E+03\n"},  // FM Demod is the AF analyzer's input at first
        {"AFAN:DET 'RMS'\nMEAS:AFR:FM?\n", "+2.89913780E+03\n"},
        {"AFAN:INP 'Audio In'\nAFAN:DET 'Pk+-/2'\nMEAS:AFR:FM?\n", kNoReading},
        {"MEAS:AFR:SINAD?\n", kNoReading},  // not on the TX screen
        {"DISP RX\nMEAS:AFR:SINAD?\n", kNoReading},  // AC Level is selected
        {"MEAS:AFR:SEL 'SINAD'\nMEAS:AFR:SINAD?\n", "+1.25000000E+01\n"},
        {"MEAS:AFR:ACL?\n", "+5.00000000E-01\n"},
        {"DISP TX\nMEAS:AFR:ACL?\n", kNoReading},
    };
    for (const Case& c : cases) EXPECT_EQ(w.ask(c.commands), c.reply) << c.commands;
    EXPECT_EQ(error(), "+0,\"No error\"\n");
}

TEST_F(Hp8920Test, WithoutACarrierOrAudioThereIsNoReading) {
    w.radio.keyed = false;
    w.radio.audio = 0;
    EXPECT_EQ(w.ask("DISP TX;AFAN:INP 'FM Demod';:MEAS:RFR:POW?;:MEAS:AFR:FM?\n"), "+9.91000000E+37;+9.91000000E+37\n");
    // A silent receiver has no SINAD to give, but its AC level is a true reading of 0 V. ACL?
    // continues from MEAS:AFR, and replies to queries on one line are joined by semicolons.
    EXPECT_EQ(w.ask("DISP RX;AFAN:INP 'Audio In';:MEAS:AFR:SEL 'SINAD';:MEAS:AFR:SINAD?;ACL?\n"),
              "+9.91000000E+37;+0.00000000E+00\n");
}

TEST_F(Hp8920Test, QuotedNamesTakeBlanksAndSemicolonsAndRelativeHeadersFollowTheLast) {
    EXPECT_EQ(w.ask("AFAN:INP 'Audio In';DET 'Pk+-/2';FILT1 '<20Hz HPF';:AFAN:INP?;DET?;FILT1?\n"),
              "\"Audio In\";\"Pk+-/2\";\"<20Hz HPF\"\n");
    // The name is given back in the instrument's own spelling, not as it was sent.
    EXPECT_EQ(w.ask("MEAS:AFR:SEL 'sinad';SEL?\n"), "\"SINAD\"\n");  // any case
    // The semicolon stands inside quotes, so it belongs to the name and does not end the command.
    EXPECT_EQ(w.ask("MEAS:AFR:SEL 'AC;Level'\n"), "");
    EXPECT_EQ(error(), "-224,\"Illegal parameter value\"\n");
}

TEST_F(Hp8920Test, BadSettingsQueueTheirErrorAndChangeNothing) {
    struct Case {
        const char* command;
        const char* error;
    } cases[] = {
        {"AFAN:DET 'Peak'\n", "-224,\"Illegal parameter value\"\n"},
        {"AFAN:DET RMS\n", "-104,\"Data type error\"\n"},
        {"DISP SCOPE\n", "-224,\"Illegal parameter value\"\n"},
        {"RFG:AMPL -10 DBM\n", "-222,\"Data out of range\"\n"},  // RF Out gives -19 dBm at most
        {"RFG:AMPL -100 V\n", "-131,\"Invalid suffix\"\n"},
        {"RFG:FREQ\n", "-109,\"Missing parameter\"\n"},
        {"MEAS:RFR:POW? 1\n", "-108,\"Parameter not allowed\"\n"},
    };
    // The error is read straight after its command; one left in the queue would show up against
    // the next case.
    for (const Case& c : cases) {
        EXPECT_EQ(w.ask(c.command), "") << c.command;
        EXPECT_EQ(error(), c.error) << c.command;
    }
    // These are the power-on values, which shows that none of the refused settings above got
    // through.
    EXPECT_EQ(w.ask("AFAN:DET?;:DISP?;:RFG:AMPL?\n"), "\"Pk+\";RX;-8.00000000E+01\n");
    EXPECT_EQ(w.ask("RFG:OUTP 'Dupl';AMPL -10 DBM;AMPL?\n"), "-1.00000000E+01\n");  // DUPLEX OUT goes higher
}

TEST_F(Hp8920Test, TheGeneratorsReachTheRadioOnlyOnTheirSocketsAndRstSwitchesThemOff) {
    w.ask("RFG:FREQ 450.1 MHZ;AMPL -110 DBM;AMPL:STAT ON\n");
    EXPECT_EQ(w.radio.rf_hz, 450.1e6);
    EXPECT_EQ(w.radio.rf_dbm, -110);
    EXPECT_TRUE(w.radio.rf_on);
    w.ask("RFG:OUTP 'Dupl'\n");
    // The generator is still switched on; the radio just no longer hears it. That is why going
    // back to 'RF Out' below is enough, with no second STAT ON.
    EXPECT_FALSE(w.radio.rf_on);  // DUPLEX OUT is not where the radio is
    w.ask("AFG1:FREQ 1 KHZ;LEV 50 MV;LEV:STAT ON\n");
    EXPECT_FALSE(w.radio.af_on);  // AFGen1 still modulates the generator
    w.ask("AFG1:DEST 'Audio Out'\n");
    EXPECT_TRUE(w.radio.af_on);
    EXPECT_EQ(w.radio.af_hz, 1000);
    // 50 mV has to be scaled to volts, so the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(w.radio.af_v, 0.05);
    w.ask("RFG:OUTP 'RF Out'\n");
    // Asserted, because the check after *RST would prove nothing if the generator were off
    // already.
    ASSERT_TRUE(w.radio.rf_on);
    EXPECT_EQ(w.ask("*RST;*OPC?\n"), "+1\n");
    EXPECT_FALSE(w.radio.rf_on);
    EXPECT_FALSE(w.radio.af_on);
}
