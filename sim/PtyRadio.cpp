#include "PtyRadio.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "Pty.h"

namespace sim {

namespace {
int64_t mono_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
}  // namespace

PtyRadio::PtyRadio(RadioEngine& engine) : engine_(engine), start_ns_(mono_ns()) {}

PtyRadio::~PtyRadio() { hang_up(); }

int64_t PtyRadio::now_ms() const { return (mono_ns() - start_ns_) / 1000000; }

bool PtyRadio::open(std::string& error) {
    if (!open_raw_pty(master_, slave_, path_, error)) return false;
    // Packet mode: the program flushing its receiver (it sets its line up at
    // every exchange) comes through as a status byte.
    int on = 1;
    if (ioctl(master_, TIOCPKT, &on) != 0) {
        error = std::string("cannot watch the pseudo-terminal's set-ups: ") + std::strerror(errno);
        hang_up();
        return false;
    }
    engine_.power_on(now_ms());
    return true;
}

void PtyRadio::hang_up() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

void PtyRadio::serve_output(int64_t now) {
    uint8_t buf[64];
    size_t n = 0;
    uint8_t b, status;
    while (n < sizeof buf && engine_.take(b, status, now)) buf[n++] = b;
    // Nobody reading the line: what does not fit is lost, as on a real one.
    if (n && ::write(master_, buf, n) < 0 && errno != EAGAIN) hang_up();
}

void PtyRadio::run(volatile std::sig_atomic_t& stop, const sigset_t* unblock, const std::vector<PollSource*>& sources) {
    std::vector<pollfd> fds;
    std::vector<size_t> first(sources.size() + 1);
    while (!stop && master_ >= 0) {
        int64_t now = now_ms();
        serve_output(now);
        if (engine_.hung_up()) {
            hang_up();
            return;
        }
        int64_t next = engine_.next_ready(now);
        fds.assign(1, pollfd{master_, POLLIN, 0});
        for (size_t i = 0; i < sources.size(); ++i) {
            first[i] = fds.size();
            sources[i]->fds(fds);
            int64_t due = sources[i]->next_deadline(now);
            if (due >= 0 && (next < 0 || due < next)) next = due;
        }
        first[sources.size()] = fds.size();
        // Run from another thread, `stop` is looked at every 200 ms at least.
        int64_t ms = next < 0 ? (unblock ? -1 : 200) : (next > now ? next - now : 0);
        if (!unblock && ms > 200) ms = 200;
        timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        timespec* timeout = ms < 0 ? nullptr : &ts;
        int r = ppoll(fds.data(), fds.size(), timeout, unblock);
        if (r < 0)  // a signal: look at `stop`; the sources see no input
            for (pollfd& p : fds) p.revents = 0;
        const pollfd& p = fds[0];
        if (r > 0 && (p.revents & POLLIN)) {
            uint8_t in[257];
            ssize_t n = ::read(master_, in, sizeof in);
            int64_t t = now_ms();
            // A packet: 0 and the data, or one status byte.
            if (n > 0 && in[0] != TIOCPKT_DATA) {
                if (in[0] & TIOCPKT_FLUSHREAD) engine_.line_setup(t);
            } else {
                for (ssize_t i = 1; i < n; ++i) engine_.from_pc(in[i], t);
            }
        } else if (r > 0 && (p.revents & (POLLERR | POLLNVAL | POLLHUP))) {
            hang_up();  // the line is unusable; never spin on it
        }
        int64_t t = now_ms();
        for (size_t i = 0; i < sources.size(); ++i)
            sources[i]->ready(fds.data() + first[i], first[i + 1] - first[i], t);
    }
}

}  // namespace sim
