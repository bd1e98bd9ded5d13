// The transports: addresses, reply lines as they come over the wire, the
// RS-232 line on a pseudo-terminal, and liblxi kept off the terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <lxi.h>
#include <poll.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fake_scpi.h"
#include "instrument/library_output.h"
#include "instrument/lxi_library.h"
#include "instrument/transport.h"

using namespace instrument;

// Checks the layer under the session, from the text of an address down to the bytes on a line.
// parse_address fills an Address, connect turns that into a transport, and send and receive then
// work against a deadline on the now_ms() clock. The far end is FakeScpi for TCP and the master
// side of a pseudo-terminal for serial; LineFramer is also tried alone. The liblxi tests touch
// state of the whole process, descriptor 2 and SIGPIPE, so the one that swaps descriptor 2 has to
// put it back.
TEST(InstrumentAddress, TheFourFormsAndTheirDefaults) {
    // port_or_baud serves two fields: it is compared with port for TCP and with baud for serial,
    // and is not looked at for the other links. The brackets in tcp:[::1]:5025 part the host's own
    // colons from the one before the port, and are dropped from host.
    struct Case {
        const char* text;
        Link link;
        const char* host;
        const char* device;
        int port_or_baud;
        pc::SerialFlow flow;
    } good[] = {
        {"tcp:192.168.1.20", Link::kTcp, "192.168.1.20", "", 5025, pc::SerialFlow::kNone},
        {"tcp:monitor.lab:5555", Link::kTcp, "monitor.lab", "", 5555, pc::SerialFlow::kNone},
        {"tcp:[::1]:5025", Link::kTcp, "::1", "", 5025, pc::SerialFlow::kNone},
        {"vxi11:192.168.1.21", Link::kVxi11, "192.168.1.21", "inst0", 0, pc::SerialFlow::kNone},
        {"vxi11:192.168.1.22/gpib0,14", Link::kVxi11, "192.168.1.22", "gpib0,14", 0, pc::SerialFlow::kNone},
        {"vxi11:cma180.lab/hislip0", Link::kVxi11, "cma180.lab", "hislip0", 0, pc::SerialFlow::kNone},
        {"serial:/dev/ttyUSB1", Link::kSerial, "", "/dev/ttyUSB1", 9600, pc::SerialFlow::kNone},
        {"serial:/dev/ttyS0,19200", Link::kSerial, "", "/dev/ttyS0", 19200, pc::SerialFlow::kNone},
        {"serial:/dev/ttyS0,19200,rtscts", Link::kSerial, "", "/dev/ttyS0", 19200, pc::SerialFlow::kRtsCts},
        {"serial:/dev/ttyS0,xonxoff", Link::kSerial, "", "/dev/ttyS0", 9600, pc::SerialFlow::kXonXoff},
        {"usbtmc:/dev/usbtmc0", Link::kUsbtmc, "", "/dev/usbtmc0", 0, pc::SerialFlow::kNone},
    };
    for (const Case& c : good) {
        Address a;
        std::string error;
        ASSERT_TRUE(parse_address(c.text, a, error)) << c.text << ": " << error;
        EXPECT_EQ(a.link, c.link) << c.text;
        EXPECT_EQ(a.host, c.host) << c.text;
        EXPECT_EQ(a.device, c.device) << c.text;
        if (c.link == Link::kTcp) {
            EXPECT_EQ(a.port, c.port_or_baud);
        }
        if (c.link == Link::kSerial) {
            EXPECT_EQ(a.baud, c.port_or_baud);
        }
        EXPECT_EQ(a.flow, c.flow) << c.text;
    }
    // Ports 0 and 70000 are out of range, 50x has a letter behind its digits, and 9601 is no usual
    // serial rate. Serial options in the wrong order or given twice are refused; the last one does
    // not win. A serial or USBTMC device has to be a path, so ttyUSB0 alone will not do.
    for (const char* bad : {"", "192.168.1.20", "gpib:7", "tcp:", "tcp:host:0", "tcp:host:70000", "tcp:host:50x",
                            "tcp:[::1", "vxi11:", "vxi11:/inst0", "vxi11:host/", "serial:ttyUSB0",
                            "serial:/dev/ttyUSB0,9601", "serial:/dev/ttyUSB0,fast", "serial:/dev/ttyUSB0,rtscts,9600",
                            "serial:/dev/ttyUSB0,rtscts,xonxoff", "serial:/dev/ttyUSB0,9600,9600", "usbtmc:usbtmc0"}) {
        Address a;
        std::string error;
        EXPECT_FALSE(parse_address(bad, a, error)) << bad;
        // The address is quoted whole, so even the empty one shows up, as a pair of quotes.
        EXPECT_NE(error.find(std::string("\"") + bad + "\""), std::string::npos) << error;
    }
}

TEST(InstrumentAddress, AStemBeforeTheLinkNamesTheProfile) {
    struct Case {
        const char* text;
        const char* stem;
        const char* rest;
    } cases[] = {
        {"hp8903b@serial:/dev/ttyUSB1", "hp8903b", "serial:/dev/ttyUSB1"},
        {"n5181a@tcp:10.0.0.5", "n5181a", "tcp:10.0.0.5"},
        {"tcp:10.0.0.5", "", "tcp:10.0.0.5"},
        {"tcp:user@host", "", "tcp:user@host"},  // an '@' after the link's colon is the address's own
    };
    for (const Case& c : cases) {
        std::string stem, rest;
        // There is no failure to report: without a stem, stem comes out empty and rest is the
        // whole text.
        split_stem(c.text, stem, rest);
        EXPECT_EQ(stem, c.stem) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST(InstrumentLineFramer, LinesEndAtLfOrAtCrAndWhatIsDroppedIsCounted) {
    LineFramer f;
    // The length is passed because the text holds NULs: 14 written characters and the literal's
    // closing NUL make 15. The literal is split because \0 followed by the digit 0 would be read
    // as one octal escape, and the 0 of 0,1 would be lost.
    f.add("12.5\r\n\0\0" "0,1\n-3", 15);
    std::string line;
    ASSERT_TRUE(f.next(line));
    EXPECT_EQ(line, "12.5");
    ASSERT_TRUE(f.next(line));
    EXPECT_EQ(line, "0,1");
    EXPECT_FALSE(f.next(line)) << "a line without its end waits";
    EXPECT_EQ(f.clear(), 1) << "a part line counts as one";
    // CR line ends, with an LF after some of them.
    f.add("0:46.02\r\n0:OK\r1:bu", 19);
    ASSERT_TRUE(f.next(line, Eol::kCr));
    EXPECT_EQ(line, "0:46.02");
    // The LF of the first CR LF now stands ahead of 0:OK. It must neither become part of that line
    // nor make an empty one.
    ASSERT_TRUE(f.next(line, Eol::kCr));
    EXPECT_EQ(line, "0:OK");
    EXPECT_EQ(f.clear(Eol::kCr), 1);
    f.add("a\nb\n", 4);
    EXPECT_EQ(f.clear(), 2);
    f.add("a\r\n", 3);
    EXPECT_EQ(f.clear(Eol::kCr), 1) << "an LF after the CR is no line of its own";
}

TEST(InstrumentLinkTcpRealtime, RepliesComeAsLinesWithoutCrAndNulPaddingHoweverTheyAreCut) {
    // The cuts fall in awkward places. The first reply ends after 0,1 without a line end, the
    // second starts with the LF that ends it and goes on with -3, and the third brings E+01 40 ms
    // later, so the last line has to be put together as -3E+01. The last flag in each answer sends
    // the text as it stands.
    FakeScpi s([](const std::string& line) {
        if (line == "A?") return FakeScpi::Answer{std::string("12.5\r\n\0\0" "0,1\r", 11), 0, false, false, true};
        if (line == "B?") return FakeScpi::Answer{"\n-3", 0, false, false, true};
        if (line == "C?") return FakeScpi::Answer{"E+01\n", 40, false, false, true};
        return FakeScpi::nothing();
    });
    Address a;
    std::string error;
    ASSERT_TRUE(parse_address(s.address(), a, error));
    auto t = connect(a, 500, poll_waiter(), error);
    ASSERT_TRUE(t) << error;
    int64_t deadline = now_ms() + 1000;
    // All three queries go out before anything is read, so the replies run together in one stream.
    for (const char* q : {"A?", "B?", "C?"}) ASSERT_EQ(t->send(q, deadline), Io::kOk);
    std::string line;
    ASSERT_EQ(t->receive(line, deadline), Io::kOk);
    EXPECT_EQ(line, "12.5");
    ASSERT_EQ(t->receive(line, deadline), Io::kOk);
    EXPECT_EQ(line, "0,1");
    ASSERT_EQ(t->receive(line, deadline), Io::kOk);
    EXPECT_EQ(line, "-3E+01");
    EXPECT_EQ(s.received(), (std::vector<std::string>{"A?", "B?", "C?"}));
    // Nothing more: the wait ends at the deadline.
    int64_t t0 = now_ms();
    EXPECT_EQ(t->receive(line, t0 + 100), Io::kTimedOut);
    EXPECT_GE(now_ms() - t0, 100);
}

TEST(InstrumentLinkTcpRealtime, ResyncReadsPastTheLateRepliesToTheOneOfItsOpc) {
    FakeScpi s([](const std::string& line) {
        if (line == "*OPC?") return FakeScpi::Answer{"1"};
        // The 7.5 comes after 150 ms, while the receive below gives up after 50, so it is still on
        // its way when the resync starts.
        if (line == "SLOW?") return FakeScpi::Answer{"7.5", 150};
        return FakeScpi::Answer{"1"};  // a reading that looks like *OPC?'s answer
    });
    Address a;
    std::string error;
    ASSERT_TRUE(parse_address(s.address(), a, error));
    auto t = connect(a, 500, poll_waiter(), error);
    ASSERT_TRUE(t);
    std::string line;
    ASSERT_EQ(t->send("SLOW?", now_ms() + 500), Io::kOk);
    EXPECT_EQ(t->receive(line, now_ms() + 50), Io::kTimedOut);
    ASSERT_EQ(resync(*t, 500), Io::kOk);
    ASSERT_EQ(t->send("X?", now_ms() + 500), Io::kOk);
    ASSERT_EQ(t->receive(line, now_ms() + 500), Io::kOk);
    EXPECT_EQ(line, "1");
    // The reply to X? and that to *OPC? are both 1, so the value alone proves nothing. A 1 left
    // over from the resync would show as a second line here.
    EXPECT_EQ(t->receive(line, now_ms() + 100), Io::kTimedOut) << "nothing left over: " << line;
}

TEST(InstrumentLinkSerialRealtime, LinesGoOutWithLfAndRepliesComeBackCleanOnAPseudoTerminal) {
    // The test holds the master side and plays the instrument; the transport opens the other side
    // by its name. O_NOCTTY keeps the terminal from becoming the controlling one of the test
    // program.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    // grantpt and unlockpt have to come before the other side is opened, which fails while it is
    // locked.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string device = ptsname(master);
    Address a;
    std::string error;
    ASSERT_TRUE(parse_address("serial:" + device + ",19200", a, error)) << error;
    auto t = connect(a, 500, poll_waiter(), error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->send("MEAS:TX:POW?", now_ms() + 500), Io::kOk);
    std::string got;
    pollfd p{master, POLLIN, 0};
    // A read may bring only part of the command, so the pieces are gathered until the LF. Half a
    // second of silence or a failed read ends the loop, and the comparison below then fails.
    while (got.find('\n') == std::string::npos && poll(&p, 1, 500) == 1) {
        char buf[64];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, "MEAS:TX:POW?\n");
    ASSERT_EQ(write(master, "49.7\r\n", 6), 6);
    std::string line;
    ASSERT_EQ(t->receive(line, now_ms() + 500), Io::kOk);
    EXPECT_EQ(line, "49.7");
    // Nothing more: the wait ends at the deadline.
    EXPECT_EQ(t->receive(line, now_ms() + 50), Io::kTimedOut);
    // The lead pulled: said at once, not spun on.
    close(master);
    // With the master closed the line is hung up. 200 ms is far below the 1000 ms deadline, so
    // waiting it out would fail.
    int64_t t0 = now_ms();
    EXPECT_EQ(t->receive(line, now_ms() + 1000), Io::kGone);
    EXPECT_LT(now_ms() - t0, 200);
    EXPECT_NE(t->error().find("the line has gone"), std::string::npos) << t->error();
}

// liblxi prints its failures on standard error; nothing of that may reach
// the terminal behind the screen.
TEST(InstrumentLinkLibraryRealtime, WhatLiblxiPrintsIsCaughtAndStandardErrorStaysSilent) {
    // What is already buffered goes out to the real standard error before the swap, or it would be
    // counted as a leak.
    fflush(stderr);
    int watch = memfd_create("stderr-watch", 0);
    // This copy is the only way back to the real standard error once dup2 has put the memory file
    // in its place.
    int saved = dup(2);
    dup2(watch, 2);

    FakeScpi s([](const std::string&) { return FakeScpi::nothing(); });
    std::string loading;
    const LxiCalls* lxi = lxi_calls(loading);
    ASSERT_TRUE(lxi) << loading;
    // quietly hands back what was printed while the function ran. The server never answers, so the
    // receive is sure to time out and give liblxi something to print.
    std::string said = quietly([&] {
        int dev = lxi->connect("127.0.0.1", s.port(), nullptr, 500, RAW);
        char buf[16];
        lxi->receive(dev, buf, sizeof buf, 100);  // times out, and says so
        lxi->disconnect(dev);
    });
    // And a VXI-11 instrument that is not there.
    Address a;
    std::string error;
    ASSERT_TRUE(parse_address("vxi11:127.0.0.1", a, error));
    int64_t t0 = now_ms();
    auto t = connect(a, 300, poll_waiter(), error);
    EXPECT_FALSE(t);
    EXPECT_NE(error.find("vxi11:127.0.0.1: no VXI-11 instrument answers there"), std::string::npos) << error;
    // Within its time-out, whatever liblxi would have done without a port mapper there.
    EXPECT_LT(now_ms() - t0, 1000);

    // Text still in the buffer has to reach the memory file before descriptor 2 is put back, or a
    // leak would go unseen.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // The offset of the end is the number of bytes written, so 0 means that nothing got past
    // quietly.
    off_t written = lseek(watch, 0, SEEK_END);
    close(watch);
    EXPECT_EQ(written, 0) << "something reached standard error";
    // Without this, a liblxi that printed nothing would pass the check above as well.
    EXPECT_NE(said.find("Timeout"), std::string::npos) << "caught: " << said;
}

TEST(InstrumentLinkLibrary, AMissingLiblxiIsSaidWithThePackageToInstall) {
    LxiCalls calls;
    std::string error;
    EXPECT_FALSE(load_lxi("libtirpc.so.3", "liblxi-not-here.so.1", calls, error));
    // rfind with position 0 finds the text only at the very start, which makes this a prefix
    // check; what follows "cannot open" is left open.
    EXPECT_EQ(error.rfind("VXI-11 needs liblxi (Debian's liblxi1 and libtirpc3): liblxi-not-here.so.1: cannot open", 0), 0u)
        << error;
    // Now the other library is missing, and the error has to name that one.
    EXPECT_FALSE(load_lxi("libtirpc-not-here.so.3", "liblxi.so.1", calls, error));
    EXPECT_NE(error.find("libtirpc-not-here.so.3"), std::string::npos) << error;
}

TEST(InstrumentLinkLibraryRealtime, ALibraryWritingIntoADroppedConnectionDoesNotEndTheProgram) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // With its peer closed, a write to pair[0] fails and raises SIGPIPE.
    close(pair[1]);
    ssize_t n = 0;
    quietly([&] { n = write(pair[0], "x", 1); });  // SIGPIPE's default would end the tests here
    EXPECT_EQ(n, -1);
    // A signal raised while blocked stays pending and is delivered when it is unblocked. So it is
    // not enough that the program outlived the write: quietly must also have taken the signal
    // away.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "left to strike later";
    close(pair[0]);
}
