/*
 * Finds a band's entry by its index or by a frequency, with a scan from the first row on, so the
 * order of the rows decides the result.
 */
#include "state/bands.h"

namespace {
// The ranges overlap: a frequency in two is the earlier band's.
const bandInfo kTable[kBands] = {
    {"Low VHF A", "LVHF_A.DEF", 'L', true, {0, 0}, 29, 37},
    {"Low VHF B", "LVHF_B.DEF", 'L', true, {0, 0}, 37, 50},
    {"VHF A", "VHF_A.DEF", 'V', false, {0, 0}, 134, 150},
    {"VHF C", "VHF_C.DEF", 'V', false, {174000000u, 146000000u}, 146, 174},
    {"UHF A", "UHF_A.DEF", 'U', false, {0, 0}, 400, 460},
    {"UHF D", "UHF_D.DEF", 'U', false, {490000000u, 450000000u}, 450, 490},
    {"UHF F", "UHF_F.DEF", 'U', false, {0, 0}, 480, 512},
};
}  // namespace

const bandInfo& band_info(int band) { return kTable[known_band(band) ? band : 0]; }

// Both ends count: 37 gives 0 though entry 1 starts there too, 485 gives 5, and 100 lies in a gap.
int band_of_frequency(double mhz) {
    for (int b = 0; b < kBands; ++b)
        if (mhz >= kTable[b].lo_mhz && mhz <= kTable[b].hi_mhz) return b;
    return -1;
}
