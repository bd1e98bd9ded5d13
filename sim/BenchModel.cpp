#include "BenchModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sim {

namespace {

const Band kBands[] = {
    {"LVHF_A", {36000000, 33000000, 30000000}, 70},   {"LVHF_B", {49000000, 43500000, 38000000}, 70},
    {"VHF_A", {148000000, 142000000, 136000000}, 50}, {"VHF_C", {174000000, 160000000, 146000000}, 50},
    {"UHF_A", {458000000, 430000000, 402000000}, 40}, {"UHF_D", {490000000, 470000000, 450000000}, 40},
    {"UHF_F", {510000000, 495000000, 480000000}, 40},
};

// The unit's parameters come from one stream of numbers per seed.
struct Draw {
    uint64_t s;
    uint64_t next() {  // splitmix64
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) / 9007199254740992.0; }
    // At least `least` from 0, at most `most`, either side.
    double away(double least, double most) {
        double m = uniform(least, most);
        return next() & 1 ? m : -m;
    }
};

// 0 at x = 0, 1 at x = top, steepest at `centre`, flattening towards both ends.
double rise(double x, double top, double centre, double width) {
    auto l = [&](double v) { return 1.0 / (1.0 + std::exp(-(v - centre) / width)); };
    x = std::clamp(x, 0.0, top);
    return (l(x) - l(0)) / (l(top) - l(0));
}

// The radio's limiter takes its byte as a coarse step in the high nibble and
// a fine one (0..10) in the low, then single steps from F0 on: 181 levels.
double maxdev_level(int b) {
    if (b >= 0xF0) return 165 + (b - 0xF0);
    return (b >> 4) * 11 + std::min(b & 15, 10);
}
// The sub-tone level: half steps in bit 4 below 20, then steps of the high
// nibble with the low one full: 46 levels.
double tonedev_level(int b) {
    if (b < 0x20) return 2 * (b & 15) + ((b >> 4) & 1);
    return 30 + (b >> 4) - ((b & 15) != 15 ? 1 : 0);
}

constexpr int kMidByte = 128;  // what an unset 0..255 value holds
int or_mid(int b, int mid = kMidByte) { return b < 0 ? mid : b; }

// Which of the five signalling curves, by Signal.
int sig_index(Signal s) { return static_cast<int>(s); }

double db_sum(double a_db, double b_db) { return 10 * std::log10(std::pow(10, a_db / 10) + std::pow(10, b_db / 10)); }

}  // namespace

const Band* find_band(const std::string& name) {
    std::string up;
    for (char c : name) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Band& b : kBands)
        if (up == b.name) return &b;
    return nullptr;
}

const Band& default_band() { return kBands[5]; }

std::string band_names() {
    std::string s;
    for (const Band& b : kBands) s += (s.empty() ? "" : ", ") + std::string(b.name);
    return s;
}

uint64_t seed_from_serial(const std::string& serial) {
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (unsigned char c : serial) h = (h ^ c) * 0x100000001B3ull;
    return h;
}

// ---- The unit ----
//
// Transmitter: power follows an S-curve of its byte around 150 (the band's
// High power at about the default byte 176); the limiter's curve over its
// 181 levels gives 5 kHz near level 90; the microphone amplifier's gain is an
// S-curve of its byte, and a tone drives the limiter softly (tanh).  The
// sub-tone and signalling levels are S-curves over their ranges with the
// prompts' targets near the default values.  Receiver: the front end's loss
// is a bell over the tuning byte around the unit's own best value, added to
// its noise floor; the squelch opens at a signal-to-noise ratio that rises
// with its byte; audio rises with volume and line-out.
Unit::Unit(uint64_t seed, const Band& band) : band_(band) {
    Draw d{seed};
    power_full_w_ = band.high_power_w / rise(176, 255, 150, 40);
    for (int l = 0; l < 3; ++l) {
        // A strong unit both gains more and rises earlier: never the default's answer.
        double strength = d.away(0.3, 1.0);
        power_gain_[l] = 1 + 0.10 * strength + d.uniform(-0.02, 0.02);
        power_centre_[l] = 150 - 10 * strength + d.uniform(-2, 2);
    }
    channel_loss_[1] = 1.0;
    channel_loss_[0] = d.uniform(0.94, 0.98);
    channel_loss_[2] = d.uniform(0.94, 0.98);
    for (int w = 0; w < 2; ++w) {
        dev_gain_[w] = d.uniform(0.92, 1.08);
        dev_centre_[w] = 80 + d.away(2, 8);
        mic_gain_[w] = d.uniform(0.85, 1.15);
        mic_centre_[w] = 128 + d.away(4, 20);
    }
    for (int s = 1; s < 6; ++s) {
        sig_gain_[s] = d.uniform(0.92, 1.08);
        sig_centre_[s] = (s <= 2 ? 20 : 7) + (s <= 2 ? d.away(1, 3) : d.away(0.3, 1.0));
    }
    static const double kDefaultTune[3] = {160, 128, 96};
    for (int c = 0; c < 3; ++c) tune_best_[c] = std::round(kDefaultTune[c] + d.away(4, 25));
    tune_width_ = d.uniform(40, 55);
    tune_loss_db_ = d.uniform(14, 18);
    noise_floor_dbm_ = -130.5 + d.uniform(-1.5, 1.5);
    sql_centre_[0] = 128 + d.away(4, 15);
    sql_centre_[1] = 128 + d.away(4, 15);
    sql_span_db_ = 36 * d.uniform(0.9, 1.1);
    audio_gain_ = d.uniform(0.9, 1.1);
    volume_centre_ = 110 + d.away(2, 15);
    lineout_centre_ = 7 + d.away(0.3, 1.0);
}

double Unit::power_w(int level, int channel, int byte) const {
    int l = std::clamp(level, 1, 3) - 1, c = std::clamp(channel, 1, 3) - 1;
    return power_full_w_ * power_gain_[l] * channel_loss_[c] * rise(or_mid(byte), 255, power_centre_[l], 40);
}

double Unit::deviation_limit_hz(bool wide, int channel, int byte) const {
    // The outer channels deviate a little differently: the modulator's slope varies over the band.
    static const double kChannel[3] = {1.02, 1.0, 0.97};
    int w = wide ? 1 : 0;
    return 9000 * dev_gain_[w] * kChannel[std::clamp(channel, 1, 3) - 1] *
           rise(maxdev_level(or_mid(byte, 0x82)), 180, dev_centre_[w], 30);
}

double Unit::voice_deviation_hz(bool wide, int channel, int maxdev_byte, bool mic_high, int mic_byte, double volts,
                                double hz) const {
    int m = mic_high ? 1 : 0;
    double khz_per_v = 20 + 360 * mic_gain_[m] * rise(or_mid(mic_byte), 255, mic_centre_[m], 50);
    // Pre-emphasis: 6 dB an octave, over the voice band.
    double emphasis = std::clamp(hz / 1000.0, 0.3, 3.0);
    double drive = 1000 * khz_per_v * std::max(volts, 0.0) * emphasis;
    double limit = deviation_limit_hz(wide, channel, maxdev_byte);
    return limit > 0 ? limit * std::tanh(drive / limit) : 0;
}

double Unit::signal_deviation_hz(Signal s, bool wide, int channel, int byte) const {
    // Prompts: sub-tones 0.5 to 1 kHz, DTMF 2.5, five-tone 1.5, FSK 4.2 kHz.
    static const double kFull[6] = {0, 1310, 1310, 4300, 2580, 7200};
    int i = sig_index(s);
    if (i == 0) return 0;
    (void)channel;
    double narrow = wide ? 1.0 : 0.98;
    if (i <= 2) return kFull[i] * sig_gain_[i] * narrow * rise(tonedev_level(or_mid(byte, 0x1B)), 45, sig_centre_[i], 9);
    return kFull[i] * sig_gain_[i] * narrow * rise(std::min(or_mid(byte, 8), 15), 15, sig_centre_[i], 3);
}

int Unit::best_tune(int channel) const { return static_cast<int>(tune_best_[std::clamp(channel, 1, 3) - 1]); }

// The front end's loss in dB off its best tuning.
static double tune_loss(double best, double width, double depth, int byte) {
    double x = (or_mid(byte) - best) / width;
    return depth * (1 - std::exp(-x * x));
}

double Unit::sinad_db(int channel, int tune_byte, double dbm) const {
    double snr = dbm - noise_floor_dbm_ - tune_loss(tune_best_[std::clamp(channel, 1, 3) - 1], tune_width_,
                                                      tune_loss_db_, tune_byte);
    double s = db_sum(0, snr);  // (S + N) / N
    // Distortion sets a ceiling of about 40 dB.
    return -db_sum(-s, -40);
}

double Unit::squelch_opening_dbm(bool wide, int channel, int tune_byte, int squelch_byte) const {
    double snr = -6 + sql_span_db_ * rise(or_mid(squelch_byte), 255, sql_centre_[wide ? 1 : 0], 45);
    return noise_floor_dbm_ + snr +
           tune_loss(tune_best_[std::clamp(channel, 1, 3) - 1], tune_width_, tune_loss_db_, tune_byte);
}

double Unit::audio_v(bool wide, int volume_byte, int lineout_byte) const {
    double line = 0.25 + 0.75 * rise(std::min(or_mid(lineout_byte, 8), 15), 15, lineout_centre_, 3);
    double v = 3.0 * audio_gain_ * rise(or_mid(volume_byte), 255, volume_centre_, 40) * line;
    return wide ? v : v * 0.5;  // half the deviation, half the audio
}

// ---- The bench ----

BenchModel::BenchModel(const RadioState& radio, uint64_t seed, const Band& band, std::function<int64_t()> clock)
    : radio_(radio), unit_(seed, band), clock_(std::move(clock)), changed_at_(INT64_MIN / 2), noise_state_(seed ^ 0x5DEECE66Dull) {
    now_ = before_ = capture();
}

Signal BenchModel::signal() const {
    const RadioState& r = radio_;
    if (r.fsk_on) return Signal::kFsk;
    if (r.signalling == 0) return Signal::kDtmf;
    if (r.signalling == 2) return Signal::kFiveTone;
    if (r.tone_encoder.size() >= 2 && r.tone_encoder[0] == 1) return Signal::kCtcss;
    if (r.tone_encoder.size() >= 2 && r.tone_encoder[0] == 3) return Signal::kDcs;
    return Signal::kNone;
}

uint32_t BenchModel::channel_hz() const {
    int c = std::clamp(radio_.channel, 1, 3) - 1;
    return radio_.test_hz[c] ? radio_.test_hz[c] : unit_.band().test_hz[c];
}

BenchModel::Inputs BenchModel::capture() const {
    const RadioState& r = radio_;
    Inputs in;
    in.ptt = ptt_;
    in.channel = std::clamp(r.channel, 1, 3);
    in.wide = r.wide;
    in.level = std::clamp(r.tx_level, 1, 3);
    in.power = r.power[in.level - 1][in.channel - 1];
    const auto& here = r.values[in.channel - 1];
    auto on_channel = [&](int sel) {
        auto it = here.find(sel);
        return it == here.end() ? -1 : it->second;
    };
    auto radio_wide = [&](int sel) {
        auto it = r.latest.find(sel);
        return it == r.latest.end() ? -1 : it->second;
    };
    bool w = r.wide != 0;
    in.maxdev = on_channel(w ? 'M' : 'm');
    in.mic_high = r.mic_selector != 'H';
    in.mic = on_channel(in.mic_high ? 'G' : 'H');
    Signal s = signal();
    in.signal = static_cast<int>(s);
    static const char kWide[] = {0, 'T', 'C', 'D', 'W', 'F'};
    if (s != Signal::kNone) in.signal_level = on_channel(w ? kWide[in.signal] : kWide[in.signal] | 0x20);
    in.tune = on_channel('Q');
    in.squelch = radio_wide(w ? 'S' : 's');
    in.volume = radio_wide('A');
    in.lineout = radio_wide(w ? 'L' : 'l');
    in.af_hz = af_hz_;
    in.af_v = af_v_;
    in.af_on = af_on_;
    in.rf_dbm = rf_dbm_;
    in.rf_on = rf_on_;
    return in;
}

void BenchModel::sync(int64_t now) {
    Inputs in = capture();
    if (in == now_) return;
    // A change on top of one still settling: the meters have not caught up with either.
    if (now >= changed_at_ + settle_ms) before_ = now_;
    now_ = in;
    changed_at_ = now;
}

int64_t BenchModel::settling_until(int64_t now) const {
    int64_t end = changed_at_ + settle_ms;
    return now < end ? end : -1;
}

const BenchModel::Inputs& BenchModel::as_read(int64_t now, bool& stale) {
    sync(now);
    stale = now < changed_at_ + settle_ms;
    return stale ? before_ : now_;
}

double BenchModel::jitter(double sigma) {
    if (!noise) return 0;
    // Near enough normal: the sum of three uniform draws.
    Draw d{noise_state_};
    double n = d.uniform(-1, 1) + d.uniform(-1, 1) + d.uniform(-1, 1);
    noise_state_ = d.s;
    return sigma * n;
}

double BenchModel::power(const Inputs& in) const {
    return in.ptt ? unit_.power_w(in.level, in.channel, in.power) : 0;
}

double BenchModel::deviation(const Inputs& in) const {
    if (!in.ptt) return 0;
    bool w = in.wide != 0;
    auto s = static_cast<Signal>(in.signal);
    double sig = unit_.signal_deviation_hz(s, w, in.channel, in.signal_level);
    // DTMF, five-tone and FSK mute the microphone; a sub-tone rides under it.
    bool mic_muted = s == Signal::kDtmf || s == Signal::kFiveTone || s == Signal::kFsk;
    double voice = in.af_on && !mic_muted
                       ? unit_.voice_deviation_hz(w, in.channel, in.maxdev, in.mic_high, in.mic, in.af_v, in.af_hz)
                       : 0;
    return voice + sig;
}

double BenchModel::sinad(const Inputs& in) const {
    if (in.ptt || !in.rf_on) return 0;
    return unit_.sinad_db(in.channel, in.tune, in.rf_dbm);
}

bool BenchModel::squelch_open(const Inputs& in) const {
    if (in.ptt || !in.rf_on) return false;
    return in.rf_dbm >= unit_.squelch_opening_dbm(in.wide != 0, in.channel, in.tune, in.squelch);
}

Reading BenchModel::tx_power_w(int64_t now) {
    Reading r;
    double p = power(as_read(now, r.stale));
    r.value = p > 0 ? std::max(0.0, p * (1 + jitter(0.002))) : 0;
    return r;
}

Reading BenchModel::tx_deviation_hz(int64_t now) {
    Reading r;
    double d = deviation(as_read(now, r.stale));
    r.value = d > 0 ? std::max(0.0, d * (1 + jitter(0.002)) + jitter(5)) : 0;
    return r;
}

Reading BenchModel::tx_carrier(int64_t now) {
    Reading r;
    r.value = power(as_read(now, r.stale)) > 0 ? 1 : 0;
    return r;
}

Reading BenchModel::rx_sinad_db(int64_t now) {
    Reading r;
    const Inputs& in = as_read(now, r.stale);
    double s = sinad(in);
    r.value = s > 0 ? std::max(0.0, s + jitter(0.1)) : 0;
    return r;
}

Reading BenchModel::rx_squelch_open(int64_t now) {
    Reading r;
    r.value = squelch_open(as_read(now, r.stale)) ? 1 : 0;
    return r;
}

Reading BenchModel::rx_af_level_v(int64_t now) {
    Reading r;
    const Inputs& in = as_read(now, r.stale);
    double v = squelch_open(in) ? unit_.audio_v(in.wide != 0, in.volume, in.lineout) : 0;
    r.value = v > 0 ? v * (1 + jitter(0.003)) : 0;
    return r;
}

}  // namespace sim
