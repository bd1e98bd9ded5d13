#include <gtest/gtest.h>

#include <set>

#include "pc/cp437.h"

namespace {

using pc::cp437::kUnicode;

TEST(Cp437, BoxDrawingBlocksAndSymbolsShowAsTheirUnicodeCharacters) {
    // These are checked while compiling, so a wrong entry stops the build instead of failing a
    // run.
    static_assert(kUnicode[0xC4] == U'\u2500');  // ─
    static_assert(kUnicode[0xB3] == U'\u2502');  // │
    static_assert(kUnicode[0xDA] == U'\u250C');  // ┌
    static_assert(kUnicode[0xC9] == U'\u2554');  // ╔
    static_assert(kUnicode[0xCD] == U'\u2550');  // ═
    static_assert(kUnicode[0xB5] == U'\u2561');  // ╡
    static_assert(kUnicode[0xC6] == U'\u255E');  // ╞
    static_assert(kUnicode[0xB1] == U'\u2592');  // ▒
    static_assert(kUnicode[0xDB] == U'\u2588');  // █
    static_assert(kUnicode[0xFE] == U'\u25A0');  // ■
    static_assert(kUnicode[0xFA] == U'\u00B7');  // ·
    static_assert(kUnicode[0x10] == U'\u25BA');  // ►
    static_assert(kUnicode[0x82] == U'\u00E9');  // é
    static_assert(kUnicode[0xE6] == U'\u00B5');  // µ
    static_assert(kUnicode[0x00] == U' ');
    for (int c = 0x20; c < 0x7F; ++c) EXPECT_EQ(kUnicode[c], static_cast<char32_t>(c));
}

TEST(Cp437, EveryByteHasItsOwnCharacterAndComesBackFromIt) {
    // 0x00 shares its blank with 0x20, so it is left out and the other 255 bytes must give 255
    // different characters.
    std::set<char32_t> seen(std::begin(kUnicode) + 1, std::end(kUnicode));  // 0x00 shows as a blank
    EXPECT_EQ(seen.size(), 255u);
    for (int c = 0x20; c < 0x100; ++c) {
        if (c == 0x7F) continue;
        EXPECT_EQ(pc::cp437::from_unicode(kUnicode[c]), c) << std::hex << c;
    }
    // 0 is the answer for a character that has no byte.
    EXPECT_EQ(pc::cp437::from_unicode(U'\u20AC'), 0);  // the euro sign is not in the code page
}

TEST(Cp437, AsciiStandInsArePrintableAndLinesLookLikeLines) {
    for (int c = 0; c < 256; ++c) {
        char a = pc::cp437::to_ascii(static_cast<uint8_t>(c));
        EXPECT_GE(a, 0x20) << std::hex << c;
        EXPECT_LT(a, 0x7F) << std::hex << c;
    }
    EXPECT_EQ(pc::cp437::to_ascii(0xC4), '-');
    EXPECT_EQ(pc::cp437::to_ascii(0xCD), '=');
    EXPECT_EQ(pc::cp437::to_ascii(0xB3), '|');
    EXPECT_EQ(pc::cp437::to_ascii(0xBA), '|');
    EXPECT_EQ(pc::cp437::to_ascii(0xDA), '+');
    EXPECT_EQ(pc::cp437::to_ascii(0xFE), '#');
    EXPECT_EQ(pc::cp437::to_ascii(0x82), 'e');
    EXPECT_EQ(pc::cp437::to_ascii('Q'), 'Q');
}

}  // namespace
