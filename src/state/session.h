// The values of the radio being worked on and of the file they came from,
// kept in one object so that starting afresh is one assignment
// (`the_session() = SessionValues{}`) and no value can be left behind.
//
// The older names stay as references to its members: `allradiodata`,
// `txPwrHighDef` ... `dcsWideDef` (state/allRadioData.h), `curr_band`,
// `curr_file`, `data_edited` (state/globals.h) and `rxVolume` (below).  The
// object and the references are constant-initialised, so a constructor of
// another file that runs at start-up already finds them at their start values.
#pragma once

#include <cstdint>

#include "state/allRadioData.h"

struct SessionValues {
    allRadioData data;  // the alignment data set
    // The reference values of the data file read last.
    int16_t tx_pwr_high_def[3] = {};
    int16_t max_wide_def[3] = {};
    int16_t ctcss_wide_def[3] = {};
    int16_t dcs_wide_def[3] = {};
    int16_t band = 0;             // its entry in state/bands.h
    char file[81] = "uhf_d.def";  // the current data file, shown on the main screen
    int16_t data_edited = 0;      // a value was sent to the radio since the last file read
    int16_t rx_volume = 0;        // set on the Receive screen (the radio's own is not read); never saved
};

// The session the program works on.
SessionValues& the_session();

// The volume last set on the Receive screen (kept for the run, never saved).
extern int16_t& rxVolume;
