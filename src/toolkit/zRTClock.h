// The time of day drawn at one place, kept current by the one wait.
#pragma once

#include "toolkit/zTypes.h"

class zRTClock {
public:
    zRTClock(int row, int col, zAttr attr);
    ~zRTClock();
    void draw();

private:
    int row_, col_;
    zAttr attr_;
};
