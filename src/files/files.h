// Alignment data files: reading one into the data set, and the Files menu
// commands Save and Open.
#pragma once

#include "files/dataFile.h"

int discRead(char* name);  // 1 when all 37 lines were read

// A change of band: curr_file names curr_band's default file; reading it
// replaces the data set, and a file that cannot be read leaves curr_file
// "<NONE>" (true when it was read).
void name_band_defaults();
bool read_band_defaults();
// The band step of the main screen: the next band (the first after the
// last), its defaults read and the change in the record.
void inc_band();
void discSave();
void discLoad();

// The patterns the Save and Open dialogs start with; a pattern typed in a
// dialog carries over to the next one of the same command when it fits.
constexpr int kPatternRoom = 5;
extern char save_pattern[kPatternRoom + 1];
extern char open_pattern[kPatternRoom + 1];
