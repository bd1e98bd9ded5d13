/*
 * Models a test set whose readings come from the radio at the moment of the query, gated by the
 * screen and analyzer settings held here. run() serves both directions: a query formats a setting
 * or a reading, and a command checks its parameter, stores it and, for the generator settings,
 * calls feed(). feed() sends the state of both generators to the radio each time, so it does not
 * matter which setting changed.
 */
#include "Hp8920.h"

#include <cmath>

namespace doubles {

namespace {

// Each id ties a header in the constructor's table to its case in run(), so a new header needs all
// three.
enum Id {
    kDisplay,
    kPower,
    kFreqError,
    kFm,
    kSinad,
    kAcLevel,
    kSelect,
    kReset,
    kInput,
    kDetector,
    kFilter1,
    kFilter2,
    kDeemphasis,
    kRfFreq,
    kRfLevel,
    kRfState,
    kRfPort,
    kAfgFreq,
    kAfgFm,
    kAfgFmState,
    kAfgTo,
    kAfgLevel,
    kAfgLevelState,
    kRetrigger,
    kTrigger,
    kAbort,
};

// Sent in place of a reading that cannot be taken, so a client has to test for it before using the
// number.
constexpr double kNoReading = 9.91e37;

}  // namespace

// The two flags of an entry follow the cases in run(): false, true for the five readings, which
// have a query case alone; true, false for MEAS:RES and the TRIG headers, which have a command
// case alone.
Hp8920::Hp8920(Radio& radio)
    : Scpi({"Hewlett-Packard,8920A,3501A01234,A.14.00", "+1", true},
           {
               {"DISP", kDisplay, true, true},
               {"MEAS:RFR:POW", kPower, false, true},
               {"MEAS:RFR:FREQ:ERR", kFreqError, false, true},
               {"MEAS:AFR:FM", kFm, false, true},
               {"MEAS:AFR:SINAD", kSinad, false, true},
               {"MEAS:AFR:ACL", kAcLevel, false, true},
               {"MEAS:AFR:SEL", kSelect, true, true},
               {"MEAS:RES", kReset, true, false},
               {"AFAN:INP", kInput, true, true},
               {"AFAN:DET", kDetector, true, true},
               {"AFAN:FILT1", kFilter1, true, true},
               {"AFAN:FILT2", kFilter2, true, true},
               {"AFAN:DEMP", kDeemphasis, true, true},
               {"RFG:FREQ", kRfFreq, true, true},
               {"RFG:AMPL", kRfLevel, true, true},
               {"RFG:AMPL:STAT", kRfState, true, true},
               {"RFG:OUTP", kRfPort, true, true},
               {"AFG1:FREQ", kAfgFreq, true, true},
               {"AFG1:FM", kAfgFm, true, true},
               {"AFG1:FM:STAT", kAfgFmState, true, true},
               {"AFG1:DEST", kAfgTo, true, true},
               {"AFG1:LEV", kAfgLevel, true, true},
               {"AFG1:LEV:STAT", kAfgLevelState, true, true},
               {"TRIG:MODE:RETR", kRetrigger, true, false},
               {"TRIG:IMM", kTrigger, true, false},
               {"TRIG:ABORT", kAbort, true, false},
           }),
      radio_(radio) {
    // Called from this body because a virtual call in the Scpi constructor would not reach this
    // class, whose strings would not exist yet either.
    defaults();  // the generators as they are until something is set
}

// With these settings all five readings give 9.91e37: the RX screen shuts out power, frequency
// error and FM, and the FM Demod input shuts out SINAD and AC level. Power needs DISP TX or RFAN
// first, AC level the Audio In input. feed() is not called here, so making the object leaves the
// radio alone.
void Hp8920::defaults() {
    screen_ = "RX";
    input_ = "FM Demod";
    detector_ = "Pk+";
    filter1_ = "50Hz HPF";
    filter2_ = "15kHz LPF";
    deemphasis_ = "750 us";
    select_ = "AC Level";
    rf_port_ = "RF Out";
    afg_to_ = "FM";
    retrigger_ = "REPetitive";
    rf_hz_ = 500e6, rf_dbm_ = -80, afg_hz_ = 1000, afg_fm_hz_ = 3000, afg_v_ = 0.05;
    rf_on_ = afg_fm_on_ = afg_level_on_ = false;
}

// The generator reaches the radio on the RF IN/OUT socket only; AFGen1's
// tone reaches its microphone when it goes to AUDIO OUT.
void Hp8920::feed() {
    // Moving the port to Dupl turns the generator off for the radio while rf_on_ stays set, so
    // going back to RF Out restores it. The tone needs both its level state and the Audio Out
    // destination.
    radio_.rf_generator(rf_hz_, rf_dbm_, rf_on_ && rf_port_ == "RF Out");
    radio_.af_generator(afg_hz_, afg_v_, afg_level_on_ && afg_to_ == "Audio Out");
}

std::string Hp8920::reading(double v, bool valid) const {
    // A NaN or infinite value from the radio is replaced just like a reading whose conditions are
    // not met.
    return scientific(valid && std::isfinite(v) ? v : kNoReading, 8, true);
}

void Hp8920::run(int id, bool query, Params& p, std::string& reply, int64_t) {
    // RFAN counts with TX and AFAN with RX, so a client may stay on an analyzer screen while it
    // measures.
    const bool tx = screen_ == "TX" || screen_ == "RFAN", rx = screen_ == "RX" || screen_ == "AFAN";
    auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
    auto state = [](bool on) { return on ? "1" : "0"; };
    if (query) {
        // A query that carries parameters ends here with its reply untouched.
        if (!p.none()) return;
        switch (id) {
            case kDisplay: reply = screen_; break;
            case kPower: reply = reading(radio_.power_w(), tx && radio_.carrier()); break;
            case kFreqError: reply = reading(radio_.freq_error_hz(), tx && radio_.carrier()); break;
            case kFm: {
                double d = radio_.deviation_hz();
                // The radio's deviation is treated as the peak of a sine: 3000 Hz reads 3000 with
                // the peak detectors and 2121.3 with RMS.
                if (detector_ == "RMS") d /= std::sqrt(2.0);
                reply = reading(d, tx && input_ == "FM Demod" && radio_.carrier());
                break;
            }
            case kSinad: {
                // SINAD asks for more than AC level does: it must be selected, and the audio must
                // be above 0 V, since silence has no ratio. For AC level 0 V is a valid reading.
                bool audio = radio_.audio_v() > 0;
                reply = reading(radio_.sinad_db(), rx && input_ == "Audio In" && select_ == "SINAD" && audio);
                break;
            }
            case kAcLevel: reply = reading(radio_.audio_v(), rx && input_ == "Audio In"); break;
            case kSelect: reply = quoted(select_); break;
            case kInput: reply = quoted(input_); break;
            case kDetector: reply = quoted(detector_); break;
            case kFilter1: reply = quoted(filter1_); break;
            case kFilter2: reply = quoted(filter2_); break;
            case kDeemphasis: reply = quoted(deemphasis_); break;
            case kRfFreq: reply = scientific(rf_hz_, 8, true); break;
            case kRfLevel: reply = scientific(rf_dbm_, 8, true); break;
            case kRfState: reply = state(rf_on_); break;
            case kRfPort: reply = quoted(rf_port_); break;
            case kAfgFreq: reply = scientific(afg_hz_, 8, true); break;
            case kAfgFm: reply = scientific(afg_fm_hz_, 8, true); break;
            case kAfgFmState: reply = state(afg_fm_on_); break;
            case kAfgTo: reply = quoted(afg_to_); break;
            case kAfgLevel: reply = scientific(afg_v_, 8, true); break;
            case kAfgLevelState: reply = state(afg_level_on_); break;
        }
        return;
    }
    double v = 0;
    bool on = false;
    switch (id) {
        // The spellings in these lists have to stay the ones that feed() and the query branch
        // compare with, such as "Audio In" and "RF Out"; those comparisons are exact and
        // case-sensitive.
        case kDisplay: p.word({"TX", "RX", "RFAN", "AFAN"}, screen_); break;
        case kSelect: p.quoted({"SINAD", "AC Level", "Distn", "DC Level"}, select_); break;
        case kInput: p.quoted({"FM Demod", "AM Demod", "Audio In"}, input_); break;
        case kDetector: p.quoted({"Pk+", "Pk-", "Pk+-/2", "Pk+-Max", "RMS"}, detector_); break;
        case kFilter1: p.quoted({"<20Hz HPF", "50Hz HPF", "300Hz HPF"}, filter1_); break;
        case kFilter2: p.quoted({"15kHz LPF", "3kHz LPF", ">99kHz LP"}, filter2_); break;
        case kDeemphasis: p.quoted({"Off", "750 us"}, deemphasis_); break;
        case kRetrigger: p.word({"SINGle", "REPetitive"}, retrigger_); break;
        // v and its limits are in Hz, so the range is 250 kHz to 1 GHz. The radio is fed only when
        // both the parse and the range check succeed.
        case kRfFreq:
            if (p.number(Unit::kHz, v) && take(v, 250e3, 1e9, rf_hz_)) feed();
            break;
        // The upper limit follows the port at the time of the command: 0 dBm is within range on
        // Dupl but not on RF Out, so for such a level RFG:OUTP has to come first.
        case kRfLevel:
            // The RF IN/OUT socket gives -19 dBm at most, DUPLEX OUT +7.
            if (p.number(Unit::kDbm, v) && take(v, -137, rf_port_ == "RF Out" ? -19 : 7, rf_dbm_)) feed();
            break;
        case kRfState:
            // The comma keeps the assignment and feed() both under the if, so a bad boolean
            // changes nothing.
            if (p.boolean(on)) rf_on_ = on, feed();
            break;
        case kRfPort:
            if (p.quoted({"RF Out", "Dupl"}, rf_port_)) feed();
            break;
        case kAfgFreq:
            if (p.number(Unit::kHz, v) && take(v, 0, 25e3, afg_hz_)) feed();
            break;
        case kAfgFm:
            if (p.number(Unit::kHz, v) && take(v, 0, 100e3, afg_fm_hz_)) feed();
            break;
        case kAfgFmState:
            if (p.boolean(on)) afg_fm_on_ = on, feed();
            break;
        case kAfgTo:
            if (p.quoted({"FM", "Audio Out"}, afg_to_)) feed();
            break;
        case kAfgLevel:
            if (p.number(Unit::kVolt, v) && take(v, 0, 4, afg_v_)) feed();
            break;
        case kAfgLevelState:
            if (p.boolean(on)) afg_level_on_ = on, feed();
            break;
        // Readings are worked out at query time, so there is nothing to reset, trigger or abort;
        // just the parameters are checked.
        case kReset:
        case kTrigger:
        case kAbort: p.none(); break;
    }
}

}  // namespace doubles
