/*
 * Lets the user pick a frequency band from a pop-up list, or step to the next band without it.
 * edit_Band creates the box, runs a modal loop over it and deletes it; print_BANDs and print_BAND
 * draw into that box and do nothing while it is null. Moving the highlight changes only a local
 * row, and band and curr_file are written once the loop has ended. inc_band also loads the new
 * band's file and reports the outcome to alignrecord.
 */
#include "state/BandSelect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/files.h"
#include "pc/pc.h"
#include "state/alignRecord.h"
#include "state/bands.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/zBox.h"
#include "toolkit/zModal.h"

namespace {
constexpr int kBoxRow = 7, kBoxCol = 35;
// The right button accepts the highlighted band wherever the pointer is; the
// timer and Ctrl-Break pass the box by.
constexpr zModal::Policy kBoxPolicy{.timer = zModal::ignore(),
                                    .ctrl_break = zModal::ignore(),
                                    .right_press = zModal::end(0),
                                    .right_release = zModal::ignore()};

void name_default_file(int band) { std::snprintf(curr_file, sizeof curr_file, "%s", band_info(band).file); }

// A band's name over the width of the longest, so that the highlight is one length.
void put_name(zBox& box, int band) {
    // Measured once, on the first call, so the band names must not change afterwards.
    static const int width = [] {
        int w = 0;
        for (int b = 0; b < kBands; ++b) w = std::max(w, static_cast<int>(std::strlen(band_info(b).name)));
        return w;
    }();
    box.printf("%-*s", width, band_info(band).name);
}
}  // namespace

void BandSelect::print_BAND(int b, int hilite) {
    if (!box || !known_band(b)) return;
    box->rowcol(b + 1, 2);  // interior row b, column 1
    if (hilite)
        box->hilite();
    else
        box->normal();
    put_name(*box, b);
    pc::the_pc().flush();
}

void BandSelect::print_BANDs() {
    if (!box) return;
    box->normal();
    for (int b = 0; b < kBands; ++b) {
        box->rowcol(b + 1, 2);
        put_name(*box, b);
    }
    pc::the_pc().flush();
}

int BandSelect::edit_Band() {
    box = new zBox(kBoxRow, kBoxCol, kBands + 2, 16, menu2_atr, 1);
    box->title("Freq. Band");
    print_BANDs();
    // A band that is not a known one starts the highlight on the first row.
    int row = known_band(band) ? band : 0;
    print_BAND(row, 1);
    auto move_to = [&](int to) {
        if (to == row) return;
        print_BAND(row, 0);
        row = to;
        print_BAND(row, 1);
    };

    // An empty result keeps the loop running; 0 means accepted and 1 means Esc.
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
            // The extra 1 steps over the frame: a press at screen row 10, column 40 gives r = 2, c
            // = 4, so band 2.
            int r = ev.row - (kBoxRow + 1), c = ev.col - (kBoxCol + 1);
            if (c >= 0 && c <= 10 && r >= 0 && r < kBands) move_to(r);
        }
        return std::nullopt;
    });

    band = static_cast<int16_t>(row);
    name_default_file(band);
    delete box;
    box = nullptr;
    return result;
}

void BandSelect::inc_band() {
    // Taken before discRead, so it tells whether there were edits before the load.
    bool edited = data_edited != 0;
    // The last band wraps to 0, and a negative band also goes to 0.
    band = static_cast<int16_t>(band >= kBands - 1 || band < 0 ? 0 : band + 1);
    name_default_file(band);
    bool read = discRead(curr_file) != 0;
    // The band stays advanced even when its file could not be read.
    if (!read) std::strcpy(curr_file, "<NONE>");
    alignrecord.band(band_info(band).name, curr_file);
    // The changes are gone only once the band's defaults replaced them.
    if (read && edited) alignrecord.discarded();
}
