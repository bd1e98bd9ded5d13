/*
 * Writes text cell by cell into the video of pc::the_pc(), at one write position and in one
 * attribute shared by every caller. puts advances that position and printf formats and then goes
 * through puts, while the hardware cursor is separate and does not follow the text.
 */
#include "toolkit/display.h"

#include <cstdarg>
#include <cstdio>

#include "pc/pc.h"

namespace display {
namespace {
uint8_t cur_attr = 0x07;
int cur_row = 0, cur_col = 0;
}  // namespace

void set_attr(uint8_t a) { cur_attr = a; }
uint8_t attr() { return cur_attr; }

void move(int row, int col) {
    cur_row = row;
    cur_col = col;
}

void puts(const char* s) {
    auto& v = pc::the_pc().video;
    for (; *s; ++s) {
        if (*s == '\n') {
            ++cur_row;
            cur_col = 0;
            continue;
        }
        v.put(cur_row, cur_col, static_cast<uint8_t>(*s), cur_attr);
        ++cur_col;
    }
}

int printf(const char* fmt, ...) {
    // Formatted text is cut at 255 characters, yet the return value is the full length vsnprintf
    // worked out.
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    puts(buf);
    return n;
}

void erase_eop() {
    auto& v = pc::the_pc().video;
    // The write position itself stays where it was.
    for (int r = cur_row; r < pc::kRows; ++r)
        for (int c = (r == cur_row ? cur_col : 0); c < pc::kCols; ++c) v.put(r, c, ' ', cur_attr);
}

void cursor_to(int row, int col) {
    auto& v = pc::the_pc().video;
    v.cursor_row = row;
    v.cursor_col = col;
    v.cursor_visible = true;
}

void cursor_show(bool on) { pc::the_pc().video.cursor_visible = on; }
}  // namespace display
