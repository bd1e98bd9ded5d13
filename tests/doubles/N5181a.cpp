/*
 * Models a signal generator that holds its settings and passes its carrier to the radio. run()
 * answers queries from the fields; a command checks and stores its value, and those for frequency,
 * level and output then call feed(). feed() hands over frequency, level and on state together,
 * while the modulation settings are kept for reading back.
 */
#include "N5181a.h"

namespace doubles {

namespace {

enum Id { kFreq, kPower, kOutput, kModulation, kFm, kFmRate, kFmState };

}  // namespace

N5181a::N5181a(Radio& radio)
    : Scpi({"Agilent Technologies, N5181A, MY49060123, A.01.80", "+1", true},
           {
               {"[SOURce:]FREQuency[:CW]", kFreq, true, true},
               {"[SOURce:]POWer[:LEVel][:IMMediate][:AMPLitude]", kPower, true, true},
               {"OUTPut[:STATe]", kOutput, true, true},
               {"OUTPut:MODulation[:STATe]", kModulation, true, true},
               {"[SOURce:]FM[:DEViation]", kFm, true, true},
               {"[SOURce:]FM:INTernal:FREQuency", kFmRate, true, true},
               {"[SOURce:]FM:STATe", kFmState, true, true},
           }),
      radio_(radio) {
    defaults();  // the generators as they are until something is set
}

void N5181a::defaults() {
    // Frequency starts at the top of the range run() accepts, 3 GHz, and level at the bottom, -144
    // dBm, with the output off.
    hz_ = 3e9, dbm_ = -144, fm_hz_ = 1000, fm_rate_hz_ = 400;
    on_ = fm_on_ = false;
    modulation_on_ = true;
}

void N5181a::feed() { radio_.rf_generator(hz_, dbm_, on_); }

void N5181a::run(int id, bool query, Params& p, std::string& reply, int64_t) {
    auto state = [](bool on) { return on ? "1" : "0"; };
    if (query) {
        if (!p.none()) return;
        switch (id) {
            // Asks for more digits than the other settings, so that a carrier near 3 GHz is not
            // rounded coarsely.
            case kFreq: reply = scientific(hz_, 14, true); break;
            case kPower: reply = scientific(dbm_, 8, true); break;
            case kOutput: reply = state(on_); break;
            case kModulation: reply = state(modulation_on_); break;
            case kFm: reply = scientific(fm_hz_, 8, true); break;
            case kFmRate: reply = scientific(fm_rate_hz_, 8, true); break;
            case kFmState: reply = state(fm_on_); break;
        }
        return;
    }
    double v = 0;
    bool on = false;
    switch (id) {
        case kFreq:
            // 4 GHz parses but fails the limits, 100 kHz to 3 GHz, and then the radio is not fed.
            if (p.number(Unit::kHz, v) && take(v, 100e3, 3e9, hz_)) feed();
            break;
        case kPower:
            if (p.number(Unit::kDbm, v) && take(v, -144, 13, dbm_)) feed();
            break;
        case kOutput:
            if (p.boolean(on)) on_ = on, feed();
            break;
        case kModulation:
            // There is no feed() here or for the FM settings, because rf_generator() takes no
            // modulation argument.
            if (p.boolean(on)) modulation_on_ = on;
            break;
        case kFm:
            if (p.number(Unit::kHz, v)) take(v, 0, 1e6, fm_hz_);
            break;
        case kFmRate:
            if (p.number(Unit::kHz, v)) take(v, 0.1, 2e6, fm_rate_hz_);
            break;
        case kFmState:
            if (p.boolean(on)) fm_on_ = on;
            break;
    }
}

}  // namespace doubles
