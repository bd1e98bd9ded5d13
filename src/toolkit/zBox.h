// A framed area; what it covers comes back when it is destroyed.
#pragma once

#include "toolkit/zScreenArea.h"

class zBox : public zScreenArea {
public:
    zBox(int row, int col, int height, int width, zAttrSet atr, int save = 1);
    void title(const char* text);  // centred on the top frame line
};
