// The colour attribute sets and the two windows every screen draws in.
#pragma once

#include <cstdint>

#include "toolkit/zTypes.h"

// The twelve live colour sets, in the order the configuration file stores them.
extern uint8_t main_atr[6], menu_atr[6], msg_atr[6], warning_atr[6], upload_atr[6], download_atr[6],
    save_atr[6], retrieve_atr[6], channel_atr[6], menu1_atr[6], menu2_atr[6], menu3_atr[6];
extern uint8_t* const colour_sets[12];

extern const zScreenSpec scr_spec;  // main window
extern const zScreenSpec msg_spec;  // message line

// Copy the "Mono" (flag != 0) or "Color" (flag == 0) defaults into the live sets.
void set_colors(int16_t mono);
