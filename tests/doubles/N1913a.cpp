/*
 * Models a power meter that separates taking a reading from reading it out. INIT stores the
 * radio's power, less the attenuator, in watts and sets taken_; FETCh applies the gain and unit to
 * the stored value and may be repeated. An accepted change of unit, frequency or gain clears
 * taken_, so a new INIT has to follow it.
 */
#include "N1913a.h"

#include <cmath>

namespace doubles {

namespace {

enum Id { kUnit, kFreq, kGain, kGainState, kInit, kFetch };

// 1e-10 W is -70 dBm. As the least value stored, it also keeps the argument of log10() in FETCh
// above zero.
constexpr double kNoiseFloorW = 1e-10;  // what the sensor reads without a carrier

}  // namespace

N1913a::N1913a(Radio& radio, double attenuator_db)
    : Scpi({"Keysight Technologies,N1913A,MY55001234,A2.01.06", "+1", true},
           {
               {"UNIT:POWer", kUnit, true, true},
               {"[SENSe:]FREQuency[:CW]", kFreq, true, true},
               {"[SENSe:]CORRection:GAIN2[:INPut][:MAGNitude]", kGain, true, true},
               {"[SENSe:]CORRection:GAIN2:STATe", kGainState, true, true},
               {"INITiate[:IMMediate]", kInit, true, false},
               {"FETCh", kFetch, false, true},
           }),
      radio_(radio),
      attenuator_db_(attenuator_db) {
    defaults();
}

void N1913a::defaults() {
    unit_ = "DBM";
    freq_hz_ = 50e6;
    gain_db_ = 0;
    gain_on_ = false;
    taken_ = false;
}

void N1913a::run(int id, bool query, Params& p, std::string& reply, int64_t) {
    if (query) {
        if (!p.none()) return;
        switch (id) {
            case kUnit: reply = unit_; break;
            case kFreq: reply = scientific(freq_hz_, 8, true); break;
            case kGain: reply = scientific(gain_db_, 8, true); break;
            case kGainState: reply = gain_on_ ? "1" : "0"; break;
            case kFetch: {
                if (!taken_) {
                    error(-230);  // and nothing is answered
                    return;
                }
                // With 5 W and a 30 dB attenuator 0.005 W is stored. That reads 6.99 dBm as it is,
                // and 36.99 dBm with a gain of 30 dB switched on.
                double w = reading_w_ * (gain_on_ ? std::pow(10, gain_db_ / 10) : 1);
                reply = scientific(unit_ == "W" ? w : 10 * std::log10(w * 1000), 8, true);
                break;
            }
        }
        return;
    }
    double v = 0;
    bool on = false;
    switch (id) {
        case kInit: {
            if (!p.none()) return;
            double w = radio_.carrier() ? radio_.power_w() : 0;
            reading_w_ = std::max(std::isfinite(w) ? w * std::pow(10, -attenuator_db_ / 10) : 0, kNoiseFloorW);
            // The return below skips the last line of run(), which would clear this again.
            taken_ = true;
            return;
        }
        case kUnit:
            if (p.word({"W", "DBM"}, unit_)) taken_ = false;
            return;
        case kFreq:
            if (!p.number(Unit::kHz, v)) return;
            // A value out of range leaves before taken_ is cleared, so the last reading can still
            // be fetched.
            if (v < 1e3 || v > 1e12) return error(-222);
            freq_hz_ = v;
            break;
        case kGain:
            if (!p.number(Unit::kDb, v)) return;
            if (v < -100 || v > 100) return error(-222);
            gain_db_ = v;
            break;
        case kGainState:
            if (!p.boolean(on)) return;
            gain_on_ = on;
            break;
    }
    taken_ = false;  // a SENSe change makes the last reading stale
}

}  // namespace doubles
