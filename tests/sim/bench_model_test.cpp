/*
 * The first tests check the curves of a simulated unit, which turn setting bytes into watts,
 * hertz, decibels or volts; the later ones drive a whole bench on a clock that stands still until
 * a test moves it. A frame goes through the engine into its state, the model syncs with that
 * state, and readings follow after a wait, because a change needs 250 ms to reach the meters.
 * Expected values there mostly come from the model's own unit, so the bench tests show which byte,
 * level and channel were chosen, not whether a curve is right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "BenchModel.h"
#include "RadioEngine.h"
#include "sim/frames.h"

namespace {

using sim::Signal;
using sim::Unit;

// The bytes the program sends for a maximum-deviation and a tone-deviation index.
int maxdev_byte(int i) { return i < 165 ? i / 11 * 16 + i % 11 : 240 + i - 165; }
// Deviation climbs with the index, not with the byte: indexes 1 and 2 give 0x10 and 0x01. Up to
// index 31 (0x1F) the low half of the byte counts pairs; from 32 it stays at 15 and the high half
// climbs, from 0x2F to 0xFF at index 45.
int tonedev_byte(int i) { return i < 32 ? i / 2 + 16 * (i % 2) : 47 + 16 * (i - 32); }

// The first step 0..top at which f reaches target, or -1.
int first_reaching(int top, double target, const std::function<double(int)>& f) {
    for (int v = 0; v <= top; ++v)
        if (f(v) >= target) return v;
    return -1;
}

const sim::Band& uhf_d() { return *sim::find_band("UHF_D"); }

// A model on a real engine, on a clock the test moves.
struct Bench {
    // The engine stands before the model because members are built in this order and the model is
    // given the engine's state. The clock lambda holds this object's address, so a Bench must stay
    // where it was built.
    sim::RadioEngine engine;
    int64_t now = 0;
    sim::BenchModel model;
    explicit Bench(uint64_t seed = 7) : model(engine.state, seed, uhf_d(), [this] { return now; }) {
        // With noise on, the exact comparisons below would fail; only the noise test turns it back
        // on.
        model.noise = false;
    }
    // A frame from the program (its checksum added), taken at `now`.
    void frame(std::vector<uint8_t> bytes) {
        // The frame has to reach the engine before the sync, or the model would look at the old
        // state. Both use the same time, from which the settling tests count their 250 ms.
        testing_sim::send_frame(engine, std::move(bytes), now);
        model.sync(now);
    }
    void wait(int64_t ms) { now += ms; }
};

// ---- The unit's curves ----

TEST(BenchUnit, PowerRisesWithItsByteFlattensNearBothEndsAndIsLowerOnTheOuterChannels) {
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        Unit u(seed, uhf_d());
        for (int level = 1; level <= 3; ++level) {
            for (int b = 1; b <= 255; ++b) ASSERT_GE(u.power_w(level, 2, b), u.power_w(level, 2, b - 1)) << b;
            // Three stretches of ten steps are compared: the gain over bytes 0 to 10 and over 245
            // to 255 must be under half of that from 150 to 160.
            double low = u.power_w(level, 2, 10) - u.power_w(level, 2, 0);
            double mid = u.power_w(level, 2, 160) - u.power_w(level, 2, 150);
            double high = u.power_w(level, 2, 255) - u.power_w(level, 2, 245);
            EXPECT_LT(low, mid / 2);
            EXPECT_LT(high, mid / 2);
        }
        EXPECT_LT(u.power_w(1, 1, 176), u.power_w(1, 2, 176));
        EXPECT_LT(u.power_w(1, 3, 176), u.power_w(1, 2, 176));
        EXPECT_GT(u.power_w(1, 1, 176), 0.9 * u.power_w(1, 2, 176));  // a little lower only
    }
}

TEST(BenchUnit, DeviationRisesWithTheLimiterLevelTheMicrophoneGainAndEachSignallingLevel) {
    Unit u(5, uhf_d());
    double last = -1;
    // The loop runs over the index because maxdev_byte leaves gaps: index 164 gives 0xEA and 165
    // gives 0xF0. Starting `last` at -1 lets a first deviation of zero pass.
    for (int i = 0; i <= 180; ++i) {
        double d = u.voice_deviation_hz(true, 2, maxdev_byte(i), true, -1, 0.05, 1000);
        ASSERT_GE(d, last) << "index " << i;
        last = d;
    }
    last = -1;
    for (int m = 0; m <= 255; ++m) {
        double d = u.voice_deviation_hz(true, 2, -1, true, m, 0.02, 1000);
        ASSERT_GE(d, last) << "mic " << m;
        last = d;
    }
    // A louder tone deviates more, never beyond the limiter.
    EXPECT_LT(u.voice_deviation_hz(true, 2, -1, true, -1, 0.02, 1000),
              u.voice_deviation_hz(true, 2, -1, true, -1, 0.05, 1000));
    // 5 V is a hundred times the 50 mV used above, so this tests the bound under gross overdrive.
    EXPECT_LE(u.voice_deviation_hz(true, 2, -1, true, -1, 5.0, 1000), u.deviation_limit_hz(true, 2, -1));
    for (Signal s : {Signal::kCtcss, Signal::kDcs}) {
        last = -1;
        for (int i = 0; i <= 45; ++i) {
            double d = u.signal_deviation_hz(s, true, 2, tonedev_byte(i));
            ASSERT_GT(d, last) << "tone index " << i;
            last = d;
        }
    }
    for (Signal s : {Signal::kDtmf, Signal::kFiveTone, Signal::kFsk}) {
        last = -1;
        for (int l = 0; l <= 15; ++l) {
            double d = u.signal_deviation_hz(s, true, 2, l);
            ASSERT_GT(d, last) << "level " << l;
            last = d;
        }
    }
}

TEST(BenchUnit, TheReceiverPeaksAtTheUnitsOwnTuningAndTheSquelchAndAudioRiseWithTheirBytes) {
    for (uint64_t seed : {0u, 11u, 12345u}) {
        Unit u(seed, uhf_d());
        for (int ch = 1; ch <= 3; ++ch) {
            int best = u.best_tune(ch);
            for (int t = 1; t <= 255; ++t) {
                double a = u.sinad_db(ch, t - 1, -115), b = u.sinad_db(ch, t, -115);
                // The step that lands on `best` still belongs to the rising side, so `best` is a
                // highest point of the curve, though neighbours may equal it.
                if (t <= best)
                    ASSERT_GE(b, a) << "rising side " << t;
                else
                    ASSERT_LE(b, a) << "falling side " << t;
            }
        }
        for (int s = 1; s <= 255; ++s)
            ASSERT_GE(u.squelch_opening_dbm(true, 2, u.best_tune(2), s),
                      u.squelch_opening_dbm(true, 2, u.best_tune(2), s - 1));
        for (int v = 1; v <= 255; ++v) ASSERT_GE(u.audio_v(true, v, 8), u.audio_v(true, v - 1, 8));
        for (int l = 1; l <= 15; ++l) ASSERT_GT(u.audio_v(true, 128, l), u.audio_v(true, 128, l - 1));
        // More signal, more SINAD, up to a ceiling.
        EXPECT_LT(u.sinad_db(2, u.best_tune(2), -120), u.sinad_db(2, u.best_tune(2), -110));
        EXPECT_LT(u.sinad_db(2, u.best_tune(2), -20), 45);
    }
}

// Each prompt's target, met well inside the value's range by every unit.
TEST(BenchUnit, EveryTargetOfTheScreensIsMetWellInsideItsRangeForEverySeed) {
    for (uint64_t seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (const char* name : {"LVHF_A", "VHF_C", "UHF_D"}) {
            const sim::Band& band = *sim::find_band(name);
            Unit u(seed, band);
            for (int ch = 1; ch <= 3; ++ch) {
                // The bounds 26 and 229 leave about a tenth of 0 to 255 free at each end. A power
                // that is not reached at all gives -1 and so fails the lower bound; the searches
                // further down work the same way on their own ranges.
                int v = first_reaching(255, band.high_power_w, [&](int b) { return u.power_w(1, ch, b); });
                EXPECT_GE(v, 26) << name << " channel " << ch;
                EXPECT_LE(v, 229) << name << " channel " << ch;
            }
        }
        Unit u(seed, uhf_d());
        for (bool wide : {true, false}) {
            // "Inject 1KHz 50mV, press PTT & adjust 5KHz dev.", with the microphone as the unit came.
            int i = first_reaching(180, 5000, [&](int x) {
                return u.voice_deviation_hz(wide, 2, maxdev_byte(x), true, -1, 0.05, 1000);
            });
            EXPECT_GE(i, 18);
            EXPECT_LE(i, 162);
            for (Signal s : {Signal::kCtcss, Signal::kDcs}) {
                i = first_reaching(45, 750, [&](int x) { return u.signal_deviation_hz(s, wide, 2, tonedev_byte(x)); });
                EXPECT_GE(i, 4);
                EXPECT_LE(i, 41);
            }
            const std::pair<Signal, double> levels[] = {{Signal::kDtmf, 2500}, {Signal::kFiveTone, 1500}, {Signal::kFsk, 4200}};
            for (auto [s, target] : levels) {
                i = first_reaching(15, target, [&](int x) { return u.signal_deviation_hz(s, wide, 2, x); });
                EXPECT_GE(i, 2) << static_cast<int>(s);
                EXPECT_LE(i, 13) << static_cast<int>(s);
            }
            // The squelch value that opens at -118 dBm, with the receiver tuned.
            int best = u.best_tune(2);
            int sq = first_reaching(255, -118, [&](int b) { return u.squelch_opening_dbm(wide, 2, best, b); });
            EXPECT_GE(sq, 26);
            EXPECT_LE(sq, 229);
        }
        for (int ch = 1; ch <= 3; ++ch) {
            int best = u.best_tune(ch);
            EXPECT_GE(best, 26);
            EXPECT_LE(best, 229);
            double worst = std::min(u.sinad_db(ch, 0, -115), u.sinad_db(ch, 255, -115));
            EXPECT_GE(u.sinad_db(ch, best, -115) - worst, 6) << "channel " << ch;
        }
    }
}

TEST(BenchUnit, SeedsGiveUnitsWhoseAnswersDifferFromEachOtherAndFromTheDefaults) {
    std::set<int> power_bytes, tunes;
    int off_default = 0;
    for (uint64_t seed = 0; seed < 50; ++seed) {
        Unit u(seed, uhf_d());
        int v = first_reaching(255, 40, [&](int b) { return u.power_w(1, 2, b); });
        power_bytes.insert(v);
        // 0xB0 is 176, so answers from 174 to 178 count as too near the default; at least 40 of
        // the 50 units must lie outside.
        if (std::abs(v - 0xB0) >= 3) ++off_default;
        tunes.insert(u.best_tune(2));
        EXPECT_NE(u.best_tune(2), 0x80);
    }
    EXPECT_GE(*power_bytes.rbegin() - *power_bytes.begin(), 20);
    EXPECT_GE(power_bytes.size(), 15u);
    EXPECT_GE(off_default, 40);
    EXPECT_GE(tunes.size(), 15u);
    // The same seed is the same unit.
    EXPECT_EQ(Unit(8, uhf_d()).power_w(1, 2, 170), Unit(8, uhf_d()).power_w(1, 2, 170));
    EXPECT_NE(sim::seed_from_serial("QM440001"), sim::seed_from_serial("QM440002"));
}

// ---- The unit on the bench ----

TEST(BenchModel, NothingIsTransmittedWhilePttIsReleasedAndTheReceiverIsMutedWhileKeyed) {
    Bench b;
    b.model.set_af_on(true);
    b.model.set_rf_on(true);
    b.model.set_rf_level_dbm(-80);
    // A frame is a command, 0x00, the count of the bytes that follow with the checksum included,
    // then the data. Here 3 counts 0x01, 0xB0 and the checksum that frame() adds; the frame sets
    // level 1 to 0xB0.
    b.frame({0xC4, 0x00, 0x03, 0x01, 0xB0});
    b.wait(1000);
    EXPECT_EQ(b.model.tx_power_w(b.now).value, 0);
    EXPECT_EQ(b.model.tx_deviation_hz(b.now).value, 0);
    EXPECT_EQ(b.model.tx_carrier(b.now).value, 0);
    EXPECT_GT(b.model.rx_sinad_db(b.now).value, 20);
    EXPECT_EQ(b.model.rx_squelch_open(b.now).value, 1);
    EXPECT_GT(b.model.rx_af_level_v(b.now).value, 0);

    b.model.set_ptt(true);
    b.wait(1000);
    EXPECT_DOUBLE_EQ(b.model.tx_power_w(b.now).value, b.model.unit().power_w(1, 2, 0xB0));
    EXPECT_GT(b.model.tx_deviation_hz(b.now).value, 1000);
    EXPECT_EQ(b.model.tx_carrier(b.now).value, 1);
    EXPECT_EQ(b.model.rx_sinad_db(b.now).value, 0);
    EXPECT_EQ(b.model.rx_squelch_open(b.now).value, 0);
    EXPECT_EQ(b.model.rx_af_level_v(b.now).value, 0);
}

TEST(BenchModel, AReadingWithinTheSettlingTimeShowsTheOldStateAndIsMarkedStale) {
    Bench b;
    b.model.set_ptt(true);
    b.frame({0xC4, 0x00, 0x03, 0x01, 0xA0});
    b.wait(300);
    double old_w = b.model.unit().power_w(1, 2, 0xA0), new_w = b.model.unit().power_w(1, 2, 0xC0);
    sim::Reading r = b.model.tx_power_w(b.now);
    EXPECT_FALSE(r.stale);
    EXPECT_DOUBLE_EQ(r.value, old_w);

    b.frame({0xC4, 0x00, 0x03, 0x01, 0xC0});
    // One millisecond short of 250: the meter shows the power for 0xA0 and settling_until names
    // the very next millisecond. After one more the value for 0xC0 is there, and -1 says that
    // nothing is left to settle.
    b.wait(249);
    r = b.model.tx_power_w(b.now);
    EXPECT_TRUE(r.stale);
    EXPECT_DOUBLE_EQ(r.value, old_w);
    EXPECT_EQ(b.model.settling_until(b.now), b.now + 1);
    b.wait(1);
    r = b.model.tx_power_w(b.now);
    EXPECT_FALSE(r.stale);
    EXPECT_DOUBLE_EQ(r.value, new_w);
    EXPECT_EQ(b.model.settling_until(b.now), -1);

    // A second change while the first settles: the meter has caught up with neither.
    b.frame({0xC4, 0x00, 0x03, 0x01, 0x50});
    b.wait(100);
    b.frame({0xC4, 0x00, 0x03, 0x01, 0x60});
    // The first change is now 300 ms old but the second only 200, and the reading still shows the
    // power for 0xC0. So the later change starts the wait afresh, and 50 ms on the meter shows
    // 0x60.
    b.wait(200);
    r = b.model.tx_power_w(b.now);
    EXPECT_TRUE(r.stale);
    EXPECT_DOUBLE_EQ(r.value, new_w);
    b.wait(50);
    EXPECT_DOUBLE_EQ(b.model.tx_power_w(b.now).value, b.model.unit().power_w(1, 2, 0x60));

    // The monitor's own settings settle too.
    b.model.set_rf_on(true);
    b.model.set_rf_level_dbm(-100);
    b.model.set_ptt(false);
    b.wait(400);
    b.model.set_rf_level_dbm(-125);
    EXPECT_TRUE(b.model.rx_sinad_db(b.now).stale);
    EXPECT_GT(b.model.rx_sinad_db(b.now).value, 20);
}

TEST(BenchModel, TheUnitHoldsMidRangeValuesUntilTheProgramSendsItsOwn) {
    Bench b;
    b.model.set_ptt(true);
    b.model.set_af_on(true);
    b.wait(1000);
    const Unit& u = b.model.unit();
    EXPECT_DOUBLE_EQ(b.model.tx_power_w(b.now).value, u.power_w(1, 2, 128));
    // 0x82 is maxdev_byte(90), the middle of 0 to 180: 90 / 11 is 8 and the remainder is 2. The
    // microphone counts as 128, and the tone is 50 mV at 1000 Hz.
    EXPECT_DOUBLE_EQ(b.model.tx_deviation_hz(b.now).value,
                     u.voice_deviation_hz(true, 2, 0x82, true, 128, 0.05, 1000));
    EXPECT_GT(b.model.tx_power_w(b.now).value, 0.3 * uhf_d().high_power_w);
}

TEST(BenchModel, TheLevelThatTransmitsIsTheOneSetLastOnTheChannelTheRadioIsOn) {
    Bench b;
    b.model.set_ptt(true);
    const Unit& u = b.model.unit();
    b.frame({0xB4, 0x00, 0x03, 0x03, 0x01});  // channel 3, wide
    b.frame({0xC4, 0x00, 0x03, 0x01, 0xB0});
    b.frame({0xC4, 0x00, 0x03, 0x02, 0x80});
    // Level 1 was sent first and level 2 after it, so level 2 transmits; a new byte for level 1
    // then brings that level back.
    b.wait(300);
    EXPECT_DOUBLE_EQ(b.model.tx_power_w(b.now).value, u.power_w(2, 3, 0x80));
    b.frame({0xC4, 0x00, 0x03, 0x01, 0xB1});
    b.wait(300);
    EXPECT_DOUBLE_EQ(b.model.tx_power_w(b.now).value, u.power_w(1, 3, 0xB1));
    b.frame({0xB4, 0x00, 0x03, 0x02, 0x01});  // channel 2: its High level was never set
    b.wait(300);
    // The chosen level carries over to the new channel but its byte does not: 0xB1 belongs to
    // channel 3, so channel 2 falls back on 128.
    EXPECT_DOUBLE_EQ(b.model.tx_power_w(b.now).value, u.power_w(1, 2, 128));
    EXPECT_EQ(b.model.channel_hz(), 470000000u);
}

TEST(BenchModel, SignallingDeviatesFromItsOwnLevelWhileTheScreensFramesHaveItOn) {
    Bench b;
    b.model.set_ptt(true);
    b.model.set_af_on(true);
    const Unit& u = b.model.unit();
    // Calling this moves the clock by 300 ms, so whatever was sent before it has settled when the
    // meter is read.
    auto dev = [&] {
        b.wait(300);
        return b.model.tx_deviation_hz(b.now).value;
    };
    double voice = dev();
    b.frame({0xB4, 0x00, 0x04, 0x82, 0x01, 0x12});  // CTCSS on, rides under the voice
    b.frame({0xB4, 0x00, 0x03, 0x54, 0x1B});
    EXPECT_EQ(b.model.signal(), Signal::kCtcss);
    EXPECT_DOUBLE_EQ(dev(), voice + u.signal_deviation_hz(Signal::kCtcss, true, 2, 0x1B));
    b.frame({0xB4, 0x00, 0x04, 0x82, 0x04, 0xFF});  // encoder off
    b.frame({0xB4, 0x00, 0x03, 0x84, 0x00});        // DTMF: the microphone is muted
    b.frame({0xB4, 0x00, 0x03, 0x44, 0x0A});
    EXPECT_DOUBLE_EQ(dev(), u.signal_deviation_hz(Signal::kDtmf, true, 2, 0x0A));
    b.frame({0xB4, 0x00, 0x03, 0x84, 0x03});  // signalling off
    b.frame({0xB4, 0x00, 0x03, 0x83, 0x00});  // FSK 1200
    b.frame({0xB4, 0x00, 0x03, 0x46, 0x05});
    EXPECT_EQ(b.model.signal(), Signal::kFsk);
    EXPECT_DOUBLE_EQ(dev(), u.signal_deviation_hz(Signal::kFsk, true, 2, 0x05));
    // This ends FSK too, though FSK was started by selector 0x83 and not 0x84. The deviation then
    // equals the voice measured at the start, so the signalling levels sent meanwhile leave no
    // trace.
    b.frame({0xB4, 0x00, 0x03, 0x84, 0x03});
    EXPECT_EQ(b.model.signal(), Signal::kNone);
    EXPECT_DOUBLE_EQ(dev(), voice);
    // Narrow: the narrow selector's level counts.
    b.frame({0xB4, 0x00, 0x03, 0x02, 0x00});
    b.frame({0xB4, 0x00, 0x03, 0x84, 0x02});
    b.frame({0xB4, 0x00, 0x03, 0x77, 0x03});
    EXPECT_DOUBLE_EQ(dev(), u.signal_deviation_hz(Signal::kFiveTone, false, 2, 0x03));
}

TEST(BenchModel, TheSquelchOpensAtItsLevelAndOnlyThenIsThereAudio) {
    Bench b;
    const Unit& u = b.model.unit();
    b.frame({0xB4, 0x00, 0x03, 0x51, static_cast<uint8_t>(u.best_tune(2))});
    b.frame({0xB4, 0x00, 0x03, 0x53, 0x90});
    b.frame({0xB4, 0x00, 0x03, 0x41, 0xC0});  // volume
    // The threshold is worked out from the same tuning and squelch bytes that were just sent; with
    // others it would lie elsewhere, and the half decibel on either side would no longer straddle
    // it.
    double open_at = u.squelch_opening_dbm(true, 2, u.best_tune(2), 0x90);
    b.model.set_rf_on(true);
    b.model.set_rf_level_dbm(open_at - 0.5);
    b.wait(300);
    EXPECT_EQ(b.model.rx_squelch_open(b.now).value, 0);
    EXPECT_EQ(b.model.rx_af_level_v(b.now).value, 0);
    b.model.set_rf_level_dbm(open_at + 0.5);
    b.wait(300);
    EXPECT_EQ(b.model.rx_squelch_open(b.now).value, 1);
    EXPECT_DOUBLE_EQ(b.model.rx_af_level_v(b.now).value, u.audio_v(true, 0xC0, -1));
    b.model.set_rf_on(false);
    b.wait(300);
    EXPECT_EQ(b.model.rx_squelch_open(b.now).value, 0);
    EXPECT_EQ(b.model.rx_sinad_db(b.now).value, 0);
}

TEST(BenchModel, ReadingsCarryALittleNoise) {
    Bench b;
    b.model.noise = true;
    b.model.set_ptt(true);
    b.wait(1000);
    double truth = b.model.unit().power_w(1, 2, 128);
    std::set<double> seen;
    // The clock does not move in this loop, so different values can come only from noise drawn
    // anew for a reading. They must stay within 1 percent of the true power, and more than 40
    // distinct ones must turn up in 50 readings.
    for (int i = 0; i < 50; ++i) {
        double w = b.model.tx_power_w(b.now).value;
        EXPECT_NEAR(w, truth, truth * 0.01);
        seen.insert(w);
    }
    EXPECT_GT(seen.size(), 40u);
}

}  // namespace
