/*
 * Lets the operator pick a band in a small modal box and makes the highlighted one the current
 * band. edit_Band creates the box, draws the whole list, then runs the event loop, where a move
 * redraws just the row left and the row entered. The drawing methods share the box pointer that
 * edit_Band sets and clears, and do nothing while it is null.
 */
#include "files/bandBox.h"

#include <algorithm>
#include <cstring>

#include "files/files.h"
#include "pc/pc.h"
#include "state/bands.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/zBox.h"
#include "toolkit/zModal.h"

bandBox band_box;

namespace {
constexpr int kBoxRow = 7, kBoxCol = 35;
// The right button accepts the highlighted band wherever the pointer is; the
// timer and Ctrl-Break pass the box by.
constexpr zModal::Policy kBoxPolicy{.timer = zModal::ignore(),
                                    .ctrl_break = zModal::ignore(),
                                    .right_press = zModal::end(0),
                                    .right_release = zModal::ignore()};

// A band's name over the width of the longest, so that the highlight is one length.
void put_name(zBox& box, int band) {
    // Measured on the first call and kept, so the band names must not grow afterwards.
    static const int width = [] {
        int w = 0;
        for (int b = 0; b < kBands; ++b) w = std::max(w, static_cast<int>(std::strlen(band_info(b).name)));
        return w;
    }();
    box.printf("%-*s", width, band_info(band).name);
}
}  // namespace

void bandBox::print_BAND(int b, int hilite) {
    if (!box || !known_band(b)) return;
    box->rowcol(b + 1, 2);  // interior row b, column 1
    if (hilite)
        box->hilite();
    else
        box->normal();
    put_name(*box, b);
    pc::the_pc().flush();
}

void bandBox::print_BANDs() {
    if (!box) return;
    box->normal();
    for (int b = 0; b < kBands; ++b) {
        box->rowcol(b + 1, 2);
        put_name(*box, b);
    }
    pc::the_pc().flush();
}

int bandBox::edit_Band() {
    box = new zBox(kBoxRow, kBoxCol, kBands + 2, 16, menu2_atr, 1);
    box->title("Freq. Band");
    print_BANDs();
    // A current band outside the table starts the highlight on row 0.
    int row = known_band(curr_band) ? curr_band : 0;
    print_BAND(row, 1);
    auto move_to = [&](int to) {
        if (to == row) return;
        print_BAND(row, 0);
        row = to;
        print_BAND(row, 1);
    };

    int result = zModal::run(kBoxPolicy, [&](const zEvent& ev) -> std::optional<int> {
        if (ev.type == pc::kKey) {
            switch (static_cast<uint16_t>(ev.code)) {
                case pc::key::Up: if (row > 0) move_to(row - 1); break;
                case pc::key::Down: if (row < kBands - 1) move_to(row + 1); break;
                case pc::key::Home: move_to(0); break;
                case pc::key::End: move_to(kBands - 1); break;
                case pc::key::Enter: return 0;
                case pc::key::Esc: return 1;
                default: break;
            }
        } else if (ev.type == pc::kMouse && ev.code == pc::kLeftDown) {
            // The interior starts at row 8, column 36: a press at row 9, column 40 gives r = 1, c
            // = 4 and highlights band 1. A press does not close the box.
            int r = ev.row - (kBoxRow + 1), c = ev.col - (kBoxCol + 1);
            if (c >= 0 && c <= 10 && r >= 0 && r < kBands) move_to(r);
        }
        return std::nullopt;
    });

    // This runs after Esc too; the result alone tells the caller that the choice was abandoned.
    // curr_band is set first because name_band_defaults builds curr_file from it.
    curr_band = static_cast<int16_t>(row);
    name_band_defaults();
    delete box;
    box = nullptr;
    return result;
}
