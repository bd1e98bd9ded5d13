// Alignment data files: reading one into the data set, and the Files menu
// commands Save and Open.
#pragma once

#include "files/dataFile.h"

int discRead(char* name);  // 1 when all 37 lines were read
void discSave();
void discLoad();

// The patterns the Save and Open dialogs start with; a pattern typed in a
// dialog carries over to the next one of the same command when it fits.
constexpr int kPatternRoom = 5;
extern char save_pattern[kPatternRoom + 1];
extern char open_pattern[kPatternRoom + 1];
