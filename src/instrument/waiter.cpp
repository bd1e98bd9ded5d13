/*
 * Supplies the clock that deadlines are measured on and the plain waiter that blocks until one.
 */
#include "instrument/waiter.h"

#include <poll.h>
#include <time.h>

#include <cerrno>

namespace instrument {

int64_t now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

namespace {
class PollWaiter : public Waiter {
public:
    Woke wait(int fd, short events, int64_t deadline_ms) override {
        for (;;) {
            int64_t left = deadline_ms - now_ms();
            if (left <= 0) return kTimedOut;
            pollfd p{fd, events, 0};
            // A poll() lasts at most a minute, which keeps the cast to int in range; the loop
            // makes up the rest, so 150 s runs as 60, 60 and 30.
            int r = ::poll(&p, fd >= 0 ? 1 : 0, static_cast<int>(left > 60000 ? 60000 : left));
            if (r < 0 && errno == EINTR) continue;
            if (r > 0) return kReady;  // POLLHUP and POLLERR too: the read says what happened
            if (r < 0) return kReady;
        }
    }
};
}  // namespace

Waiter& poll_waiter() {
    static PollWaiter w;
    return w;
}

}  // namespace instrument
