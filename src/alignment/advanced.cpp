// TX Power and TX Deviation: values of the current test channel and bandwidth.
#include <cstdarg>
#include <cstdio>

#include "alignment/alignScreen.h"
#include "alignment/picklists.h"
#include "alignment/screens.h"
#include "state/allRadioData.h"
#include "link/frames.h"
#include "link/radio.h"
#include "link/radio_link.h"
#include "link/tuneDataFormat.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/display.h"
#include "widgets/Double_editor.h"

namespace {
const screenRow kPowerRows[] = {
    {valueId::txPwrHigh, 0, "Press PTT & adjust High TX Power level               <Page Up/Down> or <RETURN>", true},
    {valueId::txPwrMid, 0, "Press PTT & adjust Mid TX Power level                <Page Up/Down> or <RETURN>"},
    {valueId::txPwrLow, 0, "Press PTT & adjust Low TX Power level                <Page Up/Down> or <RETURN>"},
};
const screenRow kTxDevRows[] = {
    {valueId::maxWide, 0, "Inject 1KHz 50mV, press PTT & adjust 5KHz dev. <Page Up/Down> or <RETURN>"},
    {valueId::ctcssWide, 0, "Press PTT & adjust 0.5 ~ 1KHz dev.             <Page Up/Down> or <RETURN>"},
    {valueId::dcsWide, 0, "Press PTT & adjust 0.5 ~ 1KHz dev.             <Page Up/Down> or <RETURN>"},
    {valueId::dtmfWide, 1, "Press PTT & adjust 2.5KHz dev.                 <Page Up/Down> or <RETURN>"},
    {valueId::toneWide, 2, "Press PTT & adjust 1.5KHz dev.                 <Page Up/Down> or <RETURN>"},
    {valueId::fskWide, 0, "Press PTT & adjust 4.2KHz dev.                 <Page Up/Down> or <RETURN>"},
    {valueId::micHigh, 10, "Adjust MIC Sensitivity High (50mV)             <Page Up/Down> or <RETURN>"},
    {valueId::micLow, 10, "Adjust MIC Sensityvity Low (20mV)              <Page Up/Down> or <RETURN>"},
};
}  // namespace

const screenTable powerScreen = {"power", kPowerRows, 22, rowsOn::kTestChannel, "TX Power"};
const screenTable txDevScreen = {"deviation", kTxDevRows, 39, rowsOn::kTestChannel, "TX Deviation"};

namespace {
// The channel's frequency after the screen's name, as its title.
std::string channel_title(const char* name, const allRadioData& d) {
    char title[32];
    std::snprintf(title, sizeof title, "%s%5.1f", name, d.chFreq[chIndex(d.channel)]);
    return title;
}

class PowerScreen : public alignScreen {
public:
    explicit PowerScreen(allRadioData& d) : alignScreen(powerScreen, d) {}

private:
    void start() override {
        // The screen opens whatever became of the switch: a failure has been shown,
        // and another radio on the line closes the screen at once.
        (void)the_link().tuneData.setToChFreq();
    }
    void action(int row, Act& a) override {
        if (step_value(row, a)) delay(110);
    }
};
}  // namespace

MadeScreen make_power(allRadioData& d) { return {std::make_unique<PowerScreen>(d), channel_title("TX Power ", d)}; }

void editAdvPower() { run_made(make_power(allradiodata)); }

namespace {
// Where the level is edited on the rows that show a choice in front of it, rows 2 to 6.
constexpr int kLevelCol = 55;
// The five-tone test frequency the radio can generate, in Hz.
constexpr double kToneFreqMin = 337.5, kToneFreqMax = 3000.0;

// An index kept inside its table, should it ever stray.
int inTable(int index, int count) { return index < 0 ? 0 : index >= count ? count - 1 : index; }
// The frames clamp with the same inTable(), so the entry shown is the one the radio is sent, even
// for a stray index.
const char* entry(const char* const* table, int count, int index) { return table[inTable(index, count)]; }

void formatTxDev(const allRadioData& d, int row, char* text, int size) {
    if (row < 1 || row > 8) return;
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
    explicit TxDevScreen(allRadioData& d) : alignScreen(txDevScreen, d) {}

private:
    // The values of both enums are the row numbers on the menu, with 0 for none.
    enum SubTone { kNoSubTone = 0, kCtcss = 2, kDcs = 3 };
    enum Signal { kNoSignal = 0, kDtmf = 4, kFiveTone = 5, kFsk = 6 };

    Binding bind(int row) override {
        Binding b = alignScreen::bind(row);
        // With its rate Off the radio sends no FSK: nothing to measure.
        if (row == 6 && inTable(d_.fskIdx, 3) == 0) b.why = "choose the FSK rate first (RETURN): Off sends no FSK";
        return b;
    }
    void format(int row) override { formatTxDev(d_, row, text(row), textSize()); }
    void start() override {
        // The screen opens whatever became of the switch: a failure has been shown,
        // and another radio on the line closes the screen at once.
        (void)the_link().tuneData.setToChFreq();
    }
    void end() override {
        // The radio leaves with no test tone and no signalling, whatever was on;
        // the screen closes whatever became of them (a failure has been shown).
        (void)the_link().ModeReset();
        (void)the_link().ToneReset();
    }
    void action(int row, Act& a) override {
        switch (row) {
            case 1: maxDeviation(a); break;
            case 2: subTone(a, kCtcss); break;
            case 3: subTone(a, kDcs); break;
            case 4: dtmf(a); break;
            case 5: fiveTone(a); break;
            case 6: fsk(a); break;
            case 7: mic(a, 7, valueId::micHigh); break;
            case 8: mic(a, 8, valueId::micLow); break;
            default: step_value(row, a); break;
        }
    }

    bool wide() const { return d_.wide != 0; }
    // The value of a row for the bandwidth the radio is on: the wide
    // variant or the narrow one.
    const radioValue& ofBand(valueId wideId) const { return radio_value(wideId, wide()); }

    void encoderOff(Act& a) {
        if (subTone_ != kNoSubTone && command(a, [] { return the_link().ModeReset(); })) subTone_ = kNoSubTone;
    }
    void signallingOff(Act& a) {
        if (signal_ != kNoSignal && command(a, [] { return the_link().ToneReset(); })) signal_ = kNoSignal;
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

    void subToneOn(Act& a, SubTone tone) {
        uint8_t index = static_cast<uint8_t>(tone == kCtcss ? inTable(d_.ctcssIdx, 39) : inTable(d_.dcsIdx, 104));
        if (sendFrame(a, frames::encoder(tone == kCtcss ? frames::Encoder::kCtcss : frames::Encoder::kDcs, index)))
            subTone_ = tone;
    }
    void dtmfCode(Act& a) {
        if (sendFrame(a, frames::dtmf_code(DTMF_Freq[inTable(d_.dtmfIdx, 16)])))
            codeLoaded_ = kDtmf;
    }
    void fiveToneFrequency(Act& a) {
        if (sendFrame(a, frames::five_tone(d_.toneFreq)))
            codeLoaded_ = kFiveTone;
    }
    void fskRate(Act& a) {
        int idx = inTable(d_.fskIdx, 3);
        if (sendFrame(a, frames::fsk_rate(static_cast<uint8_t>(idx == 0 ? 2 : idx - 1)))) signal_ = kFsk;
    }
    void signalMode(Act& a, Signal mode) {
        if (signal_ != mode &&
            sendFrame(a, frames::signalling(mode == kDtmf ? frames::Signalling::kDtmf : frames::Signalling::kFiveTone)))
            signal_ = mode;
    }

    void maxDeviation(Act& a) {
        const radioValue& what = ofBand(valueId::maxWide);
        int16_t& v = valueOf(what);
        int16_t before = v;
        if (!change(v, 1, a, what)) return;
        encoderOff(a);
        signallingOff(a);
        sendValue(a, 1, what, before);
    }
    void subTone(Act& a, SubTone tone) {
        signallingOff(a);
        bool ctcss = tone == kCtcss;
        int row = ctcss ? 2 : 3;
        const radioValue& what = ofBand(ctcss ? valueId::ctcssWide : valueId::dcsWide);
        int16_t& v = valueOf(what);
        if (a.how == kEdit) {
            if (ctcss) {
                d_.ctcssIdx = editCTCSS(d_.ctcssIdx);
                showChoice(row, "%s", entry(ctcss_tab, 39, d_.ctcssIdx));
            } else {
                d_.dcsIdx = editDCS(d_.dcsIdx);
                showChoice(row, "%s", entry(dcs_tab, 104, d_.dcsIdx));
            }
            subToneOn(a, tone);
        } else if (subTone_ != tone) {
            subToneOn(a, tone);
        }
        int16_t before = v;
        if (!change(v, row, a, what, kLevelCol)) return;
        sendValue(a, row, what, before);
    }
    void dtmf(Act& a) {
        codedSignal(kDtmf, valueId::dtmfWide, 4, a, [&] {
            d_.dtmfIdx = editDTMF(d_.dtmfIdx);
            showChoice(4, "%s", entry(dtmf_str, 16, d_.dtmfIdx));
        }, [&] { dtmfCode(a); });
    }
    void fiveTone(Act& a) {
        codedSignal(kFiveTone, valueId::toneWide, 5, a, [&] {
            display::set_attr(menu1_atr[4]);
            double f = d_.toneFreq;
            Double_editor ed(6);
            ed.edit(5 + kListRow, kValueCol, &f, 1, 0);
            // A frequency the radio cannot generate is ignored: the old one stays.
            if (f >= kToneFreqMin && f <= kToneFreqMax) d_.toneFreq = f;
            showChoice(5, "%6.1f", d_.toneFreq);
        }, [&] { fiveToneFrequency(a); });
    }
    // A signalling row with a code (DTMF key, five-tone frequency): the tone
    // encoder off and the radio in the row's mode; RETURN chooses the code and
    // loads it, a step loads it only when another code is in the radio; then
    // the row's level.
    template <class Choose, class Load>
    void codedSignal(Signal mode, valueId wideId, int row, Act& a, Choose choose, Load load) {
        encoderOff(a);
        signalMode(a, mode);
        if (a.how == kEdit) {
            choose();
            load();
        } else if (codeLoaded_ != mode) {
            load();
        }
        signalLevel(row, a, wideId);
    }
    void fsk(Act& a) {
        encoderOff(a);
        if (signal_ != kFsk && command(a, [] { return the_link().ToneReset(); })) signal_ = kNoSignal;
        if (a.how == kEdit) {
            d_.fskIdx = editFSK(d_.fskIdx);
            showChoice(6, "%s", entry(fsk_str, 3, d_.fskIdx));
            fskRate(a);
        } else if (signal_ != kFsk) {
            fskRate(a);
        }
        signalLevel(6, a, valueId::fskWide);
    }
    void signalLevel(int row, Act& a, valueId wideId) {
        const radioValue& what = ofBand(wideId);
        int16_t& v = valueOf(what);
        int16_t before = v;
        if (!change(v, row, a, what, kLevelCol)) return;
        sendValue(a, row, what, before);
    }
    // The same selector for both bandwidths.
    void mic(Act& a, int row, valueId id) {
        const radioValue& what = radio_value(id);
        int16_t& v = valueOf(what);
        int16_t before = v;
        if (!change(v, row, a, what)) return;
        encoderOff(a);
        signallingOff(a);
        sendValue(a, row, what, before);
    }

    // What the radio was last successfully told, not what it reports. Each opening of the screen
    // makes a new object and so starts from none.
    SubTone subTone_ = kNoSubTone;
    Signal signal_ = kNoSignal;
    // The row whose code was loaded last, kDtmf or kFiveTone; it outlasts a change of signal_.
    Signal codeLoaded_ = kNoSignal;
};
}  // namespace

MadeScreen make_tx_dev(allRadioData& d) {
    return {std::make_unique<TxDevScreen>(d), channel_title("TX DEvaition ", d)};
}

void editAdvTxDev() { run_made(make_tx_dev(allradiodata)); }
