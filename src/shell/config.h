// The configuration file TALVO.CFG and the Configuration dialog.
#pragma once

#include <cstdint>

#include "shell/next.h"

extern int16_t vdu_type;  // 0 "Color", else "Mono"

void read_config();
bool write_config();      // false when the file could not be written (nothing reported)
// kRestart when the video type or the serial device changed (the files
// rewritten), else kMainScreen.  When `confirm` declines a change, the
// settings go back to what they were and the files are not touched.
Next configure(bool (*confirm)() = nullptr);
void gen_menu(int16_t item);
