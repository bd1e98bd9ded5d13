/*
 * Serves several TCP clients from a single thread. step() waits for activity, accepts clients, and
 * has receive() cut the incoming bytes into lines for the connection's own instrument; the replies
 * queue in the connection's out until send_out() can pass them to the socket. Connections are only
 * marked eof or dead along the way and are closed at the end of the pass, which keeps the
 * positions in conns_ matched to the poll list. run() repeats this until it is told to stop.
 */
#include "Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace doubles {

namespace {

int64_t mono_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Server::~Server() {
    for (auto& c : conns_) ::close(c->fd);
    if (listener_ >= 0) ::close(listener_);
}

bool Server::listen(int port, std::string& error) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a restarted server bind its port while connections of the previous run are
    // still in TIME_WAIT.
    int on = 1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof a;
    if (listener_ < 0 || setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // The message is built before close(), which could change errno.
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        return false;
    }
    // getsockname has put the bound port into `a`, so this is the real number even when port 0 was
    // asked for.
    port_ = ntohs(a.sin_port);
    return true;
}

void Server::accept_all() {
    for (;;) {
        int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // EAGAIN: all taken; anything else: that client has gone already
        // A surplus client is accepted and closed, since leaving it pending would keep the
        // listener readable and make every wait return at once.
        if (conns_.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        conns_.push_back(std::unique_ptr<Conn>(new Conn{fd, factory_(), {}, {}}));
    }
}

void Server::receive(Conn& c, int64_t now) {
    char buf[4096];
    // One read per pass; if more than 4096 bytes are waiting, the next poll reports the socket
    // again. On an error n is -1 and the loop below does not run.
    ssize_t n = ::read(c.fd, buf, sizeof buf);
    if (n == 0) c.eof = true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) c.dead = true;
    const char end = c.instrument->terminator();
    const char other = end == '\n' ? '\r' : '\n';
    for (ssize_t i = 0; i < n; ++i) {
        char ch = buf[i];
        // c.line outlives the call, so a command split over two reads is joined, and one read may
        // complete several commands.
        if (ch == end) {
            if (!c.overlong) {
                if (on_traffic) on_traffic('>', c.line);
                c.instrument->command(c.line, now);
                std::string reply = c.instrument->talk(now);
                if (on_traffic && !reply.empty()) on_traffic('<', reply);
                c.out += reply;
            }
            c.line.clear();
            c.overlong = false;
        } else if (ch == other || ch == '\0' || c.overlong) {
            // padding around the line end, or the rest of a line too long to keep
        } else if (c.line.size() >= kMaxLine) {
            // The 4097th character discards the line, and the rest is skipped until the terminator
            // clears the flag.
            c.overlong = true;
            c.line.clear();
        } else {
            c.line += ch;
        }
    }
}

void Server::send_out(Conn& c) {
    while (!c.out.empty()) {
        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(0, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
        } else {
            // On EAGAIN the unsent rest stays in out, and step() then asks for POLLOUT.
            if (n < 0 && errno != EAGAIN) c.dead = true;
            return;
        }
    }
}

void Server::run(int stop_fd, const sigset_t* mask, const volatile std::sig_atomic_t* stop) {
    // If the stop signal is blocked outside the wait, ppoll lets it in atomically, so one arriving
    // between this test and the wait still interrupts it.
    while (!(stop && *stop) && step(stop_fd, mask, nullptr)) {
    }
}

bool Server::step(int stop_fd, const sigset_t* mask, const timespec* timeout) {
    std::vector<pollfd> fds;
    fds.push_back({listener_, POLLIN, 0});
    fds.push_back({stop_fd, POLLIN, 0});  // a negative descriptor is not waited on
    for (auto& c : conns_) {
        short events = 0;
        // A client that does not read its replies is not read either.
        if (!c->eof && c->out.size() < kMaxBacklog) events |= POLLIN;
        if (!c->out.empty()) events |= POLLOUT;
        fds.push_back({c->fd, events, 0});
    }
    if (ppoll(fds.data(), fds.size(), timeout, mask) < 0) return errno == EINTR;  // a signal: for the caller
    if (fds[1].revents) {
        char buf[256];
        ssize_t n = ::read(stop_fd, buf, sizeof buf);
        // Bytes on the stop descriptor are read and ignored; its end or a real error stops the
        // server.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
    }
    if (fds[0].revents & POLLIN) accept_all();
    int64_t now = mono_ms();
    // Slot i belongs to conns_[i - 2]. Clients just accepted sit at the end of conns_ without a
    // slot, so they are first served in the next step.
    for (size_t i = 2; i < fds.size(); ++i) {
        Conn& c = *conns_[i - 2];
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) receive(c, now);
        // Tried without waiting for POLLOUT, so a reply normally leaves in the pass that produced
        // it.
        send_out(c);
    }
    for (auto it = conns_.begin(); it != conns_.end();) {
        Conn& c = **it;
        // A client that has closed its sending side still gets its queued replies before the
        // close.
        if (c.dead || (c.eof && c.out.empty())) {
            ::close(c.fd);
            it = conns_.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

}  // namespace doubles
