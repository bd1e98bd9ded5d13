// Help/Changes: this session's changes of values, in a scrolling list.
#pragma once

#include <string>

#include "state/alignRecord.h"

// One row of the list: screen, value, channel, bandwidth, from and to, and
// whether the radio took it.
std::string change_line(const recordChange& c);

// The list until Esc, Enter, a click on it or a click outside.
void show_changes();

