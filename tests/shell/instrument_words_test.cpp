// The message line's words for the instrument connected at start: the
// address as given, what became of it, and never more than the 80 columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/instrument_words.h"

using instrument::Fault;
using instrument::Status;

TEST(InstrumentWords, ConnectingNamesTheAddressAsGivenAndAlwaysEndsWithTheDots) {
    EXPECT_EQ(connecting_words("tcp:bench-monitor"), " Connecting to tcp:bench-monitor ...");
    EXPECT_EQ(connecting_words("serial:/dev/ttyUSB1,19200"), " Connecting to serial:/dev/ttyUSB1,19200 ...");
    const std::string fits(61, 'a'), longer = "tcp:" + std::string(100, 'h');
    EXPECT_EQ(connecting_words(fits).size(), 80u);
    EXPECT_EQ(connecting_words(fits), " Connecting to " + fits + " ...");
    EXPECT_EQ(connecting_words(longer), " Connecting to " + longer.substr(0, 61) + " ...");
}

TEST(InstrumentWords, WhatTheAttemptCameTo) {
    const std::string a = "tcp:bench7";
    const struct {
        Status status;
        std::vector<std::string> problems;
        std::string said;
    } cases[] = {
        {{}, {}, ""},
        {{}, {"targets.txt line 4: no such screen \"Genral\""}, " targets.txt line 4: no such screen \"Genral\""},
        // The transport's words start with the address: it is named once.
        {{Fault::kUnreachable, a + ": Connection refused"}, {"ignored"},
         " Instrument tcp:bench7: Connection refused; working without it"},
        {{Fault::kNoProfile, "no instrument profile matches \"AC\""}, {},
         " Instrument tcp:bench7: no instrument profile matches \"AC\"; working without it"},
        // Esc in the reply's wait, and in the wait for the connection itself.
        {{Fault::kCancelled, "stopped"}, {}, " Instrument tcp:bench7: stopped; working without it"},
        {{Fault::kUnreachable, a + ": cancelled"}, {}, " Instrument tcp:bench7: stopped; working without it"},
    };
    for (const auto& c : cases) EXPECT_EQ(connected_words(a, c.status, c.problems), c.said) << c.status.text;
}

TEST(InstrumentWords, ALongOutcomeIsCutAtTheEndOfTheLine) {
    const std::string a = "serial:/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0";
    std::string said = connected_words(a, {Fault::kUnreachable, a + ": No such file or directory"}, {});
    EXPECT_EQ(said, (" Instrument " + a).substr(0, 80));
    std::string problem = connected_words(a, {}, {std::string(120, 'p')});
    EXPECT_EQ(problem, " " + std::string(79, 'p'));
}
