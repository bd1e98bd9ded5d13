// The frequency bands of the QM-4400, in the order of the band box.  What
// the program knows of a band is written here once, in its entry.
#pragma once

#include <cstdint>

struct bandInfo {
    const char* name;       // as the band box, the main screen and the record show it
    const char* file;       // its default data file
    char range;             // 'L' Low VHF, 'V' VHF, 'U' UHF: the class a target may name
    bool always_wide;       // the band has no narrow channels
    uint32_t test_hz[2];    // channels 1 and 3: the test frequencies the radio lacks here, in Hz; 0: none
    double lo_mhz, hi_mhz;  // the middle test frequency of its data files, inclusive

    bool sets_test_frequencies() const { return test_hz[0] != 0; }
};

constexpr int kBands = 7;

// Whether `band` numbers an entry.
inline bool known_band(int band) { return band >= 0 && band < kBands; }
// The entry of `band`; the first band's when `band` numbers none.
const bandInfo& band_info(int band);
// The first band, in the table's order, whose range holds `mhz`; -1 for none.
int band_of_frequency(double mhz);
