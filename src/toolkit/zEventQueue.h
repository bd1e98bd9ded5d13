// The event queue: keys, mouse, timer and Ctrl-Break, through the one wait.
#pragma once

#include <deque>
#include <vector>

#include "toolkit/zTypes.h"

class zEventQueue {
public:
    // Next event of a type in `mask` (1 mouse, 2 key, 4 timer, 8 break);
    // with `wait` it blocks in the one wait until there is one, else returns
    // type 0 at once.  Input of a type outside the mask is dropped.  Mouse
    // events carry screen column and row and, in `shift`, the buttons held
    // after the event (bit 0 left, bit 1 right).
    zEvent get(int mask = 255, int wait = 1);
    // Give an event back; the next get returns it first.
    void unget(const zEvent& ev);
    // Events read elsewhere meanwhile (keys typed while an instrument was
    // awaited), to be got, in their order, before anything new.
    void give_back(const std::vector<zEvent>& events);
    // Post a timer event after `ticks` of the 18.2 Hz timer; 0 cancels.
    void set_timer(int ticks);
    // The mouse buttons held as of the last mouse event (bit 0 left, bit 1 right).
    int buttons() const { return buttons_; }
    void hidemouse() {}
    void showmouse() {}
    // Forget pending events, the timer and the button state (tests, restarts).
    void reset();

private:
    std::deque<zEvent> back_;
    int32_t timer_due_ = -1;  // clock hundredths, -1 none
    int buttons_ = 0;
};

extern zEventQueue zEQ;
