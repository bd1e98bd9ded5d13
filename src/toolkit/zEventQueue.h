// The event queue: keys, mouse, timer and Ctrl-Break, through the one wait.
#pragma once

#include "toolkit/zTypes.h"

class zEventQueue {
public:
    // Next event of a type in `mask` (1 mouse, 2 key, 4 timer, 8 break);
    // with `wait` it blocks until there is one, else returns type 0 at once.
    zEvent get(int mask = 255, int wait = 1);
    // Give an event back; the next get returns it first.
    void unget(const zEvent& ev);
    // Post a timer event after `ticks` of the 18.2 Hz timer; 0 cancels.
    void set_timer(int ticks);
    void hidemouse() {}
    void showmouse() {}

private:
    bool have_back_ = false;
    zEvent back_;
    int32_t timer_due_ = -1;  // clock hundredths, -1 none
};

extern zEventQueue zEQ;
