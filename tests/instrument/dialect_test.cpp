// A session with instruments of other habits than SCPI's own, against the
// small instrument on 127.0.0.1: readings that need asking again, states
// with a threshold, an instrument that answers every command, CR line ends,
// a line that comes unasked, a profile named by the address, units.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "fake_scpi.h"
#include "instrument/session.h"

using namespace instrument;

namespace {

// Each test runs a Session over loopback TCP against a FakeScpi whose handler scripts the replies,
// with profiles parsed from text written in the test. The usual path is open, then begin for one
// measure with its target unit, then read. The checks compare the value or Status that comes back
// and the exact lines the instrument received, so a command too many, too few or out of order
// fails. Handlers run on the fake's own thread, so what they share with the test body sits behind
// a mutex or is atomic. Clearing the received lines between phases lets each phase be compared
// from an empty list.
Profile profile(const std::string& text, const std::string& file = "meter.ins") {
    Profile p;
    std::string error;
    EXPECT_TRUE(parse_profile(text, file, p, error)) << error;
    return p;
}

// The lines after the first `skip`.
std::vector<std::string> after(FakeScpi& s, size_t skip, size_t count) {
    // Waits for skip + count lines but hands back everything received, so an extra line also
    // breaks the comparison. With skip 2 and count 3 it waits for five lines; if fewer than two
    // came in time, the min keeps the iterator within the vector and the result is empty.
    std::vector<std::string> all = s.received_at_least(skip + count);
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(skip, all.size())), all.end());
}

// Answers each query in turn from `replies` (the last one again when they run out).
struct Replies {
    // set() is called by the test and take() by the fake's serving thread, so both hold this lock.
    std::mutex lock;
    std::vector<std::string> replies;
    size_t next = 0;
    void set(std::vector<std::string> r) {
        std::lock_guard<std::mutex> l(lock);
        replies = std::move(r);
        next = 0;
    }
    std::string take() {
        std::lock_guard<std::mutex> l(lock);
        // The empty check comes first because size() - 1 would wrap round on an empty list. next
        // runs on past the end and is clamped: with three replies the fourth call has index 3,
        // min(3, 2) is 2, and the third reply is given again.
        return replies.empty() ? "" : replies[std::min(next++, replies.size() - 1)];
    }
};

// Ends in a newline so that a test can append a [section] directly. METER is found in the identity
// "ACME,METER,1,1" that the handlers give.
const char kMeter[] = "[instrument]\nname = Meter\nmatch = METER\ntimeout_ms = 1000\n";

}  // namespace

TEST(InstrumentDialect, AnInvalidReadingIsAskedAgainAfterTheSettlingUpToRetryTimesThenTheRunStops) {
    // Declared before the fake on purpose: locals are destroyed in reverse order, so the fake
    // joins its thread before the replies that its handler refers to are gone.
    Replies r;
    FakeScpi s([&](const std::string& line) {
        // Replies are taken for READ? alone. The identity and sync queries of open() go to the
        // standard handler and use up none of the script.
        if (line == "READ?") return FakeScpi::Answer{r.take()};
        return FakeScpi::standard("ACME,METER,1,1")(line);
    });
    Session session;
    ASSERT_TRUE(session.open(s.address(), {profile(std::string(kMeter) +
                                                   "[power]\nquery = READ?\ninvalid = NAV\nsettle_ms = 20\n")})
                    .ok());
    // The profile lists just NAV as invalid. 9.91E37 is the number SCPI uses for "not a number"
    // and has to be refused without being listed; 12.5 on the third try is then the result.
    r.set({"9.91E37", "NAV", "12.5"});
    double v = 0;
    Status st = session.read(Measure::kPower, v);
    ASSERT_TRUE(st.ok()) << st.text;
    EXPECT_EQ(v, 12.5);
    EXPECT_EQ(after(s, 2, 3), (std::vector<std::string>{"READ?", "READ?", "READ?"}));  // after *IDN? and *OPC?

    s.clear_received();
    // A single reply is repeated by take() for as long as it is asked, so no attempt can succeed.
    // The profile gives no retry, so the default of 2 applies: one query and two repeats.
    r.set({"NAV"});
    st = session.read(Measure::kPower, v);
    EXPECT_EQ(st.fault, Fault::kNoReading);
    EXPECT_EQ(st.text, "no valid reading from Meter: NAV");
    EXPECT_EQ(s.received_at_least(3), (std::vector<std::string>{"READ?", "READ?", "READ?"})) << "once and twice more";
    EXPECT_TRUE(session.is_open()) << "no reading is no fault of the connection";
}

TEST(InstrumentDialect, ACarrierOrSquelchIsOnAtOrAboveItsThresholdAndOffWhenTheReadingIsInvalid) {
    Replies r;
    FakeScpi s([&](const std::string& line) {
        if (line == "SQ?") return FakeScpi::Answer{r.take()};
        return FakeScpi::standard("ACME,METER,1,1")(line);
    });
    Session session;
    // The audio level in V, a reliability field first.
    ASSERT_TRUE(session.open(s.address(), {profile(std::string(kMeter) +
                                                   "[squelch]\nquery = SQ?\nfield = 2\nstatus_field = 1\n"
                                                   "status_ok = ^0$\nunit = V\nthreshold = 0.2\nsettle_ms = 20\n")})
                    .ok());
    ASSERT_TRUE(session.begin(Measure::kSquelch, {}, 0, "-").ok()) << "a state has no unit to convert";
    struct Case {
        const char* reply;
        // The expected state as a number. "0,0.2" lies exactly on the threshold and counts as on.
        // "4,0.3" is above it, but status 4 makes the reading invalid, so off. 9.91E37 is larger
        // than any sensible level, so validity has to be decided before the comparison, or it
        // would read as on.
        double open;
    } cases[] = {{"0,0.25", 1}, {"0,0.2", 1}, {"0,0.19", 0}, {"4,0.3", 0}, {"0,9.91E37", 0}};
    for (const Case& c : cases) {
        s.clear_received();
        r.set({c.reply});
        // Neither 0 nor 1, so a read that returns ok without setting v is noticed.
        double v = -1;
        Status st = session.read(Measure::kSquelch, v);
        ASSERT_TRUE(st.ok()) << c.reply << ": " << st.text;
        EXPECT_EQ(v, c.open) << c.reply;
        // No wait is needed here: the fake stores a line before it calls the handler, so once the
        // reply has been read the query is in the list.
        EXPECT_EQ(s.received(), (std::vector<std::string>{"SQ?"})) << c.reply << ": an invalid state is not asked again";
    }
}

TEST(InstrumentDialect, AnInstrumentThatAnswersEveryCommandHasEachReplyReadBeforeTheNextAndABadOneStopsTheRun) {
    // Each reply comes 40 ms late; a command sent before it came is said.
    std::atomic<bool> overlapped{false};
    // The time in ms at which the latest reply falls due; a line arriving before it was sent too
    // early.
    std::atomic<long> due{0};
    // Milliseconds on the monotonic clock, the same clock the fake times its delays by, so a
    // change of the system time cannot upset the comparison.
    auto now = [] {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return ts.tv_sec * 1000L + ts.tv_nsec / 1000000;
    };
    FakeScpi s([&](const std::string& line) {
        if (now() < due) overlapped = true;
        // Set before the fake works out its own sending time from the same 40 ms, so the reply
        // cannot leave before due. A session that waits for each reply is therefore never flagged,
        // while one sending its next command 10 ms after the last is.
        due = now() + 40;
        if (line == "*IDN?") return FakeScpi::Answer{"ASTRONICS,R8100,1,1", 40};
        if (line == "GET METER:Measured Power") return FakeScpi::Answer{"0:46.02", 40};
        if (line == "SET RF:Monitor Frequency=BAD") return FakeScpi::Answer{"2:Invalid value", 40};
        return FakeScpi::Answer{"0:OK", 40};
    });
    Session session;
    // Every reply must match ok, so "0:OK" passes and "2:Invalid value" does not. The reading
    // passes through pattern as well, which takes 46.02 out of "0:46.02". With sync = none no
    // *OPC? is expected in the lines below.
    const std::string text =
        "[instrument]\nname = R8000\nmatch = R8[0-9]{3}\nanswers = every\nok = ^0:\nsync = none\ntimeout_ms = 1000\n"
        "init = SET SYSTEM:Mode Request = Monitor; SET METER:Average=1\n"
        "[power]\nsetup = SET RF:Monitor Frequency={freq_hz} Hz\nquery = GET METER:Measured Power\n"
        "pattern = ^0:(.*)$\nunit = dBm\n"
        "[deviation]\nsetup = SET RF:Monitor Frequency=BAD;DO NOTHING\nquery = GET MONITOR:Deviation+\n";
    Status st = session.open(s.address(), {profile(text)});
    ASSERT_TRUE(st.ok()) << st.text;
    ASSERT_TRUE(session.begin(Measure::kPower, {}, 450e6, "W").ok());
    double v = 0;
    ASSERT_TRUE(session.read(Measure::kPower, v).ok());
    // 46.02 dBm is 10^4.602 mW, about 39994 mW or 39.99 W, hence the tolerance of 0.01.
    EXPECT_NEAR(v, 40.0, 0.01) << "46.02 dBm in W";
    EXPECT_EQ(s.received(), (std::vector<std::string>{"*IDN?", "SET SYSTEM:Mode Request = Monitor", "SET METER:Average=1",
                                                      "SET RF:Monitor Frequency=450000000 Hz",
                                                      "GET METER:Measured Power"}));
    EXPECT_FALSE(overlapped) << "a command went out before the reply to the one before it";
    EXPECT_EQ(session.unasked(), 0) << "every reply was read as the answer it is";

    s.clear_received();
    // The setup's first command is refused, so begin() itself fails; neither DO NOTHING nor the
    // deviation query may follow.
    st = session.begin(Measure::kDeviation, {}, 450e6, "");
    EXPECT_EQ(st.fault, Fault::kInstrumentError);
    EXPECT_EQ(st.text, "R8000 answered \"2:Invalid value\" to SET RF:Monitor Frequency=BAD");
    EXPECT_EQ(s.received(), (std::vector<std::string>{"SET RF:Monitor Frequency=BAD"})) << "nothing after it";
}

TEST(InstrumentDialect, LinesEndingInCrGoOutAndComeBackThatWay) {
    // The answers are marked raw and carry their own CR, as the fake would otherwise add an LF.
    // The '\r' at the end makes it cut incoming lines at CR as well.
    FakeScpi s(
        [](const std::string& line) {
            if (line == "*IDN?") return FakeScpi::Answer{"HP,8920A,0,1\r", 0, false, false, true};
            if (line == "*OPC?") return FakeScpi::Answer{"1\r", 0, false, false, true};
            if (line == "MEAS:RFR:POW?") return FakeScpi::Answer{"4.02E+01\r", 0, false, false, true};
            return FakeScpi::nothing();
        },
        '\r');
    Session session;
    // Both profiles match 8920, so it is the line end that decides between them. LF is listed
    // first to make its attempt fail before the right one is tried; 300 ms keeps that wait short.
    Profile lf = profile("[instrument]\nname = LF\nmatch = 8920\ntimeout_ms = 300\n[power]\nquery = P?\n", "lf.ins");
    Profile cr = profile("[instrument]\nname = HP 8920A\nmatch = 8920\neol = cr\ntimeout_ms = 300\n"
                         "[power]\nsetup = DISP TX\nquery = MEAS:RFR:POW?\nunit = W\n",
                         "hp8920.ins");
    // The LF profile's *IDN? waits unanswered for its CR; the CR profile's
    // query ends it first, and the second answer comes unasked.
    Status st = session.open(s.address(), {lf, cr});
    ASSERT_TRUE(st.ok()) << st.text;
    EXPECT_EQ(session.profile()->name, "HP 8920A");
    ASSERT_TRUE(session.begin(Measure::kPower, {}, 0, "W").ok());
    double v = 0;
    ASSERT_TRUE(session.read(Measure::kPower, v).ok());
    EXPECT_EQ(v, 40.2);
    // Two separate *IDN? entries show that a CR reached the instrument between the two queries.
    // Without it the fake, which removes LFs, would have stored one line "*IDN?*IDN?".
    EXPECT_EQ(after(s, 0, 5), (std::vector<std::string>{"*IDN?", "*IDN?", "*OPC?", "DISP TX", "MEAS:RFR:POW?"}));
}

TEST(InstrumentDialect, ALineThatCameUnaskedIsDroppedBeforeTheQueryAndNeverBecomesTheReading) {
    FakeScpi s([](const std::string& line) {
        // An instrument that echoes a setting it was given.
        if (line == "RFAN:FREQ 450000000") return FakeScpi::Answer{"99"};
        return FakeScpi::standard("ACME,METER,1,1", {{"MEAS:TX:POW?", "12.5"}})(line);
    });
    Session session;
    std::vector<std::string> traced;
    // Installed before open() so that the whole session is traced; the comparison at the end then
    // also proves that nothing else was said.
    session.set_trace([&](const std::string& t) { traced.push_back(t); });
    // No setup_settle_ms is given, so settle_ms is the wait after the setup too. Those 100 ms give
    // the stray line time to arrive before the query goes out.
    ASSERT_TRUE(session.open(s.address(), {profile(std::string(kMeter) +
                                                   "[power]\nsetup = RFAN:FREQ {freq_hz}\nquery = MEAS:TX:POW?\n"
                                                   "settle_ms = 100\n")})
                    .ok());
    ASSERT_TRUE(session.begin(Measure::kPower, {}, 450e6, "").ok());
    double v = 0;
    ASSERT_TRUE(session.read(Measure::kPower, v).ok());
    EXPECT_EQ(v, 12.5);
    EXPECT_EQ(session.unasked(), 1);
    EXPECT_EQ(traced, (std::vector<std::string>{"Meter: 1 line came unasked, dropped"}));
}

TEST(InstrumentDialect, AnAddressMayNameItsProfileWhichIsThenUsedWithoutAskingIdn) {
    FakeScpi s([](const std::string& line) {
        // M2 is both a setup command and the query, and the fake answers it each time. Both
        // replies are alike, so the value alone cannot tell which was used.
        if (line == "M2") return FakeScpi::Answer{"+19.70E+00"};
        return FakeScpi::standard("ACME,METER,1,1")(line);
    });
    Profile other = profile(kMeter, "instruments/acme.ins");
    Profile hp = profile("[instrument]\nname = HP 8903B\nidentify = none\nsync = none\n"
                         "connect = ++mode 1;++addr 28\ninit = T0\n[sinad]\nsetup = M2;L0\nquery = M2\n",
                         "instruments/hp8903b.ins");
    Session session;
    // Not matched: acme.ins would match, and hp8903b.ins never is.
    Status st = session.open(s.address(), {other, hp});
    ASSERT_TRUE(st.ok()) << st.text;
    EXPECT_EQ(session.profile()->name, "Meter");
    // The part before '@' is compared with the profile's file name without folder and extension.
    // Opening again on the same session replaces the Meter profile.
    st = session.open("hp8903b@" + s.address(), {other, hp});
    ASSERT_TRUE(st.ok()) << st.text;
    EXPECT_EQ(session.profile()->name, "HP 8903B");
    ASSERT_TRUE(session.begin(Measure::kSinad, {}, 0, "dB").ok());
    double v = 0;
    ASSERT_TRUE(session.read(Measure::kSinad, v).ok());
    EXPECT_NEAR(v, 19.7, 1e-9);
    // Skips the *IDN? and *OPC? of the first open. What remains shows the order: connect, init,
    // setup, then the query.
    EXPECT_EQ(after(s, 2, 6), (std::vector<std::string>{"++mode 1", "++addr 28", "T0", "M2", "L0", "M2"}))
        << "the adapter's set-up first, and no *IDN? nor *OPC?";
    // "hp8903" is just the beginning of hp8903b, and a partial name must not select a profile.
    EXPECT_EQ(session.open("hp8903@" + s.address(), {other, hp}).text,
              "no instrument profile hp8903.ins (named by hp8903@" + s.address() + ")");

    // Without a stem, a profile that is never identified is not tried.
    st = session.open(s.address(), {hp});
    EXPECT_EQ(st.fault, Fault::kNoProfile);
    EXPECT_EQ(st.text, "no instrument profile matches \"ACME,METER,1,1\"");
}

TEST(InstrumentDialect, ATargetUnitTheSectionCannotReachIsRefusedNamingBothAndNothingIsSent) {
    FakeScpi s(FakeScpi::standard("ACME,METER,1,1", {{"POW?", "40"}, {"DEV?", "3.2"}}));
    Session session;
    ASSERT_TRUE(session.open(s.address(), {profile(std::string(kMeter) +
                                                   "[power]\nsetup = SENS:FREQ {freq_hz}\nquery = POW?\nunit = dBm\n"
                                                   "[deviation]\nquery = DEV?\n")})
                    .ok());
    s.clear_received();
    // dB is refused although dBm is logarithmic too, since a ratio is not a power. "-" was
    // accepted for squelch, which is a state, but a power in dBm needs a unit to be given in.
    struct Case {
        Measure m;
        const char* unit;
        const char* text;
    } refused[] = {
        {Measure::kPower, "kHz", "power in dBm cannot give the target's kHz (Meter)"},
        {Measure::kPower, "dB", "power in dBm cannot give the target's dB (Meter)"},
        {Measure::kPower, "%", "power in dBm cannot give the target's % (Meter)"},
        {Measure::kPower, "-", "the target gives no unit, and Meter reads power in dBm"},
    };
    for (const Case& c : refused) {
        Status st = session.begin(c.m, {}, 450e6, c.unit);
        EXPECT_EQ(st.fault, Fault::kRefused) << c.unit;
        EXPECT_EQ(st.text, c.text);
    }
    // The power setup would have sent SENS:FREQ, so an empty list shows that the unit is checked
    // before the setup goes out.
    EXPECT_TRUE(s.received().empty());
    // 40 dBm is 10 W; in mW 10000.
    double v = 0;
    ASSERT_TRUE(session.begin(Measure::kPower, {}, 450e6, "W").ok());
    ASSERT_TRUE(session.read(Measure::kPower, v).ok());
    EXPECT_NEAR(v, 10.0, 1e-9);
    ASSERT_TRUE(session.begin(Measure::kPower, {}, 450e6, "dBm").ok());
    ASSERT_TRUE(session.read(Measure::kPower, v).ok());
    // Target and section share a unit, so the value must come through exactly; hence EXPECT_EQ and
    // no tolerance.
    EXPECT_EQ(v, 40);
    // A section without a unit is read in the target's, and says so.
    ASSERT_TRUE(session.begin(Measure::kDeviation, {}, 450e6, "kHz").ok());
    EXPECT_EQ(session.unit_note(Measure::kDeviation), "Meter's profile gives no unit for deviation: read as kHz");
    EXPECT_EQ(session.unit_note(Measure::kPower), "");
    ASSERT_TRUE(session.read(Measure::kDeviation, v).ok());
    EXPECT_EQ(v, 3.2);
}

TEST(InstrumentDialect, ATriggerGoesBeforeEachQueryAndTheStepCommandsAfterEachStep) {
    FakeScpi s(FakeScpi::standard("ACME,METER,1,1", {{"FETC?", "2.5"}}));
    Session session;
    ASSERT_TRUE(session.open(s.address(), {profile(std::string(kMeter) +
                                                   "[power]\nsetup = SENS:FREQ {freq_mhz}MHZ\npre = INIT\n"
                                                   "after_step = SENS:AVER:RES;SENS:CORR:GAIN2 {att_db}\n"
                                                   "query = FETC?\naverage = 2\nunit = W\n")})
                    .ok());
    s.clear_received();
    // The third argument is the frequency in Hz, which the setup wants in MHz: 450012500 becomes
    // 450.012500.
    ASSERT_TRUE(session.begin(Measure::kPower, {{"att_db", "30"}}, 450012500.0, "W").ok());
    ASSERT_TRUE(session.stepped(Measure::kPower).ok());
    double v = 0;
    ASSERT_TRUE(session.read(Measure::kPower, v).ok());
    EXPECT_EQ(v, 2.5);
    // One setup line, two step commands from stepped(), then INIT and FETC? twice because average
    // is 2. The mean of 2.5 and 2.5 is the 2.5 read above.
    EXPECT_EQ(s.received_at_least(7), (std::vector<std::string>{"SENS:FREQ 450.012500MHZ", "SENS:AVER:RES",
                                                                "SENS:CORR:GAIN2 30", "INIT", "FETC?", "INIT",
                                                                "FETC?"}));
    // An option the commands need and the line lacks: refused before anything goes.
    s.clear_received();
    // {att_db} stands in after_step, not in the setup. begin() must check those commands too, or
    // the frequency would be set before the missing option came to light.
    Status st = session.begin(Measure::kPower, {}, 450e6, "W");
    EXPECT_EQ(st.fault, Fault::kRefused);
    EXPECT_NE(st.text.find("needs att_db="), std::string::npos) << st.text;
    EXPECT_TRUE(s.received().empty());
}
