// Receive: tuning, volume, line-out level and squelch of the current channel
// and bandwidth.
#include "alignment/alignScreen.h"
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
const int16_t rxHot[4] = {'T', 'V', 'L', 'S'};
}  // namespace

const zMenuData receiveMenu = {4, rxItems, rxPrompts, rxHot};
const zBitVec16 receiveAllowed(0x000F);

namespace {
class ReceiveScreen : public alignScreen {
public:
    explicit ReceiveScreen(allRadioData& d) : alignScreen(receiveMenu, receiveAllowed, d) {}

private:
    void format(int row) override { d_.menuReceive(row); }
    void start() override {
        tuneData.setToChFreq();
        delay(110);
    }
    void action(int row, Change how) override {
        bool wide = d_.wide != 0;
        int i = chIndex(d_.channel);
        uint8_t band = wide ? 2 : 1;  // the bandwidth's adjusted flag
        switch (row) {
            case 1: send(row, how, d_.rxTune[i], 255, 3, 0, 'Q', &d_.valid[17], channelBit(i)); break;
            case 2:
                if (send(row, how, rxVolume, 255, 3, 0, 'A', nullptr, 0)) delay(110);
                break;
            case 3:
                if (send(row, how, wide ? d_.lineOutWide : d_.lineOutNarrow, 15, 2, 0, wide ? 'L' : 'l', &d_.valid[18],
                         band))
                    delay(110);
                break;
            case 4:
                if (send(row, how, wide ? d_.sqlWide : d_.sqlNarrow, 255, 3, 6, wide ? 'S' : 's', &d_.valid[19], band))
                    delay(110);
                break;
            default: break;
        }
    }
    // False when there was nothing to send.
    bool send(int row, Change how, int16_t& v, int16_t max, int16_t width, int16_t mode, int16_t selector,
              uint8_t* flags, uint8_t bit) {
        int16_t before = v;
        if (!change(v, row, how, max, width)) return false;
        sendValue(row, selector, mode, d_.wide != 0, before, v, flags, bit);
        return true;
    }
};
}  // namespace

void allRadioData::menuReceive(int row) {
    bool w = wide != 0;
    switch (row) {
        case 1: alignFormat(rxRows[0], sizeof rxRows[0], "%-3d", rxTune[chIndex(channel)]); break;
        case 2: alignFormat(rxRows[1], sizeof rxRows[1], "%-3d", rxVolume); break;
        case 3: alignFormat(rxRows[2], sizeof rxRows[2], "%-2d", w ? lineOutWide : lineOutNarrow); break;
        case 4: alignFormat(rxRows[3], sizeof rxRows[3], "%-3d", w ? sqlWide : sqlNarrow); break;
        default: break;
    }
}

void allRadioData::editReceive() { ReceiveScreen(*this).run("Receive"); }
