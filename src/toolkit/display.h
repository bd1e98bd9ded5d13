// The direct display services: absolute screen positions, one current
// attribute, the hardware cursor.
#pragma once

#include <cstdint>

namespace display {
void set_attr(uint8_t attr);
uint8_t attr();
void move(int row, int col);          // the write position (not the hardware cursor)
int printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void puts(const char* s);
void erase_eop();                     // blanks from the write position to the end of the screen
void cursor_to(int row, int col);     // the hardware cursor, shown
void cursor_show(bool on);
}  // namespace display
