#include "shell/params.h"

#include "alignment/benchInstrument.h"
#include "files/Directory.h"
#include "files/files.h"
#include "state/allRadioData.h"
#include "state/bands.h"
#include "link/radio.h"
#include "link/radio_link.h"
#include "link/tuneDataFormat.h"
#include "pc/pc.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "shell/talvo.h"
#include "toolkit/display.h"

namespace {
const char* bandwidth_text(int16_t wide) { return wide ? "Wide  " : "Narrow"; }
// Channels count from 1, so channel 3 reads index 2. A number outside 1 to 3 falls back to index
// 1, as in channel_freq, which keeps the name and the frequency shown together in step.
const char* channel_name(int16_t channel) { return channel_names[(channel >= 1 && channel <= 3) ? channel - 1 : 1]; }
double channel_freq(const allRadioData& d) { return d.chFreq[(d.channel >= 1 && d.channel <= 3) ? d.channel - 1 : 1]; }
}  // namespace

paramPanel param_panel(allradiodata);

// Drawing does not move the hardware cursor; only update_cursor places it.
void paramPanel::disp_params() {
    for (int i = 0; i < 3; ++i) {
        display::move(4 + i, 39);
        // Left-justified in five columns, so 99.5 is padded with a blank and covers the last digit
        // of a longer value drawn before.
        display::printf("%-5.1fMHz", d_.chFreq[i]);
    }
    display::move(4, 66);
    display::printf("%-5.1fMHz", channel_freq(d_));
    display::move(5, 66);
    display::printf("%s", bandwidth_text(d_.wide));
    // The values above use the colour the caller set; the two below use this one, which is still
    // in force on return.
    display::set_attr(save_atr[2]);
    display::move(17, 61);
    display::printf("%-5.1fMHz (%s)", channel_freq(d_), channel_name(d_.channel));
    display::move(19, 61);
    display::printf("%-8.8s", bandwidth_text(d_.wide));
}

void disp_params() {
    display::set_attr(main_atr[4]);
    param_panel.disp_params();
    display::move(15, 61);
    display::printf("%-8.8s", band_info(curr_band).name);
    display::set_attr(main_atr[4]);
    display::move(4, 12);
    display::printf("%s", the_link().serial_nr);
    display::move(5, 12);
    // A longer name is shortened to the field's 14 columns, before "Freq Mid".
    display::printf("%-14s", shown_name(curr_file, 14).c_str());
    display::move(6, 12);
    display::printf("%-*.*s", static_cast<int>(kPortNameWidth), static_cast<int>(kPortNameWidth), port_name().c_str());
    // Below Bandwidth: the service monitor's profile, or none.
    display::set_attr(main_atr[1]);
    display::move(6, 54);
    display::printf("Instrument");
    display::set_attr(main_atr[4]);
    display::move(6, 66);
    display::printf("%-14.14s", bench.panel_name().c_str());
}

// The fields stand two rows apart: cursor 0, 1 and 2 give rows 15, 17 and 19. The hit test in
// process_event relies on the same rows.
void paramPanel::update_cursor() { display::cursor_to(15 + 2 * d_.cursor, 61); }

void paramPanel::cursor_up() {
    if (d_.cursor > 0) --d_.cursor;
    update_cursor();
}

void paramPanel::cursor_down() {
    if (d_.cursor < 2) {
        ++d_.cursor;
        update_cursor();
    }
}

namespace {
// True when the field changed (a band step the technician declined does not).
bool field_action(allRadioData& d) {
    switch (d.cursor) {
        case 0:
            // The next band's defaults replace what was sent to the radio.
            if (!discard_confirmed()) return false;
            inc_band();
            return true;
        case 1:
            d.channel = d.channel < 3 ? static_cast<int16_t>(d.channel + 1) : 1;
            // The panel shows the choice whatever became of the switch: a failure
            // has been shown, and another radio on the line ends the cycle.
            (void)the_link().tuneData.setToChFreq();
            return true;
        default:
            d.wide = d.wide == 0 ? 1 : 0;
            if (d.wide == 0 && band_info(curr_band).always_wide) d.wide = 1;
            // The panel shows the choice whatever became of the switch.
            (void)the_link().tuneData.setToChFreq();
            return true;
    }
}
}  // namespace

bool paramPanel::process_event(zEvent& ev) {
    if (ev.type == pc::kKey) {
        switch (static_cast<uint16_t>(ev.code)) {
            case pc::key::Space: return field_action(d_);
            case pc::key::Up: cursor_up(); break;
            case pc::key::Down: cursor_down(); break;
            default: break;
        }
        return false;
    }
    bool changed = false;
    if (ev.type == pc::kMouse && (ev.row == 15 || ev.row == 17 || ev.row == 19) && ev.col >= 61 && ev.col <= 68 &&
        (ev.code == pc::kLeftDown || ev.code == pc::kRightDown)) {
        d_.cursor = static_cast<int16_t>((ev.row - 15) / 2);
        if (ev.code == pc::kRightDown) changed = field_action(d_);
        update_cursor();
    }
    return changed;
}
