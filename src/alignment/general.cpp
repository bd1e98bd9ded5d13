// General Alignment and Tone Alignment: values of the middle test channel,
// carried over to the high and low channels.
#include <array>

#include "alignment/alignScreen.h"
#include "alignment/screens.h"
#include "state/allRadioData.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "state/globals.h"

namespace {
char genRows[4][24] = {"TX Power         Talk  ", "Max. Deviation   Talk  ", "SQ Wide                ",
                       "SQ Narrow              "};
const char* const genItems[4] = {genRows[0], genRows[1], genRows[2], genRows[3]};
const char* const genPrompts[4] = {
    "Press PTT & adjust L:70/V:50/U:40 Watts        <Page Up/Down> or <RETURN>",
    "Inject 1KHz 50mV, press PTT & adjust 5KHz dev. <Page Up/Down> or <RETURN>",
    "Inject 0.25uV signal, then adjust SQ level     <Page Up/Down> or <RETURN>",
    "Inject 0.25uV signal, then adjust SQ level     <Page Up/Down> or <RETURN>",
};
const int16_t genHot[4] = {hotLetter(genRows[0], 0), hotLetter(genRows[1], 0), hotLetter(genRows[2], 3),
                           hotLetter(genRows[3], 3)};

char toneRows[2][24] = {"CTCSS Deviation  Talk  ", "DCS  Deviation   Talk  "};
const char* const toneItems[2] = {toneRows[0], toneRows[1]};
const char* const tonePrompts[2] = {
    "Press PTT & adjust 0.5 ~ 1KHz dev.             <Page Up/Down> or <RETURN>",
    "Press PTT & adjust 0.5 ~ 1KHz dev.             <Page Up/Down> or <RETURN>",
};
const int16_t toneHot[2] = {hotLetter(toneRows[0], 0), hotLetter(toneRows[1], 0)};

// Narrow deviation indexes stand this far below the wide ones.
constexpr int kMaxNarrowGap = 22, kToneNarrowGap = 5;
}  // namespace

const zMenuData genAlignMenu = {4, genItems, genPrompts, genHot};
const zMenuData toneAlignMenu = {2, toneItems, tonePrompts, toneHot};
const zBitVec16 genAlignAllowed(0x000F);
const zBitVec16 toneAlignAllowed(0x0003);

namespace {
// Channel 2 has been set; channels 1 and 3 keep their distance to it from
// the reference values of the data file.
void carryOver(int16_t* values, const int16_t* def, int16_t max) {
    int d = values[1] - def[1];
    values[0] = alignClamp(def[0] + d, max);
    values[2] = alignClamp(def[2] + d, max);
}

void followNarrow(int16_t* narrow, const int16_t* wide, int gap, int16_t max) {
    for (int c = 0; c < 3; ++c) narrow[c] = alignClamp(wide[c] - gap, max);
}

using Channels = std::array<int16_t, 3>;
Channels copy(const int16_t (&values)[3]) { return std::to_array(values); }

// The screens of the middle channel: the values of all three go to the
// radio, channel 1, 3, then 2, so that the radio ends on channel 2.
class MidChannelScreen : public alignScreen {
protected:
    using alignScreen::alignScreen;

    template <class Send>
    void sendThreeChannels(Send&& send) {
        for (int c : {1, 3, 2}) {
            d_.channel = static_cast<int16_t>(c);
            toChannel();
            send(c - 1);
        }
    }
    void toWide(int16_t wide) {
        if (d_.wide == wide) return;
        int16_t was = d_.wide;
        d_.wide = wide;
        if (!toChannel()) d_.wide = was;  // the radio was not switched
    }
};

class GeneralScreen : public MidChannelScreen {
public:
    explicit GeneralScreen(allRadioData& d) : MidChannelScreen(genAlignMenu, genAlignAllowed, d) {}

private:
    const char* autoName() const override { return "general"; }
    // The middle channel's values (the screen keeps the radio there).
    Binding bind(int row) override {
        switch (row) {
            case 1: return {&d_.txPwrHigh[1], &radio_value(valueId::txPwrHigh)};
            case 2: return {&d_.maxWide[1], &radio_value(valueId::maxWide)};
            case 3: return {&d_.sqlWide, &radio_value(valueId::sqlWide)};
            case 4: return {&d_.sqlNarrow, &radio_value(valueId::sqlNarrow)};
            default: return {};
        }
    }
    void format(int row) override {
        switch (row) {
            case 1: alignFormat(genRows[0], sizeof genRows[0], "%-3d", d_.txPwrHigh[1]); break;
            case 2: alignFormat(genRows[1], sizeof genRows[1], "%-3d", d_.maxWide[1]); break;
            case 3: alignFormat(genRows[2], sizeof genRows[2], "%-3d", d_.sqlWide); break;
            case 4: alignFormat(genRows[3], sizeof genRows[3], "%-3d", d_.sqlNarrow); break;
            default: break;
        }
    }
    void start() override {
        d_.channel = 2;
        d_.wide = 1;
        tuneData.setToChFreq();
    }
    void action(int row, Change how) override {
        switch (row) {
            case 1: txPower(how); break;
            case 2: maxDeviation(how); break;
            case 3: squelch(how, 1); break;
            case 4: squelch(how, 0); break;
            default: break;
        }
    }
    void end() override { d_.channel = 2; }

    void txPower(Change how) {
        if (d_.wide == 0) {
            toWide(1);
            delay(110);
        }
        const radioValue& pwr = radio_value(valueId::txPwrHigh);
        Channels before = copy(d_.txPwrHigh);
        if (!change(d_.txPwrHigh[1], 1, how, pwr)) return;
        carryOver(d_.txPwrHigh, txPwrHighDef, pwr.max);
        sendThreeChannels([&](int i) { sendValue(1, pwr, before[i]); });
    }
    void maxDeviation(Change how) {
        toWide(1);
        const radioValue& wide = radio_value(valueId::maxWide);
        const radioValue& narrow = radio_value(valueId::maxNarrow);
        Channels wideBefore = copy(d_.maxWide), narrowBefore = copy(d_.maxNarrow);
        if (!change(d_.maxWide[1], 2, how, wide)) return;
        carryOver(d_.maxWide, maxWideDef, wide.max);
        followNarrow(d_.maxNarrow, d_.maxWide, kMaxNarrowGap, narrow.max);
        sendThreeChannels([&](int i) {
            sendValue(2, wide, wideBefore[i]);
            sendValue(2, narrow, narrowBefore[i]);
        });
    }
    void squelch(Change how, int16_t wide) {
        toWide(wide);
        int row = wide ? 3 : 4;
        const radioValue& sql = radio_value(valueId::sqlWide, wide != 0);
        int16_t& v = valueOf(sql);
        int16_t before = v;
        if (!change(v, row, how, sql)) return;
        sendValue(row, sql, before);
        delay(110);
    }
};

class ToneScreen : public MidChannelScreen {
public:
    explicit ToneScreen(allRadioData& d) : MidChannelScreen(toneAlignMenu, toneAlignAllowed, d) {}

private:
    enum Tone { kNone, kCtcss, kDcs };
    const char* autoName() const override { return "tone"; }
    Binding bind(int row) override {
        if (row == 1) return {&d_.ctcssWide[1], &radio_value(valueId::ctcssWide)};
        if (row == 2) return {&d_.dcsWide[1], &radio_value(valueId::dcsWide)};
        return {};
    }
    void format(int row) override {
        switch (row) {
            case 1: alignFormat(toneRows[0], sizeof toneRows[0], "%-2d", d_.ctcssWide[1]); break;
            case 2: alignFormat(toneRows[1], sizeof toneRows[1], "%-2d", d_.dcsWide[1]); break;
            default: break;
        }
    }
    void start() override {
        d_.channel = 2;
        d_.wide = 1;
        tuneData.setToChFreq();
        delay(110);
        toneOn_ = kNone;
    }
    void action(int row, Change how) override {
        if (row == 1)
            deviation(how, kCtcss, valueId::ctcssWide, ctcssWideDef);
        else if (row == 2)
            deviation(how, kDcs, valueId::dcsWide, dcsWideDef);
    }
    void end() override {
        if (toneOn_ != kNone) ModeReset();
    }

    // The test tone (CTCSS 123.0 Hz, number 0x12) or code (DCS 627, number
    // 0x5A) is switched on before the value is read or typed.
    void deviation(Change how, Tone tone, valueId wideId, const int16_t* def) {
        if (toneOn_ != tone && sendFrame({0xB4, 0x00, 0x04, 0x82, static_cast<uint8_t>(tone == kCtcss ? 0x01 : 0x03),
                                          static_cast<uint8_t>(tone == kCtcss ? 0x12 : 0x5A)}))
            toneOn_ = tone;
        int row = tone == kCtcss ? 1 : 2;
        const radioValue& wideV = radio_value(wideId, true);
        const radioValue& narrowV = radio_value(wideId, false);
        int16_t(&wide)[3] = d_.*wideV.three;
        int16_t(&narrow)[3] = d_.*narrowV.three;
        Channels wideBefore = copy(wide), narrowBefore = copy(narrow);
        if (!change(wide[1], row, how, wideV)) return;
        carryOver(wide, def, wideV.max);
        followNarrow(narrow, wide, kToneNarrowGap, narrowV.max);
        sendThreeChannels([&](int i) {
            sendValue(row, wideV, wideBefore[i]);
            sendValue(row, narrowV, narrowBefore[i]);
        });
    }

    Tone toneOn_ = kNone;
};
}  // namespace

void editGeneral() { GeneralScreen(allradiodata).run("General Alignment"); }

void editGenTone() { ToneScreen(allradiodata).run("Tone Alignment"); }
