// Raw SCPI over TCP on sockets of our own.  liblxi's raw mode (1.18) gives
// no descriptor to wait on together with the keyboard, frames nothing and
// prints its time-outs on stderr; worse, it takes a refused connection for a
// made one, and its first send then raises SIGPIPE.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "instrument/transports.h"

namespace instrument {

namespace {

class TcpTransport : public StreamTransport {
public:
    TcpTransport(int fd, Waiter& w, const std::string& what) : StreamTransport(fd, true, w, what) {}
    ~TcpTransport() override { close(); }
    void close() override {
        if (fd_ >= 0) ::close(fd_);
        forget();
    }
};

// One attempt at one address; the connected descriptor or -1 with errno.
int try_connect(const addrinfo* ai, int64_t deadline, Waiter& waiter, bool& cancelled) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) return -1;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            int err = errno;
            ::close(fd);
            errno = err;
            return -1;
        }
        Waiter::Woke w = waiter.wait(fd, POLLOUT, deadline);
        int err = 0;
        socklen_t len = sizeof err;
        if (w != Waiter::kReady) {
            cancelled = w == Waiter::kCancelled;
            err = ETIMEDOUT;
        } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
            err = errno;
        }
        if (err) {
            ::close(fd);
            errno = err;
            return -1;
        }
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // a command is one small packet
    return fd;
}

}  // namespace

std::unique_ptr<Transport> connect_tcp(const Address& a, int timeout_ms, Waiter& waiter, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(a.port);
    int rc = getaddrinfo(a.host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        error = a.text + ": " + (rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc));
        return nullptr;
    }
    int64_t deadline = now_ms() + timeout_ms;
    int fd = -1, err = 0;
    bool cancelled = false;
    for (addrinfo* ai = found; ai && fd < 0 && !cancelled; ai = ai->ai_next) {
        fd = try_connect(ai, deadline, waiter, cancelled);
        if (fd < 0) err = errno;
    }
    freeaddrinfo(found);
    if (fd < 0) {
        error = a.text + ": " + (cancelled ? std::string("cancelled") : std::strerror(err));
        return nullptr;
    }
    return std::make_unique<TcpTransport>(fd, waiter, a.text);
}

}  // namespace instrument
