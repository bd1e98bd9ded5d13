// TX Power and TX Deviation: values of the current test channel and bandwidth.
#include <cstdio>

#include "alignment/alignScreen.h"
#include "alignment/allRadioData.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "shell/globals.h"

namespace {
char pwrRows[3][23] = {"High Power            ", "Mid Power             ", "Low Power             "};
const char* const pwrItems[3] = {pwrRows[0], pwrRows[1], pwrRows[2]};
const char* const pwrPrompts[3] = {
    "Press PTT & adjust High TX Power level               <Page Up/Down> or <RETURN>",
    "Press PTT & adjust Mid TX Power level                <Page Up/Down> or <RETURN>",
    "Press PTT & adjust Low TX Power level                <Page Up/Down> or <RETURN>",
};
const int16_t pwrHot[3] = {'H', 'M', 'L'};

constexpr int16_t kByteMax = 255;
}  // namespace

const zMenuData advPwrMenu = {3, pwrItems, pwrPrompts, pwrHot};
const zBitVec16 advPwrAllowed(0x0007);

namespace {
// The channel's frequency after the screen's name, as its title.
void channelTitle(char (&title)[32], const char* name, const allRadioData& d) {
    std::snprintf(title, sizeof title, "%s%5.1f", name, d.chFreq[chIndex(d.channel)]);
}

class PowerScreen : public alignScreen {
public:
    explicit PowerScreen(allRadioData& d) : alignScreen(advPwrMenu, advPwrAllowed), d_(d) {}

private:
    int16_t* level(int row) {
        int16_t* arrays[3] = {d_.txPwrHigh, d_.txPwrMid, d_.txPwrLow};
        return arrays[row - 1];
    }
    void format(int row) override { d_.menuAdvPwr(row); }
    void start() override { tuneData.setToChFreq(); }
    void action(int row, Change how) override {
        if (row < 1 || row > 3) return;
        int i = chIndex(d_.channel);
        int16_t& v = level(row)[i];
        v = change(v, row, how, kByteMax, 3);
        tuneData.mode = 0;
        tuneData.setTuneData(0xC4, 0, 3, static_cast<int16_t>(row), v);
        tuneData.sendTuneData();
        delay(110);
        d_.valid[row - 1] |= static_cast<uint8_t>(1 << i);
        data_edited = 1;
    }

    allRadioData& d_;
};
}  // namespace

void allRadioData::menuAdvPwr(int row) {
    if (row < 1 || row > 3) return;
    const int16_t* arrays[3] = {txPwrHigh, txPwrMid, txPwrLow};
    alignFormat(pwrRows[row - 1], sizeof pwrRows[row - 1], "%-3d", arrays[row - 1][chIndex(channel)]);
}

void allRadioData::editAdvPower() {
    char title[32];
    channelTitle(title, "TX Power ", *this);
    PowerScreen(*this).run(title);
}
