// Alignment data files: writer, reader and the Files menu commands.
#pragma once

#include <string>

class allRadioData;

int discRead(char* name);  // 1 when all 37 lines were read
void discSave();
void discLoad();

// The 37 lines of a data file for `data`: the frequencies and setting 0x20
// always, every other value only when its adjusted flag is set.
std::string data_file_text(const allRadioData& data);

// The patterns the Save and Open dialogs start with; a pattern typed in a
// dialog carries over to the next one of the same command when it fits.
constexpr int kPatternRoom = 5;
extern char save_pattern[kPatternRoom + 1];
extern char open_pattern[kPatternRoom + 1];
