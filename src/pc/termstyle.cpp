#include "pc/termstyle.h"

namespace pc {

namespace {
// Grey level of the eight IBM colours (black, blue, green, cyan, red,
// magenta, brown, light grey), for deciding light-on-dark on a monochrome screen.
constexpr int kGrey[8] = {0, 1, 4, 5, 2, 3, 5, 7};
}  // namespace

TermStyle term_style(uint8_t attr, ColourDepth depth) {
    TermStyle s;
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    s.blink = (attr & 0x80) != 0;
    switch (depth) {
        case ColourDepth::k16:
            s.fg = curses_colour_of(fg);
            s.bg = curses_colour_of(bg);
            break;
        case ColourDepth::k8:
            s.fg = curses_colour_of(fg & 7);
            s.bg = curses_colour_of(bg);
            s.bold = (fg & 8) != 0;
            break;
        case ColourDepth::kMono:
            s.bold = (fg & 8) != 0;
            s.reverse = bg == 7 || kGrey[bg] > kGrey[fg & 7];
            break;
    }
    return s;
}

}  // namespace pc
