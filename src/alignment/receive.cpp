// Receive: tuning, volume, line-out level and squelch of the current channel
// and bandwidth.
#include "alignment/alignScreen.h"
#include "alignment/screens.h"
#include "state/allRadioData.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "state/globals.h"

// The volume last set here; the radio's own volume is not read, and this one
// is never saved.
int16_t rxVolume = 0;

namespace {
char rxRows[4][23] = {"Tune                  ", "Volume                ", "Line Out              ",
                      "Squelch               "};
const char* const rxItems[4] = {rxRows[0], rxRows[1], rxRows[2], rxRows[3]};
const char* const rxPrompts[4] = {
    "Adjust Receive Sensitivity                     <Page Up/Down> or <RETURN>",
    "Adjust Volume level                            <Page Up/Down> or <RETURN>",
    "Adjust Audio output                            <Page Up/Down> or <RETURN>",
    "Adjust Squelch threshold level                 <Page Up/Down> or <RETURN>",
};
const int16_t rxHot[4] = {hotLetter(rxRows[0], 0), hotLetter(rxRows[1], 0), hotLetter(rxRows[2], 0),
                          hotLetter(rxRows[3], 0)};
}  // namespace

const zMenuData receiveMenu = {4, rxItems, rxPrompts, rxHot};
const zBitVec16 receiveAllowed(0x000F);

namespace {
class ReceiveScreen : public alignScreen {
public:
    explicit ReceiveScreen(allRadioData& d) : alignScreen(receiveMenu, receiveAllowed, d) {}

private:
    const char* autoName() const override { return "receive"; }
    Binding bind(int row) override {
        bool wide = d_.wide != 0;
        switch (row) {
            case 1: return of(radio_value(valueId::rxTune));
            case 2: return {&rxVolume, &radio_value(valueId::rxVolume)};
            case 3: return of(radio_value(valueId::lineOutWide, wide));
            case 4: return of(radio_value(valueId::sqlWide, wide));
            default: return {};
        }
    }
    void format(int row) override {
        bool w = d_.wide != 0;
        switch (row) {
            case 1: alignFormat(rxRows[0], sizeof rxRows[0], "%-3d", d_.rxTune[chIndex(d_.channel)]); break;
            case 2: alignFormat(rxRows[1], sizeof rxRows[1], "%-3d", rxVolume); break;
            case 3: alignFormat(rxRows[2], sizeof rxRows[2], "%-2d", w ? d_.lineOutWide : d_.lineOutNarrow); break;
            case 4: alignFormat(rxRows[3], sizeof rxRows[3], "%-3d", w ? d_.sqlWide : d_.sqlNarrow); break;
            default: break;
        }
    }
    void start() override {
        tuneData.setToChFreq();
        delay(110);
    }
    void action(int row, Change how) override {
        bool wide = d_.wide != 0;
        switch (row) {
            case 1: send(row, how, radio_value(valueId::rxTune)); break;
            case 2:
                if (send(row, how, radio_value(valueId::rxVolume), &rxVolume)) delay(110);
                break;
            case 3:
                if (send(row, how, radio_value(valueId::lineOutWide, wide))) delay(110);
                break;
            case 4:
                if (send(row, how, radio_value(valueId::sqlWide, wide))) delay(110);
                break;
            default: break;
        }
    }
    // The value of the data set, or the one at `held`; false when there was
    // nothing to send.
    bool send(int row, Change how, const radioValue& what, int16_t* held = nullptr) {
        int16_t& v = held ? *held : valueOf(what);
        int16_t before = v;
        if (!change(v, row, how, what)) return false;
        sendStep({.row = row, .what = &what, .before = before, .value = held});
        return true;
    }
};
}  // namespace

void editReceive() { ReceiveScreen(allradiodata).run("Receive"); }
