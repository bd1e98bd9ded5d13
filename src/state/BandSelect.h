// The frequency band: the pick box at start-up, the step from the main
// screen, and the name of each band's default file.
#pragma once

#include <cstdint>

class zBox;

class BandSelect {
public:
    int16_t band = 0;      // 0..6
    zBox* box = nullptr;   // the pick box while edit_Band runs

    int edit_Band();       // 0 a band was chosen, 1 abandoned
    void print_BAND(int band, int hilite);
    void print_BANDs();
    void inc_band();
};

extern BandSelect bandSelect;
extern const char* const band_str[7];
extern const char* const def_str[7];
