#include "pc/cp437.h"

namespace pc::cp437 {

namespace {
// The stand-ins for the bytes outside printable ASCII, by byte.
constexpr char kControls[33] = " oooooo.oooooooo><|!PS_|^v><L-^v";
constexpr char kHigh[129] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 0x80: accented letters, currency
    "aiounNao?--%%!<>"                   // 0xA0
    "###|++++++|+++++"                   // 0xB0: shades, single and double lines
    "++++-++++++++=++"                   // 0xC0
    "+++++++++++#####"                   // 0xD0: blocks
    "aBGpSsutFTOdofen"                   // 0xE0: Greek and mathematics
    "=+><||/~o..Vn2# ";                  // 0xF0
}  // namespace

char to_ascii(uint8_t ch) {
    if (ch < 0x20) return kControls[ch];
    if (ch < 0x7F) return static_cast<char>(ch);
    if (ch == 0x7F) return '^';
    char c = kHigh[ch - 0x80];
    // The horizontal lines read better as lines than as crossings.
    if (ch == 0xC4) return '-';
    if (ch == 0xCD) return '=';
    return c;
}

uint8_t from_unicode(char32_t u) {
    if (u >= 0x20 && u < 0x7F) return static_cast<uint8_t>(u);
    for (int i = 0x80; i < 0x100; ++i)
        if (kUnicode[i] == u) return static_cast<uint8_t>(i);
    return 0;
}

}  // namespace pc::cp437
