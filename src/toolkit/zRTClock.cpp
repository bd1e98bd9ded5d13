/*
 * Hooks a redraw into the per-second callback and keeps the earlier callback aside meanwhile, so
 * clocks whose lives overlap must be destroyed last-made first for the right one to come back.
 */
#include "toolkit/zRTClock.h"

#include <cstdio>

#include "pc/pc.h"

zRTClock::zRTClock(int row, int col, zAttr attr) : row_(row), col_(col), attr_(attr) {
    auto& p = pc::the_pc();
    previous_ = p.on_second;
    p.on_second = [this] { draw(); };
    draw();
}

zRTClock::~zRTClock() { pc::the_pc().on_second = previous_; }

void zRTClock::draw() {
    auto& p = pc::the_pc();
    int32_t t = p.time_of_day() % 86400;
    // A negative remainder wraps to the day before: -1 becomes 86399, drawn as 23:59:59.
    if (t < 0) t += 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60),
                  static_cast<int>(t % 60));
    for (int i = 0; buf[i]; ++i) p.video.put(row_, col_ + i, static_cast<uint8_t>(buf[i]), attr_);
}
