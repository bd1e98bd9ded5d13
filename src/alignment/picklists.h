// The pick lists of the TX Deviation screen: a CTCSS tone, a DCS code, a DTMF
// key or an FSK rate from the tables of the data set.  Each opens on the
// entry of index `current` and returns the index chosen, or `current` when
// the technician leaves the list without choosing.
#pragma once

#include <cstdint>

int16_t editCTCSS(int16_t current);
int16_t editDCS(int16_t current);
int16_t editDTMF(int16_t current);
int16_t editFSK(int16_t current);
