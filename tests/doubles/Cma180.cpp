/*
 * Plays a radio test set over SCPI, measuring and feeding a simulated Radio. The command table in
 * the constructor gives each header an id, and run() acts on that id, as a query or as a setting.
 * Measurements are worked out from the radio's state at the moment of the query, while generator
 * settings are kept here and the RF ones passed on by feed(). The scenario decides which
 * measurements have a value: carrier and deviation in TXTest, audio in RXTest.
 */
#include "Cma180.h"

#include <cmath>

namespace doubles {

namespace {

enum Id { kScenario, kRfCarrier, kDeviation, kAudio, kRfFreq, kRfLevel, kScheme, kFm, kTone, kState };

std::string values(const char* reliability, std::initializer_list<double> fields) {
    std::string s = reliability;
    for (double f : fields) s += "," + scientific(f, 6, false);
    return s;
}

// Keeps the reply's shape when there is no value: ("16", 3) gives 16,NAV,NAV,NAV. The count must
// match the number of fields values() gets for the same query.
std::string not_available(const char* reliability, int fields) {
    std::string s = reliability;
    for (int i = 0; i < fields; ++i) s += ",NAV";
    return s;
}

}  // namespace

Cma180::Cma180(Radio& radio)
    : Scpi({"Rohde&Schwarz,CMA180,1201.0002K50/101234,1.4.21"},
           {
               {"CONFigure:BASE:SCENario", kScenario, true, true},
               {"READ:AFRF:MEASurement:MEValuation:RFCarrier:AVERage", kRfCarrier, false, true},
               {"READ:AFRF:MEASurement:MEValuation:DEModulation:FDEViation:AVERage", kDeviation, false, true},
               {"READ:AFRF:MEASurement:MEValuation:SQUality:AIN1:AVERage", kAudio, false, true},
               {"SOURce:AFRF:GENerator:RFSettings:FREQuency", kRfFreq, true, true},
               {"SOURce:AFRF:GENerator:RFSettings:LEVel", kRfLevel, true, true},
               {"SOURce:AFRF:GENerator:MSCHeme", kScheme, true, true},
               {"SOURce:AFRF:GENerator:MODulator:FDEViation", kFm, true, true},
               {"SOURce:AFRF:GENerator:IGENerator1:FREQuency", kTone, true, true},
               {"SOURce:AFRF:GENerator:STATe", kState, true, true},
           }),
      radio_(radio) {
    defaults();  // the generators as they are until something is set
}

void Cma180::defaults() {
    scenario_ = "TXTest";
    scheme_ = "FM";
    rf_hz_ = 100e6, rf_dbm_ = -80, fm_hz_ = 3000, tone_hz_ = 1000;
    on_ = false;
}

// Hands over frequency, level and on/off together, so a change to one of them carries the current
// values of the other two.
void Cma180::feed() { radio_.rf_generator(rf_hz_, rf_dbm_, on_); }

void Cma180::run(int id, bool query, Params& p, std::string& reply, int64_t) {
    if (query) {
        // A query with parameters leaves the reply as it came in.
        if (!p.none()) return;
        const bool tx = scenario_ == "TXTest";
        switch (id) {
            case kScenario: reply = tx ? "TXT" : "RXT"; break;
            case kRfCarrier: {
                double w = radio_.power_w();
                // The scenario is tested before the signal, so the wrong scenario gives 1 even
                // when there is no carrier. The test !(w > 0) also catches NaN and keeps zero out
                // of the logarithm; 1 W gives 10 * log10(1000) = 30 dBm.
                if (!tx) reply = not_available("1", 3);  // nothing measures it in RXTest
                else if (!radio_.carrier() || !(w > 0)) reply = not_available("16", 3);
                // Frequency error, RMS power, PEP: the same as the RMS power for FM.
                else reply = values("0", {radio_.freq_error_hz(), 10 * std::log10(w * 1000), 10 * std::log10(w * 1000)});
                break;
            }
            case kDeviation: {
                double d = radio_.deviation_hz();
                // A deviation of 3000 Hz gives about 2121.3, 3000, 3000, -3000, 3000.
                if (!tx) reply = not_available("1", 5);
                else if (!radio_.carrier() || !std::isfinite(d)) reply = not_available("16", 5);
                // RMS, RMS x sqrt 2, +peak, -peak, (peak to peak) / 2 of a sine.
                else reply = values("0", {d / std::sqrt(2.0), d, d, -d, d});
                break;
            }
            case kAudio: {
                double sinad = radio_.sinad_db(), v = radio_.audio_v();
                // Here TXTest is the scenario without a value. A SINAD of 20 dB gives 100 * 10^-1
                // = 10 % and -20 dB for the distortion fields.
                if (tx) reply = not_available("1", 5);
                else if (!(v > 0) || !std::isfinite(sinad)) reply = not_available("4", 5);
                // THD %, THD dB, THD+N %, SINAD dB, S/N dB: the noise taken for distortion.
                else reply = values("0", {100 * std::pow(10, -sinad / 20), -sinad, 100 * std::pow(10, -sinad / 20), sinad, sinad});
                break;
            }
            case kRfFreq: reply = scientific(rf_hz_, 6, false); break;
            case kRfLevel: reply = scientific(rf_dbm_, 6, false); break;
            case kScheme: reply = scheme_; break;
            case kFm: reply = scientific(fm_hz_, 6, false); break;
            case kTone: reply = scientific(tone_hz_, 6, false); break;
            case kState: reply = on_ ? "ON" : "OFF"; break;
        }
        return;
    }
    double v = 0;
    bool on = false;
    switch (id) {
        case kScenario: p.word({"TXTest", "RXTest"}, scenario_); break;
        case kScheme: p.word({"FM", "AM", "USB", "LSB", "CW"}, scheme_); break;
        case kRfFreq:
            // The radio is fed only when the number is read and take() accepts it for the range.
            if (p.number(Unit::kHz, v) && take(v, 100e3, 3e9, rf_hz_)) feed();
            break;
        case kRfLevel:
            if (p.number(Unit::kDbm, v) && take(v, -130, -10, rf_dbm_)) feed();
            break;
        case kFm:
            // Deviation and tone are stored for their queries; feed() does not carry them, so it
            // is not called.
            if (p.number(Unit::kHz, v)) take(v, 0, 100e3, fm_hz_);
            break;
        case kTone:
            if (p.number(Unit::kHz, v)) take(v, 20, 20e3, tone_hz_);
            break;
        case kState:
            // The comma keeps both steps under the if: on_ is set first, so feed() passes the new
            // state.
            if (p.boolean(on)) on_ = on, feed();
            break;
    }
}

}  // namespace doubles
