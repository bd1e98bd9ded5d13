/*
 * Frames a screen area and writes a title over its top line.
 */
#include "toolkit/zBox.h"

#include <cstring>

zBox::zBox(int row, int col, int height, int width, zAttrSet atr, int save)
    : zScreenArea(row, col, height, width, atr, save) {
    if (!save) clear();
    box();
}

void zBox::title(const char* text) {
    if (!text) return;
    int len = static_cast<int>(std::strlen(text));
    // Keeps both corners: a box 20 wide takes 18 characters at most.
    if (len > width_ - 2) return;
    zAttr keep = attr_;
    normal();
    rowcol(0, (width_ - len) / 2);
    puts(text);
    attr_ = keep;
}
