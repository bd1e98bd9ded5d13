// The alignment data file: 37 lines of text, each keyed by the radio command
// and selector of its values.  The writer and the reader take the value
// lines from the table of radio values (state/radioValues.h).
#pragma once

#include <cstdint>
#include <string>

#include "state/allRadioData.h"

// The 37 lines of a data file for `data`: the frequencies and setting 0x20
// always, every other value only when its adjusted flag is set.
std::string data_file_text(const allRadioData& data);

// Whether `bytes` are the start of a file as data_file_text writes it (all
// of it, a part, or nothing): what a save cut short left in its temporary file.
bool data_file_start(const std::string& bytes);

// What reading a data file changes: the data set, the band (from the middle
// test frequency) and the reference values of the General screens.
struct DataFileState {
    allRadioData data;
    int16_t band = 0;
    int16_t pwrDef[3] = {}, maxDef[3] = {}, ctcssDef[3] = {}, dcsDef[3] = {};
};

// Takes the 37 lines of the file's bytes into `state`, by position (the keys
// are not compared; a line is good when its second character is "4").  False
// at the first bad or missing line; `state` is then partly changed.
bool read_data_file(const std::string& bytes, DataFileState& state);
