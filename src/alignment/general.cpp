// General Alignment and Tone Alignment: values of the middle test channel,
// carried over to the high and low channels.
#include <array>

#include "alignment/alignScreen.h"
#include "alignment/screens.h"
#include "state/allRadioData.h"
#include "link/frames.h"
#include "link/radio.h"
#include "link/radio_link.h"
#include "link/tuneDataFormat.h"
#include "state/globals.h"

namespace {
const screenRow kGeneralRows[] = {
    {valueId::txPwrHigh, 0, "Press PTT & adjust L:70/V:50/U:40 Watts        <Page Up/Down> or <RETURN>"},
    {valueId::maxWide, 0, "Inject 1KHz 50mV, press PTT & adjust 5KHz dev. <Page Up/Down> or <RETURN>"},
    {valueId::sqlWide, 3, "Inject 0.25uV signal, then adjust SQ level     <Page Up/Down> or <RETURN>"},
    {valueId::sqlNarrow, 3, "Inject 0.25uV signal, then adjust SQ level     <Page Up/Down> or <RETURN>"},
};
const screenRow kToneRows[] = {
    {valueId::ctcssWide, 0, "Press PTT & adjust 0.5 ~ 1KHz dev.             <Page Up/Down> or <RETURN>"},
    {valueId::dcsWide, 0, "Press PTT & adjust 0.5 ~ 1KHz dev.             <Page Up/Down> or <RETURN>", true},
};

// Narrow deviation indexes stand this far below the wide ones.
constexpr int kMaxNarrowGap = 22, kToneNarrowGap = 5;
}  // namespace

const screenTable generalScreen = {"general", kGeneralRows, 23, rowsOn::kMidWide, "General Alignment"};
const screenTable toneScreen = {"tone", kToneRows, 23, rowsOn::kMidWide, "Tone Alignment"};

namespace {
// Channel 2 has been set; channels 1 and 3 keep their distance to it from
// the reference values of the data file.
void carryOver(int16_t* values, const int16_t* def, int16_t max) {
    // With reference values 120, 118 and 115 and the middle channel set to 125, d is 7, so
    // channels 1 and 3 become 127 and 122. Since d comes from the reference values and not from
    // the last ones, a channel held at max gets its distance back when the middle value comes down
    // again.
    int d = values[1] - def[1];
    values[0] = alignClamp(def[0] + d, max);
    values[2] = alignClamp(def[2] + d, max);
}

// Call this after carryOver(), as it reads the final wide values. Whatever stood in narrow is
// overwritten: with a gap of 22, a wide value of 60 gives 38.
void followNarrow(int16_t* narrow, const int16_t* wide, int gap, int16_t max) {
    for (int c = 0; c < 3; ++c) narrow[c] = alignClamp(wide[c] - gap, max);
}

using Channels = std::array<int16_t, 3>;
// A built-in array cannot be returned by value, so the snapshot is a std::array. It has to be
// taken before change(), which overwrites the middle value in place.
Channels copy(const int16_t (&values)[3]) { return std::to_array(values); }

// The screens of the middle channel: the values of all three go to the
// radio, channel 1, 3, then 2, so that the radio ends on channel 2.
class MidChannelScreen : public alignScreen {
protected:
    using alignScreen::alignScreen;

    // The automatic alignment sending the middle channel's value as it
    // stands (before it reads, or verifies): the three channels and the
    // narrow values go out as they are, nothing worked out anew.
    static bool resent(const Act& a, int16_t before) { return a.how == kSet && a.to == before; }

    template <class Send>
    void sendThreeChannels(Act& a, Send&& send) {
        for (int c : {1, 3, 2}) {
            d_.channel = static_cast<int16_t>(c);
            toChannel(a);
            send(c - 1);
        }
    }
    void toWide(Act& a, int16_t wide) {
        if (d_.wide == wide) return;
        int16_t was = d_.wide;
        d_.wide = wide;
        if (!toChannel(a)) d_.wide = was;  // the radio was not switched
    }
};

class GeneralScreen : public MidChannelScreen {
public:
    explicit GeneralScreen(allRadioData& d) : MidChannelScreen(generalScreen, d) {}

private:
    void start() override {
        d_.channel = 2;
        d_.wide = 1;
        // The screen opens whatever became of the switch: a failure has been shown,
        // and another radio on the line closes the screen at once.
        (void)the_link().tuneData.setToChFreq();
    }
    void action(int row, Act& a) override {
        switch (row) {
            case 1: txPower(a); break;
            case 2: maxDeviation(a); break;
            case 3: squelch(a, 1); break;
            case 4: squelch(a, 0); break;
            default: step_value(row, a); break;
        }
    }
    void end() override { d_.channel = 2; }

    void txPower(Act& a) {
        if (d_.wide == 0) {
            toWide(a, 1);
            delay(110);
        }
        const radioValue& pwr = radio_value(valueId::txPwrHigh);
        Channels before = copy(d_.txPwrHigh);
        if (!change(d_.txPwrHigh[1], 1, a, pwr)) return;
        if (!resent(a, before[1])) carryOver(d_.txPwrHigh, txPwrHighDef, pwr.max);
        sendThreeChannels(a, [&](int i) { sendValue(a, 1, pwr, before[i]); });
    }
    void maxDeviation(Act& a) {
        toWide(a, 1);
        const radioValue& wide = radio_value(valueId::maxWide);
        const radioValue& narrow = radio_value(valueId::maxNarrow);
        Channels wideBefore = copy(d_.maxWide), narrowBefore = copy(d_.maxNarrow);
        if (!change(d_.maxWide[1], 2, a, wide)) return;
        if (!resent(a, wideBefore[1])) {
            carryOver(d_.maxWide, maxWideDef, wide.max);
            followNarrow(d_.maxNarrow, d_.maxWide, kMaxNarrowGap, narrow.max);
        }
        sendThreeChannels(a, [&](int i) {
            sendValue(a, 2, wide, wideBefore[i]);
            sendValue(a, 2, narrow, narrowBefore[i]);
        });
    }
    void squelch(Act& a, int16_t wide) {
        toWide(a, wide);
        int row = wide ? 3 : 4;
        const radioValue& sql = radio_value(valueId::sqlWide, wide != 0);
        int16_t& v = valueOf(sql);
        int16_t before = v;
        if (!change(v, row, a, sql)) return;
        sendValue(a, row, sql, before);
        delay(110);
    }
};

class ToneScreen : public MidChannelScreen {
public:
    explicit ToneScreen(allRadioData& d) : MidChannelScreen(toneScreen, d) {}

private:
    enum Tone { kNone, kCtcss, kDcs };
    void start() override {
        d_.channel = 2;
        d_.wide = 1;
        // The screen opens whatever became of the switch: a failure has been shown,
        // and another radio on the line closes the screen at once.
        (void)the_link().tuneData.setToChFreq();
        delay(110);
        toneOn_ = kNone;
    }
    void action(int row, Act& a) override {
        if (row == 1)
            deviation(a, kCtcss, valueId::ctcssWide, ctcssWideDef);
        else if (row == 2)
            deviation(a, kDcs, valueId::dcsWide, dcsWideDef);
        else
            step_value(row, a);
    }
    void end() override {
        // The screen closes whatever became of it (a failure has been shown).
        if (toneOn_ != kNone) (void)the_link().ModeReset();
    }

    // The test tone (CTCSS 123.0 Hz, number 0x12) or code (DCS 627, number
    // 0x5A) is switched on before the value is read or typed.
    void deviation(Act& a, Tone tone, valueId wideId, const int16_t* def) {
        if (toneOn_ != tone && sendFrame(a, tone == kCtcss ? frames::encoder(frames::Encoder::kCtcss, 0x12)
                                                           : frames::encoder(frames::Encoder::kDcs, 0x5A)))
            toneOn_ = tone;
        int row = tone == kCtcss ? 1 : 2;
        const radioValue& wideV = radio_value(wideId, true);
        const radioValue& narrowV = radio_value(wideId, false);
        int16_t(&wide)[3] = d_.*wideV.three;
        int16_t(&narrow)[3] = d_.*narrowV.three;
        Channels wideBefore = copy(wide), narrowBefore = copy(narrow);
        if (!change(wide[1], row, a, wideV)) return;
        if (!resent(a, wideBefore[1])) {
            carryOver(wide, def, wideV.max);
            followNarrow(narrow, wide, kToneNarrowGap, narrowV.max);
        }
        sendThreeChannels(a, [&](int i) {
            sendValue(a, row, wideV, wideBefore[i]);
            sendValue(a, row, narrowV, narrowBefore[i]);
        });
    }

    // Kept for one run: kNone means that this screen has switched nothing on.
    Tone toneOn_ = kNone;
};
}  // namespace

MadeScreen make_general(allRadioData& d) { return {std::make_unique<GeneralScreen>(d), "General Alignment"}; }
MadeScreen make_tone(allRadioData& d) { return {std::make_unique<ToneScreen>(d), "Tone Alignment"}; }

void editGeneral() { run_made(make_general(allradiodata)); }

void editGenTone() { run_made(make_tone(allradiodata)); }
