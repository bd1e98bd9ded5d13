/*
 * Gives the program a PC on the real clock: key() queues keys that come due later, and wait()
 * sleeps in poll() until a key, the serial line, the watched descriptor or the deadline ends it.
 * Times are kept in milliseconds since construction, while clock() and deadlines count hundredths
 * of a second, hence the factors of ten.
 */
#include "PollPc.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace sim {

PollPc::PollPc(pc::SerialLine& line) : line_(line), start_(std::chrono::steady_clock::now()) { video.clear(); }

int64_t PollPc::now_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

int32_t PollPc::clock() { return static_cast<int32_t>(now_ms() / 10); }

int32_t PollPc::time_of_day() {
    time_t t = time(nullptr);
    tm local;
    localtime_r(&t, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// Only the front is looked at, so keys leave in the order they were queued: one due at 500 ms
// holds back a later one due at 100.
bool PollPc::input_pending() { return !input_.empty() && input_.front().at_ms <= now_ms(); }

bool PollPc::read_input(pc::Input& ev) {
    if (!input_pending()) return false;
    ev = input_.front().ev;
    input_.pop_front();
    return true;
}

void PollPc::key(uint16_t word, int32_t after_ms) {
    pc::Input ev;
    ev.type = pc::kKey;
    ev.code = static_cast<int16_t>(word);
    input_.push_back({ev, now_ms() + after_ms});
}

pc::Pc::Wake PollPc::wait(int32_t deadline, bool serial, bool input, pc::Watch also) {
    ++waits;
    if (on_wait) on_wait();
    for (;;) {
        int64_t now = now_ms();
        if (input && input_pending()) return kInputReady;
        if (deadline >= 0 && now >= static_cast<int64_t>(deadline) * 10) return kTimedOut;
        int64_t until = deadline >= 0 ? static_cast<int64_t>(deadline) * 10 : -1;
        // At 1000 ms, with a deadline of 150 (1500 ms) and a key due at 1200, poll sleeps 200 ms
        // and the next turn finds the key.
        if (input && !input_.empty() && (until < 0 || input_.front().at_ms < until)) until = input_.front().at_ms;
        // Without a limit, look again every second (nothing else can change meanwhile).
        int timeout = until < 0 ? 1000 : static_cast<int>(until - now);
        // poll() passes over an entry whose descriptor is negative, so an unwatched line needs no
        // case of its own.
        pollfd p[2] = {{serial ? line_.poll_fd() : -1, POLLIN, 0}, {also.fd, also.events, 0}};
        int r = ::poll(p, 2, timeout);
        if (r < 0 && errno != EINTR) return kTimedOut;
        if (r > 0 && p[0].revents) return kSerialReady;
        if (r > 0 && p[1].revents) return kWatchReady;
    }
}

}  // namespace sim
