// The frequency band: the pick box at start-up and the step from the main
// screen (the bands themselves are state/bands.h's).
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
