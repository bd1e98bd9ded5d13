// The time of day drawn at one place as "HH:MM:SS", kept current by the one
// wait (pc.on_second); the previous on_second comes back when it is destroyed.
#pragma once

#include <functional>

#include "toolkit/zTypes.h"

class zRTClock {
public:
    zRTClock(int row, int col, zAttr attr);
    ~zRTClock();
    zRTClock(const zRTClock&) = delete;
    zRTClock& operator=(const zRTClock&) = delete;
    void draw();

private:
    int row_, col_;
    zAttr attr_;
    std::function<void()> previous_;
};
