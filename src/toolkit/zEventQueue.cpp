/*
 * Merges events given back, a one-shot timer and the machine's input into one stream. get() tries
 * them in that order and waits only when none has an event for the mask.
 */
#include "toolkit/zEventQueue.h"

#include "pc/pc.h"

zEventQueue zEQ;

void zEventQueue::unget(const zEvent& ev) { back_.push_front(ev); }

void zEventQueue::give_back(const std::vector<zEvent>& events) { back_.insert(back_.end(), events.begin(), events.end()); }

// Adding 91, half the divisor, rounds to the nearest hundredth: 2 ticks give 2091 / 182 = 11. A
// new call replaces a timer still pending.
void zEventQueue::set_timer(int ticks) {
    if (ticks <= 0) {
        timer_due_ = -1;
        return;
    }
    // 18.2 ticks a second: one tick is 100/18.2 hundredths.
    timer_due_ = pc::the_pc().clock() + static_cast<int32_t>((static_cast<int64_t>(ticks) * 1000 + 91) / 182);
}

void zEventQueue::reset() {
    back_.clear();
    timer_due_ = -1;
    buttons_ = 0;
}

zEvent zEventQueue::get(int mask, int wait) {
    // An event given back waits for a get that asks for its type.
    for (auto it = back_.begin(); it != back_.end(); ++it) {
        if (!(it->type & mask)) continue;
        // Copied first, since erase invalidates the iterator.
        zEvent ev = *it;
        back_.erase(it);
        return ev;
    }
    auto& p = pc::the_pc();
    for (;;) {
        // A mask without kTimer leaves the timer armed for a later get.
        if ((mask & pc::kTimer) && timer_due_ >= 0 && p.clock() >= timer_due_) {
            timer_due_ = -1;
            zEvent ev;
            ev.type = pc::kTimer;
            return ev;
        }
        pc::Input in;
        while (p.read_input(in)) {
            zEvent ev;
            ev.type = in.type;
            ev.code = in.code;
            ev.col = in.col;
            ev.row = in.row;
            ev.shift = in.buttons;
            if (in.type == pc::kMouse) {
                // A press or release says for itself which button changed.
                int b = in.buttons;
                switch (in.code) {
                    case pc::kLeftDown: b |= 1; break;
                    case pc::kLeftUp: b &= ~1; break;
                    case pc::kRightDown: b |= 2; break;
                    case pc::kRightUp: b &= ~2; break;
                    default: break;
                }
                // Stored before the mask test, so buttons() stays current even when the mouse
                // event itself is dropped.
                buttons_ = b;
                ev.shift = static_cast<int16_t>(b);
            }
            if (ev.type & mask) return ev;
        }
        if (!wait) return zEvent{};
        // The due time limits the wait only for a caller that takes timer events.
        int32_t deadline = (mask & pc::kTimer) ? timer_due_ : -1;
        p.wait(deadline, false, true);
    }
}
