// The band box of start-up: the bands of state/bands.h to pick from, the
// band worked on (curr_band) highlighted.
#pragma once

class zBox;

class bandBox {
public:
    zBox* box = nullptr;  // while edit_Band runs

    // curr_band becomes the band highlighted when the box closes, and
    // curr_file names its default file.  0 a band was chosen, 1 abandoned.
    int edit_Band();

private:
    void print_BAND(int band, int hilite);
    void print_BANDs();
};

extern bandBox band_box;
