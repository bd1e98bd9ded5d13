// Receive: tuning, volume, line-out level and squelch of the current channel
// and bandwidth.
#include "alignment/alignScreen.h"
#include "alignment/screens.h"
#include "state/allRadioData.h"
#include "link/radio.h"
#include "link/radio_link.h"
#include "link/tuneDataFormat.h"
#include "state/globals.h"

namespace {
const screenRow kReceiveRows[] = {
    {valueId::rxTune, 0, "Adjust Receive Sensitivity                     <Page Up/Down> or <RETURN>"},
    {valueId::rxVolume, 0, "Adjust Volume level                            <Page Up/Down> or <RETURN>"},
    {valueId::lineOutWide, 0, "Adjust Audio output                            <Page Up/Down> or <RETURN>"},
    {valueId::sqlWide, 0, "Adjust Squelch threshold level                 <Page Up/Down> or <RETURN>", true},
};
}  // namespace

const screenTable receiveScreen = {"receive", kReceiveRows, 22, rowsOn::kTestChannel, "Receive"};

namespace {
class ReceiveScreen : public alignScreen {
public:
    explicit ReceiveScreen(allRadioData& d) : alignScreen(receiveScreen, d) {}

private:
    // The volume is kept here, not in the data set.
    Binding bind(int row) override {
        if (row == 2) return {&rxVolume, &radio_value(valueId::rxVolume)};
        return alignScreen::bind(row);
    }
    void start() override {
        // The screen opens whatever became of the switch: a failure has been shown,
        // and another radio on the line closes the screen at once.
        (void)the_link().tuneData.setToChFreq();
        delay(110);
    }
    // Every row sends its value alone; but Tune, each is followed by a pause.
    void action(int row, Act& a) override {
        if (step_value(row, a) && row != 1) delay(110);
    }
};
}  // namespace

MadeScreen make_receive(allRadioData& d) { return {std::make_unique<ReceiveScreen>(d), "Receive"}; }

void editReceive() { run_made(make_receive(allradiodata)); }
