// The stand-in radio that asks qm4400-sim's monitor, against a fake one on
// 127.0.0.1.
#include <gtest/gtest.h>

#include <cmath>

#include "doubles/Radio.h"
#include "doubles/wire.h"
#include "instrument/fake_scpi.h"

namespace {

// Checks the parser of the radio's address and RelayedRadio, which turns each reading into a query
// to a simulator over TCP and each generator setting into a SOUR command. A FakeScpi plays the
// simulator, with canned answers from this function or from a handler of the test's own, and
// counts the lines and connections it gets. A reading without a usable answer is NaN, or false for
// the carrier.
FakeScpi::Handler simulator() {
    return FakeScpi::standard("TALVO Bench,QM4400-SIM,QM440001,1.30", {{"MEAS:TX:CARR?", "1"},
                                                                        {"MEAS:TX:POW?", "4.62"},
                                                                        {"MEAS:TX:FM:DEV?", "4100"},
                                                                        {"MEAS:RX:SINAD?", "12.25"},
                                                                        {"MEAS:RX:AF:LEV?", "0.5"}});
}

}  // namespace

TEST(RadioAddress, IsTheLoopbacksWithAPort) {
    EXPECT_EQ(doubles::parse_radio_address("tcp:127.0.0.1:5025"), 5025);
    EXPECT_EQ(doubles::parse_radio_address("tcp:localhost:1"), 1);
    // The range ends (0 and 65536), a missing port, another host, a missing scheme and trailing
    // text after the digits.
    for (const char* bad : {"tcp:127.0.0.1:0", "tcp:127.0.0.1:65536", "tcp:127.0.0.1:", "tcp:10.0.0.1:5025",
                            "127.0.0.1:5025", "tcp:127.0.0.1:50x"})
        EXPECT_EQ(doubles::parse_radio_address(bad), -1) << bad;
}

TEST(RelayedRadioRealtime, AsksTheSimulatorsMonitorForEachReadingAndSetsItsGenerators) {
    FakeScpi sim(simulator());
    doubles::RelayedRadio radio(sim.port());
    EXPECT_TRUE(radio.carrier());
    EXPECT_EQ(radio.power_w(), 4.62);
    EXPECT_EQ(radio.deviation_hz(), 4100);
    EXPECT_EQ(radio.sinad_db(), 12.25);
    EXPECT_EQ(radio.audio_v(), 0.5);
    radio.rf_generator(450.1e6, -110, true);
    radio.af_generator(1000, 0.05, false);
    // Setting a generator brings no reply to wait for, so the test waits for the lines to arrive:
    // five queries and two settings.
    std::vector<std::string> lines = sim.received_at_least(7);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "MEAS:TX:CARR?");
    EXPECT_EQ(lines[5], "SOUR:RF:FREQ 450100000;LEV -110;STAT ON");
    EXPECT_EQ(lines[6], "SOUR:AF:FREQ 1000;LEV 0.05;STAT OFF");
    // One connection carries all seven lines.
    EXPECT_EQ(sim.connections(), 1);
}

TEST(RelayedRadioRealtime, AnAnswerThatIsLateIsNoReadingAndNeverTheNextOnes) {
    FakeScpi sim([](const std::string& line) {
        // Answered after 600 ms, while the radio below waits only 200.
        if (line == "MEAS:TX:POW?") return FakeScpi::Answer{"4.62", 600};
        if (line == "MEAS:RX:SINAD?") return FakeScpi::Answer{"12.25"};
        return FakeScpi::Answer{"#####"};  // garbage: no number
    });
    doubles::RelayedRadio radio(sim.port(), 200);
    EXPECT_TRUE(std::isnan(radio.power_w()));
    EXPECT_EQ(radio.sinad_db(), 12.25);  // on a fresh connection: the late 4.62 went with the old one
    // The second connection shows that the timed-out one was dropped; on the old one 4.62 would
    // have been taken for the SINAD.
    EXPECT_EQ(sim.connections(), 2);
    EXPECT_TRUE(std::isnan(radio.audio_v()));
    EXPECT_FALSE(radio.carrier());
}

TEST(RelayedRadioRealtime, WithoutASimulatorEveryReadingIsNone) {
    int port;
    {
        // Started only to obtain a port number that was free a moment ago, and gone at the end of
        // the block.
        FakeScpi gone(simulator());
        port = gone.port();
    }  // nothing listens there now
    doubles::RelayedRadio radio(port, 200);
    EXPECT_TRUE(std::isnan(radio.power_w()));
    EXPECT_FALSE(radio.carrier());
    radio.rf_generator(450e6, -110, true);  // goes nowhere, and says nothing
}
