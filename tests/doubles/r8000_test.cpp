// The Astronics R8000-type test set on its socket, byte for byte.
#include <gtest/gtest.h>

#include "doubles/wire.h"

namespace {

// Sends commands to the r8000 dialect through Wire and compares the replies byte for byte. Each
// reply is a status number, a colon, a text and CR LF, with 0 for success, 1 for busy, 2 for an
// unknown command and 3 for a bad value. kIdn is the reply to the *IDN? marker that Wire adds
// after each request to find where the answers end.
const char kIdn[] = "0:Astronics,R8100,R8100-001234,2.1.0\r\n";

// `ms` is how long readings stay busy after a change; 0 turns that off.
doubles::DialectOptions busy(int ms) {
    doubles::DialectOptions o{"r8000"};
    o.busy_ms = ms;
    return o;
}

}  // namespace

TEST(R8000, EveryCommandIsAnsweredWithItsStatusAndCrLfAndThereIsNoOpc) {
    Wire w(busy(0), "*IDN?\r\n", kIdn);
    ASSERT_TRUE(w.listening());
    struct Case {
        const char* command;
        const char* reply;
    } cases[] = {
        {"GET METER:Measured Power\r\n", "0:46.02\r\n"},
        {"GET MONITOR:Deviation+\r\n", "0:4.100\r\n"},
        {"get monitor:frequency error\r\n", "0:120.0\r\n"},
        {"SET RF:Monitor Frequency=450100000 Hz\r\n", "0:OK\r\n"},
        {"GET RF:Monitor Frequency\r\n", "0:450100000 Hz\r\n"},
        {"SET SYSTEM:Mode Request = Duplex\r\n", "0:OK\r\n"},
        {"GET SYSTEM:Mode Request\r\n", "0:Duplex\r\n"},
        {"*OPC?\r\n", "2:Unknown command\r\n"},
        {"GET METER:Measured Powers\r\n", "2:Unknown command\r\n"},
        {"SET RF:Monitor Frequency=fast\r\n", "3:Bad value\r\n"},
        {"SET RF:Generate Level=5 dBm\r\n", "3:Bad value\r\n"},  // above the generator's -10 dBm
        {"SET RF:Monitor Frequency\r\n", "3:Bad value\r\n"},
    };
    // All cases share one connection and run in order: the GETs of the monitor frequency and the
    // mode expect what the SETs before them stored.
    for (const Case& c : cases) EXPECT_EQ(w.ask(c.command), c.reply) << c.command;
}

TEST(R8000, OnlyCrEndsACommand) {
    Wire w(busy(0), "*IDN?\r\n", kIdn);
    EXPECT_EQ(w.ask("GET RF:\nRF Power\r\n"), "0:Off\r\n");  // the LF was not an end
    EXPECT_EQ(w.ask("GET RF:RF Power\rGET SYSTEM:Mode Request\r"), "0:Off\r\n0:Monitor\r\n");
}

TEST(R8000, ReadingsAreBusyAfterAChangeOfModeOrFrequencyAndDashesWithoutASignal) {
    // Ten minutes, far longer than the test runs, so the busy state cannot end between two
    // requests.
    Wire w(busy(600000), "*IDN?\r\n", kIdn);
    EXPECT_EQ(w.ask("GET METER:Measured Power\r\n"), "0:46.02\r\n");
    EXPECT_EQ(w.ask("SET RF:Monitor Frequency=450.1 MHz\r\nGET METER:Measured Power\r\n"), "0:OK\r\n1:Busy\r\n");
    // Only measurements are held back; a setting can be read back while busy.
    EXPECT_EQ(w.ask("GET MONITOR:Deviation+\r\nGET RF:Monitor Frequency\r\n"), "1:Busy\r\n0:450100000 Hz\r\n");
    Wire idle(busy(0), "*IDN?\r\n", kIdn);
    idle.radio.keyed = false;
    EXPECT_EQ(idle.ask("GET METER:Measured Power\r\nGET MONITOR:Deviation+\r\n"), "0:---\r\n0:---\r\n");
    idle.radio.keyed = true;
    EXPECT_EQ(idle.ask("SET SYSTEM:Mode Request=Generate\r\nGET METER:Measured Power\r\n"), "0:OK\r\n0:---\r\n");
}

TEST(R8000, TheGeneratorsRfPowerIsAToggleAndReachesTheRadioOutsideMonitorMode) {
    Wire w(busy(0), "*IDN?\r\n", kIdn);
    EXPECT_EQ(w.ask("SET RF:Generate Frequency=450100000 Hz\r\nSET RF:Generate Level=-110 dBm\r\n"),
              "0:OK\r\n0:OK\r\n");
    EXPECT_EQ(w.ask("DO RF:RF Power\r\nGET RF:RF Power\r\n"), "0:OK\r\n0:On\r\n");
    EXPECT_FALSE(w.radio.rf_on);  // Monitor mode: the generator is not on the socket
    // Nothing is set again here: the change of mode alone has to pass on the frequency, level and
    // on state chosen earlier.
    w.ask("SET SYSTEM:Mode Request=Generate\r\n");
    EXPECT_TRUE(w.radio.rf_on);
    EXPECT_EQ(w.radio.rf_hz, 450.1e6);
    EXPECT_EQ(w.radio.rf_dbm, -110);
    EXPECT_EQ(w.ask("DO RF:RF Power\r\nGET RF:RF Power\r\n"), "0:OK\r\n0:Off\r\n");
    EXPECT_FALSE(w.radio.rf_on);
}
