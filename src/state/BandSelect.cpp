/*
 * Defines the one band selector and two parallel tables of band names, indexed 0..6.
 */
#include "state/BandSelect.h"

BandSelect bandSelect;

const char* const band_str[7] = {"Low VHF A", "Low VHF B", "VHF A    ", "VHF C    ",
                                 "UHF A    ", "UHF D    ", "UHF F    "};
const char* const def_str[7] = {"LVHF_A", "LVHF_B", "VHF_A", "VHF_C", "UHF_A", "UHF_D", "UHF_F"};
