// A framed area: it opens blank with its frame drawn, and what it covers
// comes back when it is destroyed (with save).
#pragma once

#include "toolkit/zScreenArea.h"

class zBox : public zScreenArea {
public:
    zBox(int row, int col, int height, int width, zAttrSet atr, int save = 1);
    // Centred on the top frame line, in the normal attribute; a title wider
    // than the inside of the frame is not written.
    void title(const char* text);
};
