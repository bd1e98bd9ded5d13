/*
 * Carries command and reply lines over a non-blocking descriptor, a socket or a serial line.
 * send() writes until the whole line is out, and receive() reads into the framer until that yields
 * a line; both sleep in the waiter while the descriptor is not ready. A lost connection is
 * reported through gone(), which leaves the descriptor open for the owner to close.
 */
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "instrument/transports.h"

namespace instrument {

Io StreamTransport::gone(const std::string& why) {
    error_ = what_ + ": " + why;
    return Io::kGone;
}

Io StreamTransport::send(const std::string& command, int64_t deadline_ms) {
    if (fd_ < 0) return gone("not connected");
    std::string line = command + line_end();
    size_t done = 0;
    while (done < line.size()) {
        // send() works on sockets only, so a serial line takes write(). MSG_NOSIGNAL turns a
        // closed peer into an EPIPE error instead of a SIGPIPE that would end the program.
        ssize_t n = socket_ ? ::send(fd_, line.data() + done, line.size() - done, MSG_NOSIGNAL)
                            : ::write(fd_, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return gone(std::string("the connection has gone (") + std::strerror(errno) + ")");
        Waiter::Woke w = waiter_.wait(fd_, POLLOUT, deadline_ms);
        if (w == Waiter::kCancelled) return Io::kCancelled;
        if (w == Waiter::kTimedOut) {
            // Part of the line may already be out by now, as `done` is not handed back to the
            // caller.
            error_ = what_ + ": the instrument takes no more input";
            return Io::kTimedOut;
        }
    }
    return Io::kOk;
}

Io StreamTransport::receive(std::string& reply, int64_t deadline_ms) {
    for (;;) {
        // The framer comes before the descriptor, because one read can bring several replies:
        // after "1\n2\n" the second call returns "2" without reading.
        if (framer_.next(reply, eol_)) return Io::kOk;
        if (fd_ < 0) return gone("not connected");
        char buf[512];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            framer_.add(buf, static_cast<size_t>(n));
            continue;
        }
        // On a socket 0 means the peer has finished sending; a part line still in the framer is
        // not delivered.
        if (n == 0 && socket_) return gone("the instrument closed the connection");
        if (n == 0) {
            // A raw tty reads 0 both when nothing has come and when the line
            // has hung up; poll() tells them apart.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) == 1 && p.revents) return gone("the line has gone");
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN) {
            return gone(std::string("the connection has gone (") + std::strerror(errno) + ")");
        }
        Waiter::Woke w = waiter_.wait(fd_, POLLIN, deadline_ms);
        if (w == Waiter::kCancelled) return Io::kCancelled;
        if (w == Waiter::kTimedOut) {
            error_ = what_ + ": no answer in time";
            return Io::kTimedOut;
        }
    }
}

int StreamTransport::drain() {
    if (fd_ >= 0) {
        char buf[512];
        // Non-blocking: ends when nothing more is there (bounded by what has come).
        for (int i = 0; i < 1024; ++i) {
            // At most 1024 reads of 512 bytes, 524288 in all, so an instrument that never stops
            // talking cannot hold the caller here.
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            framer_.add(buf, static_cast<size_t>(n));
        }
    }
    // Counts lines left from earlier reads as well as those just read.
    return framer_.clear(eol_);
}

}  // namespace instrument
