// The main screen's test parameter panel.
#pragma once

#include "toolkit/zTypes.h"

class allRadioData;

// The panel of a data set's test set-up (test frequencies, channel,
// bandwidth) with its cursor on the band, channel and bandwidth fields; the
// technician changes them with the keys and the mouse.
class paramPanel {
public:
    explicit paramPanel(allRadioData& d) : d_(d) {}

    // Draws the data set's part of the panel.
    void disp_params();
    // A key or mouse event the menu bar left alone; true when it changed a
    // field, so that the panel is to be drawn again.
    [[nodiscard]] bool process_event(zEvent& ev);
    void cursor_up();
    void cursor_down();
    // Puts the hardware cursor on the field that has it.
    void update_cursor();

private:
    allRadioData& d_;
};

// The panel of allradiodata.
extern paramPanel param_panel;

// Redraws every value of the panel.
void disp_params();
