/*
 * Checks how an IBM text attribute byte becomes a terminal style at three colour depths. The low
 * four bits are the foreground, with 8 for bright, the next three the background and the top bit
 * blink. The expected values are foreground, background, bold, blink and reverse, in that order.
 */
#include <gtest/gtest.h>

#include "pc/termstyle.h"

namespace {

using pc::ColourDepth;
using pc::term_style;
using pc::TermStyle;

TEST(TermStyle, BlueAndRedChangePlacesOnTheWayToCurses) {
    // IBM: 1 blue, 2 green, 4 red.  Curses: 1 red, 2 green, 4 blue.
    EXPECT_EQ(pc::curses_colour_of(1), 4);
    EXPECT_EQ(pc::curses_colour_of(4), 1);
    EXPECT_EQ(pc::curses_colour_of(2), 2);
    EXPECT_EQ(pc::curses_colour_of(3), 6);   // cyan
    EXPECT_EQ(pc::curses_colour_of(6), 3);   // brown/yellow
    EXPECT_EQ(pc::curses_colour_of(5), 5);   // magenta
    EXPECT_EQ(pc::curses_colour_of(7), 7);
    // The bright bit, 8, stays while the lower three bits are exchanged: 9 is 8 + 1, which becomes
    // 8 + 4.
    EXPECT_EQ(pc::curses_colour_of(9), 12);  // light blue
    EXPECT_EQ(pc::curses_colour_of(12), 9);  // light red
    EXPECT_EQ(pc::curses_colour_of(14), 11); // yellow
}

TEST(TermStyle, SixteenColoursShowBrightForegroundAsAColour) {
    EXPECT_EQ(term_style(0x1F, ColourDepth::k16), (TermStyle{15, 4, false, false, false}));
    EXPECT_EQ(term_style(0x4E, ColourDepth::k16), (TermStyle{11, 1, false, false, false}));
    // 9 is blink plus background 1, which becomes 4; foreground 14 becomes 11.
    EXPECT_EQ(term_style(0x9E, ColourDepth::k16), (TermStyle{11, 4, false, true, false}));
}

TEST(TermStyle, EightColoursShowBrightForegroundAsBold) {
    EXPECT_EQ(term_style(0x1F, ColourDepth::k8), (TermStyle{7, 4, true, false, false}));
    // Foreground 14 becomes 11, that is 8 + 3: colour 3 with bold in place of the 8. Background 3
    // becomes 6.
    EXPECT_EQ(term_style(0x3E, ColourDepth::k8), (TermStyle{3, 6, true, false, false}));
    EXPECT_EQ(term_style(0x07, ColourDepth::k8), (TermStyle{7, 0, false, false, false}));
    EXPECT_EQ(term_style(0xF0, ColourDepth::k8), (TermStyle{0, 7, false, true, false}));
}

TEST(TermStyle, MonochromeShowsLightBackgroundsReversed) {
    // -1 stands for no colour chosen, in both places.
    EXPECT_EQ(term_style(0x07, ColourDepth::kMono), (TermStyle{-1, -1, false, false, false}));
    EXPECT_EQ(term_style(0x0F, ColourDepth::kMono), (TermStyle{-1, -1, true, false, false}));
    EXPECT_EQ(term_style(0x70, ColourDepth::kMono), (TermStyle{-1, -1, false, false, true}));
    EXPECT_EQ(term_style(0x7F, ColourDepth::kMono), (TermStyle{-1, -1, true, false, true}));
    // Background 1 is dark, so it is not reversed; just the bright foreground survives, as bold.
    EXPECT_EQ(term_style(0x1F, ColourDepth::kMono), (TermStyle{-1, -1, true, false, false}));
    EXPECT_EQ(term_style(0x87, ColourDepth::kMono), (TermStyle{-1, -1, false, true, false}));
}

}  // namespace
