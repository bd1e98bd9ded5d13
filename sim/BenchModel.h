// The simulated unit's physics: what a QM-4400 on the bench transmits and
// receives from the values the program has set.  Every response is a smooth
// curve over the value's range, monotone (power, deviation, squelch, audio)
// or single-peaked (the receiver's tuning), flattening towards both ends;
// each unit draws its own gains and offsets from a seed, so that the value
// meeting a target differs from unit to unit and from the band's defaults.
// Readings carry a little noise, and one taken within the settling time of a
// change shows the state before it (stale).  Time comes in as milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "BenchPort.h"
#include "RadioEngine.h"

namespace sim {

// What a unit is built for: its band's test frequencies and the High power
// its band's alignment asks for.
struct Band {
    const char* name;  // as the band's default file is named: "UHF_D"
    uint32_t test_hz[3];
    double high_power_w;
};
// The band of that name (case does not matter), or nullptr.
const Band* find_band(const std::string& name);
const Band& default_band();
// The list of band names for a usage text: "LVHF_A, LVHF_B, ...".
std::string band_names();

// The unit's seed when none is given: from its serial number.
uint64_t seed_from_serial(const std::string& serial);

// Signalling that adds to the transmitted deviation.
enum class Signal { kNone, kCtcss, kDcs, kDtmf, kFiveTone, kFsk };

// One unit's responses, noise-free and without settling: the physics alone.
// Bytes are the radio's (after the program's translation); a byte of -1 is a
// value the program has not sent, for which the unit holds a mid-range one.
class Unit {
public:
    Unit(uint64_t seed, const Band& band);

    // Transmit power in W of a level (1 High, 2 Mid, 3 Low) on a test channel (1..3).
    double power_w(int level, int channel, int byte) const;
    // The deviation limit in Hz set by the maximum deviation byte.
    double deviation_limit_hz(bool wide, int channel, int byte) const;
    // Peak deviation in Hz of a tone of `volts` at `hz` into the microphone
    // input, through the microphone sensitivity (`mic_high`: which of the two
    // is in use) and the limiter.
    double voice_deviation_hz(bool wide, int channel, int maxdev_byte, bool mic_high, int mic_byte, double volts,
                              double hz) const;
    // Peak deviation in Hz of a signalling generator at its level byte.
    double signal_deviation_hz(Signal s, bool wide, int channel, int byte) const;

    // SINAD in dB of a signal at `dbm` on a test channel with the receiver's tuning byte.
    double sinad_db(int channel, int tune_byte, double dbm) const;
    // The generator level in dBm at which the squelch opens.
    double squelch_opening_dbm(bool wide, int channel, int tune_byte, int squelch_byte) const;
    // Audio output in V rms with the squelch open.
    double audio_v(bool wide, int volume_byte, int lineout_byte) const;
    // The tuning byte at which the receiver is most sensitive.
    int best_tune(int channel) const;

    const Band& band() const { return band_; }

private:
    const Band& band_;
    double power_full_w_, power_gain_[3], power_centre_[3], channel_loss_[3];
    double dev_gain_[2], dev_centre_[2], mic_gain_[2], mic_centre_[2];
    double sig_gain_[6], sig_centre_[6];
    double tune_best_[3], tune_width_, tune_loss_db_, noise_floor_dbm_;
    double sql_centre_[2], sql_span_db_;
    double audio_gain_, volume_centre_, lineout_centre_;
};

class BenchModel : public BenchPort, public PollSource {
public:
    // Reads the radio's state as the engine keeps it; `clock` gives the time
    // of the monitor's settings (which come without one).
    BenchModel(const RadioState& radio, uint64_t seed, const Band& band, std::function<int64_t()> clock);

    int64_t settle_ms = 250;
    bool noise = true;  // measurement noise on the readings

    // The radio's PTT: keyed, the unit transmits and its receiver is muted.
    void set_ptt(bool keyed) { change(ptt_, keyed); }
    bool ptt() const { return ptt_; }

    // Takes note of what has changed since the last look (the radio's frames,
    // PTT, the generators) as changed at `now`.
    void sync(int64_t now);
    // When the last change has settled, or -1 when it has.
    int64_t settling_until(int64_t now) const;

    // BenchPort.
    void set_analyser_hz(double hz) override { analyser_hz_ = hz; }
    Reading tx_power_w(int64_t now_ms) override;
    Reading tx_deviation_hz(int64_t now_ms) override;
    Reading tx_carrier(int64_t now_ms) override;
    void set_af_hz(double hz) override { change(af_hz_, hz); }
    void set_af_level_v(double volts) override { change(af_v_, volts); }
    void set_af_on(bool on) override { change(af_on_, on); }
    void set_rf_hz(double hz) override { rf_hz_ = hz; }
    void set_rf_level_dbm(double dbm) override { change(rf_dbm_, dbm); }
    void set_rf_on(bool on) override { change(rf_on_, on); }
    Reading rx_sinad_db(int64_t now_ms) override;
    Reading rx_squelch_open(int64_t now_ms) override;
    Reading rx_af_level_v(int64_t now_ms) override;

    // PollSource: no descriptors of its own; after every wait it looks at
    // what the frames changed, so that a change counts from its frame.
    void fds(std::vector<pollfd>&) override {}
    void ready(const pollfd*, size_t, int64_t now_ms) override { sync(now_ms); }

    // What the generators are set to, for a view.
    double af_hz() const { return af_hz_; }
    double af_level_v() const { return af_v_; }
    bool af_on() const { return af_on_; }
    double rf_level_dbm() const { return rf_dbm_; }
    bool rf_on() const { return rf_on_; }
    // The signalling that the radio sends now, and the test frequency of its channel.
    Signal signal() const;
    uint32_t channel_hz() const;

    const Unit& unit() const { return unit_; }
    const RadioState& radio() const { return radio_; }

private:
    // Everything a reading depends on.
    struct Inputs {
        bool ptt = false;
        int channel = 2, wide = 1, level = 1, power = -1;
        int maxdev = -1, mic = -1, mic_high = 1, signal = 0, signal_level = -1;
        int tune = -1, squelch = -1, volume = -1, lineout = -1;
        double af_hz = 1000, af_v = 0.05, rf_dbm = -60;
        bool af_on = false, rf_on = false;
        bool operator==(const Inputs&) const = default;
    };
    Inputs capture() const;
    const Inputs& as_read(int64_t now, bool& stale);
    double jitter(double sigma);
    // A setting of the bench changes now.
    template <class T>
    void change(T& setting, T value) {
        setting = value;
        sync(clock_());
    }

    double power(const Inputs& in) const;
    double deviation(const Inputs& in) const;
    double sinad(const Inputs& in) const;
    bool squelch_open(const Inputs& in) const;

    const RadioState& radio_;
    Unit unit_;
    std::function<int64_t()> clock_;
    bool ptt_ = false;
    double analyser_hz_ = 0, af_hz_ = 1000, af_v_ = 0.05, rf_hz_ = 0, rf_dbm_ = -60;
    bool af_on_ = false, rf_on_ = false;
    Inputs now_, before_;
    int64_t changed_at_;
    uint64_t noise_state_;
};

}  // namespace sim
