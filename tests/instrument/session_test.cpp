// A measurement session against a small SCPI instrument on 127.0.0.1: what
// goes out on the line, what comes back, and every way an instrument fails.
#include <gtest/gtest.h>

#include <atomic>

#include "fake_scpi.h"
#include "instrument/session.h"

using namespace instrument;

namespace {

// Drives Session through open, begin and read against FakeScpi, a server in the same process that
// answers each line through a handler and records the lines it got. The profile text names the
// commands, so the recorded lines can be compared word for word with what the profile asks for.
// The order is open, then begin for the setup, then read; a read without begin sends the setup
// itself. Handlers run on the server's thread, so the counters they share with a test are atomic.
// After a late or unusable reply the session stays open and resyncs with *OPC?, while a dropped
// connection closes it.
const char kIdn[] = "TALVO Bench,QM4400-SIM,0042,1.0";

// The sections decide what a session can measure: power, sinad and deviation are there, squelch is
// not. Text in extra lands behind the deviation keys, so it belongs to [deviation] unless it
// starts a section of its own. A text that does not parse fails the running test, but p is
// returned all the same.
Profile profile(const std::string& extra = "", int timeout_ms = 300) {
    Profile p;
    std::string error;
    // A semicolon in init or setup parts commands that go out as lines of their own: *RST;*CLS
    // reaches the instrument as *RST and then *CLS.
    std::string text = "[instrument]\nname = Sim\nmatch = QM4400-SIM\ninit = *RST;*CLS\nerror = SYST:ERR?\n"
                       "timeout_ms = " + std::to_string(timeout_ms) + "\nlevel_max_dbm = -10\n"
                       "[power]\nsetup = RFAN:FREQ {freq_hz}\nquery = MEAS:TX:POW?\n"
                       "[sinad]\nsetup = SOUR:RF:LEV {level_dbm};SOUR:RF:STAT ON\nquery = MEAS:RX:SINAD?\n"
                       "[deviation]\nsetup = SOUR:AF:FREQ {tone_hz};SOUR:AF:STAT {af_on}\nquery = MEAS:TX:FM:DEV?\n"
                       "field = 2\nscale = 0.001\nsettle_ms = 60\naverage = 3\n" + extra;
    EXPECT_TRUE(parse_profile(text, "sim.ins", p, error)) << error;
    return p;
}

// The first four lines belong to open and are cut off. The session must have been opened before,
// because begin() + 4 needs at least four entries. Setup commands get no reply, so nothing tells
// the test that the server has read them; count says how many lines beyond the four to wait for.
std::vector<std::string> after_open(FakeScpi& s, size_t count = 0) {
    std::vector<std::string> all = s.received_at_least(4 + count);
    return std::vector<std::string>(all.begin() + 4, all.end());  // *IDN? *RST *CLS *OPC?
}

}  // namespace

TEST(InstrumentLinkSessionRealtime, OpenAsksIdnTakesTheMatchingProfileSendsItsInitAndWaitsForIt) {
    FakeScpi s(FakeScpi::standard(kIdn));
    Profile other;
    std::string error;
    ASSERT_TRUE(parse_profile("[instrument]\nname = Other\nmatch = ^ACME\n", "o.ins", other, error));
    Session session;
    // The other profile stands first, but its ^ACME does not fit the identity, so the second has
    // to be taken: the match decides, not the place in the list.
    Status st = session.open(s.address(), {other, profile()});
    ASSERT_TRUE(st.ok()) << st.text;
    EXPECT_EQ(session.profile()->name, "Sim");
    EXPECT_EQ(session.idn(), kIdn);
    // *OPC? goes last because its answer comes only when the commands before it are done, here the
    // reset and the clear.
    EXPECT_EQ(s.received(), (std::vector<std::string>{"*IDN?", "*RST", "*CLS", "*OPC?"}));
}

TEST(InstrumentLinkSessionRealtime, AnIdnThatNoProfileMatchesIsSaidWithTheReplyAndTheSessionStaysClosed) {
    FakeScpi s(FakeScpi::standard("ACME,M7010,1,2"));
    Session session;
    Status st = session.open(s.address(), {profile()});
    EXPECT_EQ(st.fault, Fault::kNoProfile);
    EXPECT_NE(st.text.find("ACME,M7010,1,2"), std::string::npos) << st.text;
    EXPECT_FALSE(session.is_open());
}

TEST(InstrumentLinkSessionRealtime, NoInstrumentThereIsUnreachableAtOnceAndABadAddressIsSaidWithTheForms) {
    int free_port;
    {
        // The server takes a port and gives it up at the end of this block, so a connection there
        // is refused rather than left unanswered.
        FakeScpi gone(FakeScpi::standard(kIdn));
        free_port = gone.port();
    }
    Session session;
    int64_t t0 = now_ms();
    Status st = session.open("tcp:127.0.0.1:" + std::to_string(free_port), {profile()});
    EXPECT_EQ(st.fault, Fault::kUnreachable);
    EXPECT_NE(st.text.find("refused"), std::string::npos) << st.text;
    // 250 ms is less than the profile's 300 ms time-out, so a refusal that was waited out would
    // fail here.
    EXPECT_LT(now_ms() - t0, 250);
    st = session.open("gpib:7", {profile()});
    EXPECT_EQ(st.fault, Fault::kBadAddress);
    EXPECT_NE(st.text.find("tcp:HOST[:PORT]"), std::string::npos);
}

TEST(InstrumentLinkSessionRealtime, ASilentInstrumentEndsTheOpenAfterTheLongestProfileTimeout) {
    FakeScpi s([](const std::string&) { return FakeScpi::nothing(); });
    Session session;
    int64_t t0 = now_ms();
    // Which profile applies is unknown until the identity has come, so the longest time-out has to
    // hold for *IDN?: 400 ms here, not the 150 of the first profile.
    Status st = session.open(s.address(), {profile("", 150), profile("", 400)});
    int64_t took = now_ms() - t0;
    EXPECT_EQ(st.fault, Fault::kNoAnswer);
    EXPECT_NE(st.text.find("*IDN?"), std::string::npos) << st.text;
    EXPECT_GE(took, 400);
    EXPECT_LT(took, 400 * 3 + 200);  // the *IDN?, then the *OPC? of the resync
    EXPECT_FALSE(session.is_open());
}

TEST(InstrumentLinkSessionRealtime, BeginSendsTheSetupFilledInAndAReadingAveragesTheFieldScaledWithTheErrorAskedAfterEach) {
    std::atomic<int> n{0};
    FakeScpi s([&](const std::string& line) {
        // The replies run 0,1000 then 0,2000 then 0,3000, and field = 2 takes the part after the
        // comma. A different number each time shows that three readings were averaged and not one
        // repeated.
        if (line == "MEAS:TX:FM:DEV?") return FakeScpi::Answer{"0," + std::to_string(1000 * ++n)};
        return FakeScpi::standard(kIdn)(line);
    });
    Session session;
    ASSERT_TRUE(session.open(s.address(), {profile()}).ok());
    // The deviation setup has no place for level_v or the frequency, so neither 0.05 nor 150e6
    // shows up in the lines below, and the spare option is no fault. No af_on is given, yet
    // {af_on} goes out as ON.
    ASSERT_TRUE(session.begin(Measure::kDeviation, {{"tone_hz", "1000"}, {"level_v", "0.05"}}, 150e6).ok());
    double v = 0;
    int64_t t0 = now_ms();
    Status st = session.read(Measure::kDeviation, v);
    ASSERT_TRUE(st.ok()) << st.text;
    EXPECT_GE(now_ms() - t0, 60) << "settle_ms before the first reading";
    EXPECT_DOUBLE_EQ(v, 2.0);  // (1000 + 2000 + 3000) / 3 Hz, in kHz
    // The setup goes out once. Then average = 3 gives three queries, each followed by its own
    // SYST:ERR?, so an error can be tied to the reading that caused it.
    EXPECT_EQ(after_open(s), (std::vector<std::string>{"SOUR:AF:FREQ 1000", "SOUR:AF:STAT ON", "MEAS:TX:FM:DEV?",
                                                        "SYST:ERR?", "MEAS:TX:FM:DEV?", "SYST:ERR?",
                                                        "MEAS:TX:FM:DEV?", "SYST:ERR?"}));
}

TEST(InstrumentLinkSessionRealtime, ALevelAboveTheCapOrAMissingOptionIsRefusedBeforeAnythingIsSent) {
    FakeScpi s(FakeScpi::standard(kIdn));
    Session session;
    ASSERT_TRUE(session.open(s.address(), {profile()}).ok());
    // The cap is level_max_dbm = -10, and -5 lies above it.
    Status st = session.begin(Measure::kSinad, {{"level_dbm", "-5"}}, 450e6);
    EXPECT_EQ(st.fault, Fault::kRefused);
    EXPECT_NE(st.text.find("-10 dBm"), std::string::npos) << st.text;
    st = session.begin(Measure::kSinad, {{"tone_hz", "1000"}}, 450e6);
    EXPECT_EQ(st.fault, Fault::kRefused);
    EXPECT_NE(st.text.find("level_dbm="), std::string::npos) << st.text;
    st = session.begin(Measure::kSquelch, {}, 450e6);
    EXPECT_EQ(st.fault, Fault::kRefused) << "the profile has no [squelch]";
    // The three refusals must leave the line silent. The last comparison checks it once more: a
    // line sent by a refused begin would stand ahead of SOUR:RF:LEV -110.
    EXPECT_TRUE(after_open(s).empty());
    ASSERT_TRUE(session.begin(Measure::kSinad, {{"level_dbm", "-110"}}, 450e6).ok());
    EXPECT_EQ(after_open(s, 2), (std::vector<std::string>{"SOUR:RF:LEV -110", "SOUR:RF:STAT ON"}));
}

TEST(InstrumentLinkSessionRealtime, AReplyTooLateIsNotTakenForTheNextReadingAfterTheResync) {
    // The first reading comes after the time-out; without the resync every
    // later reading would be one behind.
    std::atomic<int> n{0};
    FakeScpi s([&](const std::string& line) {
        if (line == "MEAS:TX:POW?") {
            int k = ++n;
            // The 11 comes 450 ms after its query, 150 ms past the time-out. The values 11, 22 and
            // 33 tell which query a reply belongs to.
            return FakeScpi::Answer{std::to_string(11 * k), k == 1 ? 450 : 0};
        }
        return FakeScpi::standard(kIdn)(line);
    });
    Session session;
    ASSERT_TRUE(session.open(s.address(), {profile("", 300)}).ok());
    double v = 0;
    Status st = session.read(Measure::kPower, v);
    EXPECT_EQ(st.fault, Fault::kNoAnswer);
    EXPECT_NE(st.text.find("MEAS:TX:POW?"), std::string::npos) << st.text;
    // A time-out alone does not close the session: the connection still serves once the late reply
    // has been read past.
    EXPECT_TRUE(session.is_open());
    ASSERT_TRUE(session.read(Measure::kPower, v).ok());
    EXPECT_EQ(v, 22);
    ASSERT_TRUE(session.read(Measure::kPower, v).ok());
    EXPECT_EQ(v, 33);
}

TEST(InstrumentLinkSessionRealtime, AfterAReplyOutOfStepTheInstrumentsOwnErrorIsAskedOnceAndAddedToTheWords) {
    // Each case: how the reading and the error query are answered, what the
    // technician reads, and the lines that went out after the reading's query.
    const FakeScpi::Answer late{"11", 450}, over{"OVER\n42.0\n", 0, false, false, true};
    const FakeScpi::Answer undefined{"-113,\"Undefined header\""}, silent = FakeScpi::nothing();
    const char no_answer[] = "Sim did not answer MEAS:TX:POW? within 300 ms";
    const char not_a_number[] = "Sim answered \"OVER\" to MEAS:TX:POW?";
    // reading and error answer the first query of each kind; later ones get 22 and no error. text
    // is compared whole, so an instrument error must be added exactly when there is one, and 0 and
    // +0 add nothing. In sent, *OPC? stands ahead of SYST:ERR?, because an old reply still on its
    // way would otherwise be taken for the error. An error query left unanswered puts the line out
    // of step again, hence the second *OPC?.
    struct Case {
        const char* name;
        FakeScpi::Answer reading, error;
        bool error_query;
        Fault fault;
        std::string text;
        std::vector<std::string> sent;
    } cases[] = {
        {"late, with an error", late, undefined, true, Fault::kNoAnswer,
         std::string(no_answer) + "; instrument error: -113,\"Undefined header\"", {"*OPC?", "SYST:ERR?"}},
        {"late, no error", late, {"0,\"No error\""}, true, Fault::kNoAnswer, no_answer, {"*OPC?", "SYST:ERR?"}},
        {"late, +0", late, {"+0,\"No error\""}, true, Fault::kNoAnswer, no_answer, {"*OPC?", "SYST:ERR?"}},
        {"late, the error query unanswered too", late, silent, true, Fault::kNoAnswer, no_answer,
         {"*OPC?", "SYST:ERR?", "*OPC?"}},
        {"late, a profile without an error query", late, undefined, false, Fault::kNoAnswer, no_answer, {"*OPC?"}},
        {"not a number, with an error", over, {"-222,\"Data out of range\""}, true, Fault::kNotANumber,
         std::string(not_a_number) + "; instrument error: -222,\"Data out of range\"", {"*OPC?", "SYST:ERR?"}},
        {"not a number, a profile without an error query", over, undefined, false, Fault::kNotANumber, not_a_number,
         {"*OPC?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> readings{0}, errors{0};
        FakeScpi s([&](const std::string& line) {
            if (line == "MEAS:TX:POW?") return ++readings == 1 ? c.reading : FakeScpi::Answer{"22"};
            if (line == "SYST:ERR?") return ++errors == 1 ? c.error : FakeScpi::Answer{"0,\"No error\""};
            return FakeScpi::standard(kIdn)(line);
        });
        Profile p = profile("", 300);
        // An empty error query stands for a profile without one; the resync is then all that
        // follows the failed reading.
        if (!c.error_query) p.error.clear();
        Session session;
        ASSERT_TRUE(session.open(s.address(), {p}).ok());
        double v = 0;
        int64_t t0 = now_ms();
        Status st = session.read(Measure::kPower, v);
        // At most four waits of 300 ms follow one another: the reading, *OPC?, SYST:ERR? and the
        // second *OPC?. The other 200 ms are slack.
        EXPECT_LT(now_ms() - t0, 300 * 4 + 200);
        EXPECT_EQ(st.fault, c.fault);
        EXPECT_EQ(st.text, c.text);
        // No begin came before this read, so the read sends the power setup first, with 0 for the
        // frequency that was not given.
        std::vector<std::string> sent = {"RFAN:FREQ 0", "MEAS:TX:POW?"};
        sent.insert(sent.end(), c.sent.begin(), c.sent.end());
        EXPECT_EQ(after_open(s, sent.size()), sent);
        // The next reading is its own query's answer, not what was left over.
        ASSERT_TRUE(session.is_open());
        Status next = session.read(Measure::kPower, v);
        ASSERT_TRUE(next.ok()) << next.text;
        // A late 11, or the 42.0 sent together with OVER, would come out here if the resync had
        // left it unread.
        EXPECT_EQ(v, 22);
    }
}

TEST(InstrumentLinkSessionRealtime, GarbageAndInstrumentErrorsStopWithTheInstrumentsReply) {
    std::string power = "12.5";
    std::string error = "0,\"No error\"";
    // The handler holds power and error by reference, so what a case assigns before its read is
    // what the server answers.
    FakeScpi s([&](const std::string& line) {
        if (line == "MEAS:TX:POW?") return FakeScpi::Answer{power};
        if (line == "SYST:ERR?") return FakeScpi::Answer{error};
        return FakeScpi::standard(kIdn)(line);
    });
    Session session;
    // One session serves all the cases, so a refused reading or a reported error must leave it
    // open and in step for the next case.
    ASSERT_TRUE(session.open(s.address(), {profile()}).ok());
    // shown has to appear in the fault's text and is not looked at for kNone. A good number with
    // an error behind it is still a fault. The error code counts by its value: +0 is no error, 01
    // is one.
    struct Case {
        std::string reply, err;
        Fault fault;
        const char* shown;
    } cases[] = {
        {"12.5", "0,\"No error\"", Fault::kNone, ""},
        {"+1.25E+01", "+0,\"No error\"", Fault::kNone, ""},
        {"OVER", "0,\"No error\"", Fault::kNotANumber, "\"OVER\""},
        {"9.91E37", "0,\"No error\"", Fault::kNotANumber, "9.91E37"},
        {"", "0,\"No error\"", Fault::kNotANumber, "\"\""},
        {"12.5", "-230,\"Data corrupt or stale\"", Fault::kInstrumentError, "-230,\"Data corrupt or stale\""},
        {"12.5", "01,\"odd\"", Fault::kInstrumentError, "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply + " / " + c.err);
        power = c.reply;
        error = c.err;
        // The server thread reads these only while a query is on its way.
        double v = 0;
        Status st = session.read(Measure::kPower, v);
        EXPECT_EQ(st.fault, c.fault) << st.text;
        if (c.fault == Fault::kNone) {
            EXPECT_EQ(v, 12.5);
        }
        else EXPECT_NE(st.text.find(c.shown), std::string::npos) << st.text;
    }
}

TEST(InstrumentLinkSessionRealtime, ADroppedConnectionClosesTheSessionAndTheNextOpenConnectsAgain) {
    std::atomic<int> queries{0};
    FakeScpi s([&](const std::string& line) {
        if (line == "MEAS:TX:POW?") {
            // The second query gets no reply; the server closes the connection instead. The count
            // runs on over the reconnect, so the third query is answered again.
            if (++queries == 2) return FakeScpi::Answer{"", 0, false, true};
            return FakeScpi::Answer{"40.0"};
        }
        return FakeScpi::standard(kIdn)(line);
    });
    Session session;
    ASSERT_TRUE(session.open(s.address(), {profile()}).ok());
    double v;
    ASSERT_TRUE(session.read(Measure::kPower, v).ok());
    int64_t t0 = now_ms();
    Status st = session.read(Measure::kPower, v);
    EXPECT_EQ(st.fault, Fault::kGone);
    EXPECT_NE(st.text.find("closed the connection"), std::string::npos) << st.text;
    EXPECT_LT(now_ms() - t0, 250) << "a dropped line is seen at once, not after the time-out";
    EXPECT_FALSE(session.is_open());
    ASSERT_TRUE(session.open(s.address(), {profile()}).ok());
    ASSERT_TRUE(session.read(Measure::kPower, v).ok());
    EXPECT_EQ(v, 40.0);
    // One connection for each open: the failed read did not connect again by itself.
    EXPECT_EQ(s.connections(), 2);
}

TEST(InstrumentLinkSessionRealtime, AWaiterToldToStopEndsTheSettlingWithoutAQuery) {
    // Settling waits for time alone, so it comes here with a negative fd and is cancelled. Waits
    // on the socket carry a real descriptor and go to the poll waiter, which lets open and begin
    // work as usual.
    struct StopOnSettle : Waiter {
        Woke wait(int fd, short events, int64_t deadline) override {
            if (fd < 0) return kCancelled;
            return poll_waiter().wait(fd, events, deadline);
        }
    } stop;
    // The query has an answer ready, so a cancel that went unheeded would show as a good reading
    // and not as a time-out.
    FakeScpi s(FakeScpi::standard(kIdn, {{"MEAS:TX:FM:DEV?", "0,1"}}));
    Session session(stop);
    ASSERT_TRUE(session.open(s.address(), {profile()}).ok());
    ASSERT_TRUE(session.begin(Measure::kDeviation, {{"tone_hz", "1000"}}, 150e6).ok());
    double v;
    EXPECT_EQ(session.read(Measure::kDeviation, v).fault, Fault::kCancelled);
    for (const std::string& line : after_open(s)) EXPECT_NE(line, "MEAS:TX:FM:DEV?");
}
