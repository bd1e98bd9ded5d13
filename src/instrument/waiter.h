// The waits of the instrument code: every one blocks in poll() on a
// monotonic deadline.  The screens hand in a waiter of their own that also
// watches the keyboard, so that Esc ends a wait for the instrument.
#pragma once

#include <cstdint>

namespace instrument {

// Milliseconds on the monotonic clock.
int64_t now_ms();

class Waiter {
public:
    enum Woke { kReady, kTimedOut, kCancelled };
    virtual ~Waiter() = default;
    // Until `fd` is ready for `events` (POLLIN, POLLOUT), or the deadline;
    // fd < 0 waits for the deadline alone (a settling time).
    virtual Woke wait(int fd, short events, int64_t deadline_ms) = 0;
};

// poll() on the descriptor alone; never cancelled.
Waiter& poll_waiter();

}  // namespace instrument
