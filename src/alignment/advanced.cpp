// TX Power and TX Deviation: values of the current test channel and bandwidth.
#include <cstdarg>
#include <cstdio>

#include "alignment/alignScreen.h"
#include "alignment/picklists.h"
#include "alignment/screens.h"
#include "state/allRadioData.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/display.h"
#include "widgets/Double_editor.h"

namespace {
char pwrRows[3][23] = {"High Power            ", "Mid Power             ", "Low Power             "};
const char* const pwrItems[3] = {pwrRows[0], pwrRows[1], pwrRows[2]};
const char* const pwrPrompts[3] = {
    "Press PTT & adjust High TX Power level               <Page Up/Down> or <RETURN>",
    "Press PTT & adjust Mid TX Power level                <Page Up/Down> or <RETURN>",
    "Press PTT & adjust Low TX Power level                <Page Up/Down> or <RETURN>",
};
const int16_t pwrHot[3] = {hotLetter(pwrRows[0], 0), hotLetter(pwrRows[1], 0), hotLetter(pwrRows[2], 0)};
}  // namespace

namespace {
char devRows[8][40] = {"Max. Deviation                         ", "CTCSS Deviation                        ",
                       "DCS Deviation                          ", "DTMF Deviation                         ",
                       "5TOne Deviation                        ", "FSK Deviation                          ",
                       "MIC Sens. High                         ", "MIC Sens. Low                          "};
const char* const devItems[8] = {devRows[0], devRows[1], devRows[2], devRows[3],
                                 devRows[4], devRows[5], devRows[6], devRows[7]};
const char* const devPrompts[8] = {
    "Inject 1KHz 50mV, press PTT & adjust 5KHz dev. <Page Up/Down> or <RETURN>",
    "Press PTT & adjust 0.5 ~ 1KHz dev.             <Page Up/Down> or <RETURN>",
    "Press PTT & adjust 0.5 ~ 1KHz dev.             <Page Up/Down> or <RETURN>",
    "Press PTT & adjust 2.5KHz dev.                 <Page Up/Down> or <RETURN>",
    "Press PTT & adjust 1.5KHz dev.                 <Page Up/Down> or <RETURN>",
    "Press PTT & adjust 4.2KHz dev.                 <Page Up/Down> or <RETURN>",
    "Adjust MIC Sensitivity High (50mV)             <Page Up/Down> or <RETURN>",
    "Adjust MIC Sensityvity Low (20mV)              <Page Up/Down> or <RETURN>",
};
const int16_t devHot[8] = {hotLetter(devRows[0], 0), hotLetter(devRows[1], 0), hotLetter(devRows[2], 0),
                            hotLetter(devRows[3], 1), hotLetter(devRows[4], 2), hotLetter(devRows[5], 0),
                            hotLetter(devRows[6], 10), hotLetter(devRows[7], 10)};
}  // namespace

const zMenuData advPwrMenu = {3, pwrItems, pwrPrompts, pwrHot};
const zMenuData advTxDevMenu = {8, devItems, devPrompts, devHot};
const zBitVec16 advPwrAllowed(0x0007);
const zBitVec16 advTxDevAllowed(0x00FF);

namespace {
// The channel's frequency after the screen's name, as its title.
void channelTitle(char (&title)[32], const char* name, const allRadioData& d) {
    std::snprintf(title, sizeof title, "%s%5.1f", name, d.chFreq[chIndex(d.channel)]);
}

void formatPower(const allRadioData& d, int row) {
    if (row < 1 || row > 3) return;
    const int16_t* arrays[3] = {d.txPwrHigh, d.txPwrMid, d.txPwrLow};
    alignFormat(pwrRows[row - 1], sizeof pwrRows[row - 1], "%-3d", arrays[row - 1][chIndex(d.channel)]);
}

class PowerScreen : public alignScreen {
public:
    explicit PowerScreen(allRadioData& d) : alignScreen(advPwrMenu, advPwrAllowed, d) {}

private:
    const radioValue& level(int row) {
        static constexpr valueId levels[3] = {valueId::txPwrHigh, valueId::txPwrMid, valueId::txPwrLow};
        return radio_value(levels[row - 1]);
    }
    const char* autoName() const override { return "power"; }
    void format(int row) override { formatPower(d_, row); }
    void start() override { tuneData.setToChFreq(); }
    void action(int row, Change how) override {
        if (row < 1 || row > 3) return;
        const radioValue& pwr = level(row);
        int16_t& v = valueOf(pwr);
        int16_t before = v;
        if (!change(v, row, how, pwr)) return;
        sendValue(row, pwr, before);
        delay(110);
    }
};
}  // namespace

void editAdvPower() {
    char title[32];
    channelTitle(title, "TX Power ", allradiodata);
    PowerScreen(allradiodata).run(title, "TX Power");
}

namespace {
constexpr int kLevelCol = 55;
// The five-tone test frequency the radio can generate, in Hz.
constexpr double kToneFreqMin = 337.5, kToneFreqMax = 3000.0;

// An index kept inside its table, should it ever stray.
int inTable(int index, int count) { return index < 0 ? 0 : index >= count ? count - 1 : index; }
const char* entry(const char* const* table, int count, int index) { return table[inTable(index, count)]; }

void formatTxDev(const allRadioData& d, int row) {
    if (row < 1 || row > 8) return;
    char* text = devRows[row - 1];
    const int size = sizeof devRows[row - 1];
    bool w = d.wide != 0;
    int c = chIndex(d.channel);
    switch (row) {
        case 1: alignFormat(text, size, "%-3d", (w ? d.maxWide : d.maxNarrow)[c]); break;
        case 2:
            alignFormat(text, size, "%sHz   Level %-2d", entry(ctcss_tab, 39, d.ctcssIdx),
                        (w ? d.ctcssWide : d.ctcssNarrow)[c]);
            break;
        case 3:
            alignFormat(text, size, "%s       Level %-2d", entry(dcs_tab, 104, d.dcsIdx),
                        (w ? d.dcsWide : d.dcsNarrow)[c]);
            break;
        case 4:
            alignFormat(text, size, "%s         Level %-d", entry(dtmf_str, 16, d.dtmfIdx),
                        (w ? d.dtmfWide : d.dtmfNarrow)[c]);
            break;
        case 5: alignFormat(text, size, "%6.1fHz  Level %-d", d.toneFreq, (w ? d.toneWide : d.toneNarrow)[c]); break;
        case 6:
            alignFormat(text, size, "%s      Level %-d", entry(fsk_str, 3, d.fskIdx), (w ? d.fskWide : d.fskNarrow)[c]);
            break;
        case 7: alignFormat(text, size, "%-3d", d.micHigh[c]); break;
        case 8: alignFormat(text, size, "%-3d", d.micLow[c]); break;
        default: break;
    }
}

class TxDevScreen : public alignScreen {
public:
    explicit TxDevScreen(allRadioData& d) : alignScreen(advTxDevMenu, advTxDevAllowed, d) {}

private:
    enum SubTone { kNoSubTone = 0, kCtcss = 2, kDcs = 3 };
    enum Signal { kNoSignal = 0, kDtmf = 4, kFiveTone = 5, kFsk = 6 };

    const char* autoName() const override { return "deviation"; }
    void format(int row) override { formatTxDev(d_, row); }
    void start() override { tuneData.setToChFreq(); }
    void end() override {
        // The radio leaves with no test tone and no signalling, whatever was on.
        ModeReset();
        ToneReset();
    }
    void action(int row, Change how) override {
        switch (row) {
            case 1: maxDeviation(how); break;
            case 2: subTone(how, kCtcss); break;
            case 3: subTone(how, kDcs); break;
            case 4: dtmf(how); break;
            case 5: fiveTone(how); break;
            case 6: fsk(how); break;
            case 7: mic(how, 7, valueId::micHigh); break;
            case 8: mic(how, 8, valueId::micLow); break;
            default: break;
        }
    }

    bool wide() const { return d_.wide != 0; }
    // The value of a row for the bandwidth the radio is on: the wide
    // variant or the narrow one.
    const radioValue& ofBand(valueId wideId) const { return radio_value(wideId, wide()); }

    void encoderOff() {
        if (subTone_ != kNoSubTone && command(ModeReset)) subTone_ = kNoSubTone;
    }
    void signallingOff() {
        if (signal_ != kNoSignal && command(ToneReset)) signal_ = kNoSignal;
    }
    // What was chosen in a pick list, printed over the row's value part.
    void showChoice(int row, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
        display::set_attr(menu1_atr[4]);
        display::move(row + kListRow, kValueCol);
        va_list ap;
        va_start(ap, fmt);
        char buf[16];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        display::puts(buf);
    }

    void subToneOn(SubTone tone) {
        uint8_t index = static_cast<uint8_t>(tone == kCtcss ? inTable(d_.ctcssIdx, 39) : inTable(d_.dcsIdx, 104));
        if (sendFrame({0xB4, 0x00, 0x04, 0x82, static_cast<uint8_t>(tone == kCtcss ? 0x01 : 0x03), index}))
            subTone_ = tone;
    }
    void dtmfCode() {
        uint32_t code = DTMF_Freq[inTable(d_.dtmfIdx, 16)];
        if (sendFrame({0xB4, 0x00, 0x05, 0x85, static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 8),
                       static_cast<uint8_t>(code)}))
            codeLoaded_ = kDtmf;
    }
    void fiveToneFrequency() {
        double q = 691200.0 / d_.toneFreq;
        unsigned n = (q >= 1.0 && q < 65536.0 ? static_cast<unsigned>(q) : 1u) - 1u;
        if (sendFrame({0xB4, 0x00, 0x05, 0x85, static_cast<uint8_t>((n & 0x300) >> 8),
                       static_cast<uint8_t>(n & 0xFF), 0x00}))
            codeLoaded_ = kFiveTone;
    }
    void fskRate() {
        int idx = inTable(d_.fskIdx, 3);
        if (sendFrame({0xB4, 0x00, 0x03, 0x83, static_cast<uint8_t>(idx == 0 ? 2 : idx - 1)})) signal_ = kFsk;
    }
    void signalMode(Signal mode) {
        if (signal_ != mode && sendFrame({0xB4, 0x00, 0x03, 0x84, static_cast<uint8_t>(mode == kDtmf ? 0x00 : 0x02)}))
            signal_ = mode;
    }

    void maxDeviation(Change how) {
        const radioValue& what = ofBand(valueId::maxWide);
        int16_t& v = valueOf(what);
        int16_t before = v;
        if (!change(v, 1, how, what)) return;
        encoderOff();
        signallingOff();
        sendValue(1, what, before);
    }
    void subTone(Change how, SubTone tone) {
        signallingOff();
        bool ctcss = tone == kCtcss;
        int row = ctcss ? 2 : 3;
        const radioValue& what = ofBand(ctcss ? valueId::ctcssWide : valueId::dcsWide);
        int16_t& v = valueOf(what);
        if (how == kEdit) {
            if (ctcss) {
                d_.ctcssIdx = editCTCSS(d_.ctcssIdx);
                showChoice(row, "%s", entry(ctcss_tab, 39, d_.ctcssIdx));
            } else {
                d_.dcsIdx = editDCS(d_.dcsIdx);
                showChoice(row, "%s", entry(dcs_tab, 104, d_.dcsIdx));
            }
            subToneOn(tone);
        } else if (subTone_ != tone) {
            subToneOn(tone);
        }
        int16_t before = v;
        if (!change(v, row, how, what, kLevelCol)) return;
        sendValue(row, what, before);
    }
    void dtmf(Change how) {
        codedSignal(kDtmf, valueId::dtmfWide, 4, how, [&] {
            d_.dtmfIdx = editDTMF(d_.dtmfIdx);
            showChoice(4, "%s", entry(dtmf_str, 16, d_.dtmfIdx));
        }, [&] { dtmfCode(); });
    }
    void fiveTone(Change how) {
        codedSignal(kFiveTone, valueId::toneWide, 5, how, [&] {
            display::set_attr(menu1_atr[4]);
            double f = d_.toneFreq;
            Double_editor ed(6);
            ed.edit(5 + kListRow, kValueCol, &f, 1, 0);
            // A frequency the radio cannot generate is ignored: the old one stays.
            if (f >= kToneFreqMin && f <= kToneFreqMax) d_.toneFreq = f;
            showChoice(5, "%6.1f", d_.toneFreq);
        }, [&] { fiveToneFrequency(); });
    }
    // A signalling row with a code (DTMF key, five-tone frequency): the tone
    // encoder off and the radio in the row's mode; RETURN chooses the code and
    // loads it, a step loads it only when another code is in the radio; then
    // the row's level.
    template <class Choose, class Load>
    void codedSignal(Signal mode, valueId wideId, int row, Change how, Choose choose, Load load) {
        encoderOff();
        signalMode(mode);
        if (how == kEdit) {
            choose();
            load();
        } else if (codeLoaded_ != mode) {
            load();
        }
        signalLevel(row, how, wideId);
    }
    void fsk(Change how) {
        encoderOff();
        if (signal_ != kFsk && command(ToneReset)) signal_ = kNoSignal;
        // With its rate Off the radio sends no FSK: nothing to measure.
        if (how == kQuery && inTable(d_.fskIdx, 3) == 0) {
            const radioValue& what = ofBand(valueId::fskWide);
            unmeasurable("choose the FSK rate first (RETURN): Off sends no FSK", valueOf(what), what);
            return;
        }
        if (how == kEdit) {
            d_.fskIdx = editFSK(d_.fskIdx);
            showChoice(6, "%s", entry(fsk_str, 3, d_.fskIdx));
            fskRate();
        } else if (signal_ != kFsk) {
            fskRate();
        }
        signalLevel(6, how, valueId::fskWide);
    }
    void signalLevel(int row, Change how, valueId wideId) {
        const radioValue& what = ofBand(wideId);
        int16_t& v = valueOf(what);
        int16_t before = v;
        if (!change(v, row, how, what, kLevelCol)) return;
        sendValue(row, what, before);
    }
    // The same selector for both bandwidths.
    void mic(Change how, int row, valueId id) {
        const radioValue& what = radio_value(id);
        int16_t& v = valueOf(what);
        int16_t before = v;
        if (!change(v, row, how, what)) return;
        encoderOff();
        signallingOff();
        sendValue(row, what, before);
    }

    SubTone subTone_ = kNoSubTone;
    Signal signal_ = kNoSignal;
    Signal codeLoaded_ = kNoSignal;
};
}  // namespace

void editAdvTxDev() {
    char title[32];
    channelTitle(title, "TX DEvaition ", allradiodata);
    TxDevScreen(allradiodata).run(title, "TX Deviation");
}
