// How an IBM attribute byte looks on a terminal: curses colour numbers and
// the attributes that stand in for what the terminal lacks.
#pragma once

#include <cstdint>

namespace pc {

// What the terminal can show.
enum class ColourDepth { kMono, k8, k16 };

struct TermStyle {
    int16_t fg = -1;  // curses colour number, -1 on a monochrome terminal
    int16_t bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const TermStyle&) const = default;
};

// The IBM colour order has blue in bit 0 and red in bit 2; curses (ANSI)
// has them the other way round.  Intensity (bit 3) stays where it is.
constexpr int16_t curses_colour_of(int ibm) {
    return static_cast<int16_t>((ibm & 0x0A) | ((ibm & 1) << 2) | ((ibm & 4) >> 2));
}

// Background in bits 4-6, foreground in bits 0-3, bit 7 blink.  With 16
// colours a bright foreground is a colour of its own, with 8 it is bold; a
// monochrome terminal shows a light background as reverse video.
TermStyle term_style(uint8_t attr, ColourDepth depth);

}  // namespace pc
