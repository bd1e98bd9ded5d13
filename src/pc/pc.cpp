/*
 * Reads cells back as text, builds BIOS key words through one scan-code table, and keeps the
 * pointer by which the program reaches its PC.
 */
#include "pc/pc.h"

#include <cctype>

namespace pc {

// A len running past column 80 is cut short there; row and a negative col are not checked, so
// callers keep them in range.
std::string Video::text(int row, int col, int len) const {
    std::string s;
    for (int c = col; c < col + len && c < kCols; ++c) s += static_cast<char>(cells[row][c].ch);
    return s;
}

std::string Video::dump() const {
    std::string s;
    for (int r = 0; r < kRows; ++r) {
        s += text(r);
        s += '\n';
    }
    return s;
}

namespace key {

namespace {
// Scan codes of the US PC keyboard, by unshifted and shifted character.
uint8_t scan_of(uint8_t c) {
    // Scan code, plain character, shifted character; the literals are split so that the hex escape
    // cannot swallow a digit or letter after it.
    static const char* rows[] = {
        "\x02" "1!", "\x03" "2@", "\x04" "3#", "\x05" "4$", "\x06" "5%", "\x07" "6^",
        "\x08" "7&", "\x09" "8*", "\x0A" "9(", "\x0B" "0)", "\x0C" "-_", "\x0D" "=+",
        "\x10" "qQ", "\x11" "wW", "\x12" "eE", "\x13" "rR", "\x14" "tT", "\x15" "yY",
        "\x16" "uU", "\x17" "iI", "\x18" "oO", "\x19" "pP", "\x1A" "[{", "\x1B" "]}",
        "\x1E" "aA", "\x1F" "sS", "\x20" "dD", "\x21" "fF", "\x22" "gG", "\x23" "hH",
        "\x24" "jJ", "\x25" "kK", "\x26" "lL", "\x27" ";:", "\x28" "'\"", "\x29" "`~",
        "\x2B" "\\|", "\x2C" "zZ", "\x2D" "xX", "\x2E" "cC", "\x2F" "vV", "\x30" "bB",
        "\x31" "nN", "\x32" "mM", "\x33" ",<", "\x34" ".>", "\x35" "/?", "\x39" "  ",
    };
    for (const char* r : rows)
        if (static_cast<uint8_t>(r[1]) == c || static_cast<uint8_t>(r[2]) == c) return static_cast<uint8_t>(r[0]);
    return 0;
}
}  // namespace

uint16_t of_char(uint8_t ascii) {
    // Taken first, since 8, 9, 10 and 13 would otherwise become Ctrl+H, I, J and M below.
    switch (ascii) {
        case 0x1B: return Esc;
        case 0x0D: case 0x0A: return Enter;
        case 0x08: case 0x7F: return Backspace;
        case 0x09: return Tab;
        default: break;
    }
    // Ctrl+A is code 1: 'a' has scan code 0x1E, giving 0x1E01.
    if (ascii >= 1 && ascii <= 26) return static_cast<uint16_t>(scan_of(static_cast<uint8_t>('a' + ascii - 1)) << 8 | ascii);
    return static_cast<uint16_t>(scan_of(ascii) << 8 | ascii);
}

uint16_t alt_of(uint8_t letter) {
    if (!std::isalpha(letter)) return 0;
    return static_cast<uint16_t>(scan_of(static_cast<uint8_t>(std::tolower(letter))) << 8);
}

}  // namespace key

namespace {
Pc* current = nullptr;
}

// Needs an earlier set_pc with a live object; the pointer is borrowed and not deleted here.
Pc& the_pc() { return *current; }
void set_pc(Pc* pc) { current = pc; }

}  // namespace pc
