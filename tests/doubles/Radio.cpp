/*
 * Puts questions and settings as text lines on one non-blocking TCP connection to the loopback,
 * and reads the port out of an address option. Whatever is sent goes through send_line, which
 * connects on demand; ask then gathers bytes in in_ up to a newline and turns that line into a
 * double. A failed connect, send or read closes the socket and empties in_, so the next call
 * starts on a fresh connection.
 */
#include "Radio.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace doubles {

namespace {

int64_t mono_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ten significant digits, written independently of the locale: 155500000.0 becomes "155500000".
std::string number(double v) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
    return std::string(buf, r.ptr);
}

// Waits for `events` on `fd` until `deadline`; false when it did not come.
bool wait_for(int fd, short events, int64_t deadline) {
    for (;;) {
        // The deadline is absolute, so a wait cut short by a signal resumes with only the time
        // that is left.
        int64_t left = deadline - mono_ms();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, static_cast<int>(left));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

}  // namespace

int parse_radio_address(const std::string& spec) {
    for (const char* prefix : {"tcp:127.0.0.1:", "tcp:localhost:"}) {
        std::string p = prefix;
        if (spec.compare(0, p.size(), p) != 0) continue;
        const char* s = spec.c_str() + p.size();
        char* end = nullptr;
        errno = 0;
        long port = std::strtol(s, &end, 10);
        // The text after the prefix must be a number to its last character: "5025" passes, while
        // "", "5025x", "0" and "65536" all end in -1.
        if (*s && !*end && !errno && port > 0 && port <= 65535) return static_cast<int>(port);
    }
    return -1;
}

RelayedRadio::~RelayedRadio() { drop(); }

void RelayedRadio::drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    in_.clear();
}

bool RelayedRadio::connected() {
    if (fd_ >= 0) return true;
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int err = 0;
    socklen_t len = sizeof err;
    // A non-blocking connect normally reports EINPROGRESS. The socket turns writable when the
    // attempt ends, well or badly, so SO_ERROR must be read to tell the two apart.
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 &&
        (errno != EINPROGRESS || !wait_for(fd_, POLLOUT, mono_ms() + timeout_ms_) ||
         getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)) {
        drop();
        return false;
    }
    return true;
}

bool RelayedRadio::send_line(const std::string& line) {
    if (!connected()) return false;
    std::string bytes = line + "\n";
    // A line is far smaller than the socket's buffer: it goes in one send.
    if (send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        // After a partial send the peer would join the next line to the broken one, so the
        // connection is given up.
        drop();
        return false;
    }
    return true;
}

double RelayedRadio::ask(const std::string& query) {
    const double none = std::nan("");
    if (!send_line(query)) return none;
    int64_t deadline = mono_ms() + timeout_ms_;
    for (;;) {
        size_t nl = in_.find('\n');
        if (nl != std::string::npos) {
            std::string line = in_.substr(0, nl);
            in_.erase(0, nl + 1);
            char* end = nullptr;
            double v = std::strtod(line.c_str(), &end);
            // The whole line must be a number: "12.5" gives 12.5, "12.5 dB" gives NaN. The
            // connection stays open in both cases, because the question did get its answer.
            return end != line.c_str() && *end == '\0' ? v : none;
        }
        char buf[256];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            in_.append(buf, static_cast<size_t>(n));
            if (in_.size() > 4096) break;  // no reading is that long
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR) || !wait_for(fd_, POLLIN, deadline)) {
            break;
        }
    }
    drop();
    return none;
}

// Frequency, level and state travel in one line, and no reply is awaited.
void RelayedRadio::rf_generator(double hz, double dbm, bool on) {
    send_line("SOUR:RF:FREQ " + number(hz) + ";LEV " + number(dbm) + ";STAT " + (on ? "ON" : "OFF"));
}

void RelayedRadio::af_generator(double hz, double volts, bool on) {
    send_line("SOUR:AF:FREQ " + number(hz) + ";LEV " + number(volts) + ";STAT " + (on ? "ON" : "OFF"));
}

}  // namespace doubles
