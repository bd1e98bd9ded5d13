/*
 * Reads the monitor's command-line options and serves one shared instrument to clients over
 * loopback TCP and a pseudo-terminal. The wait loop calls fds(), polls, and hands the same slice
 * of results to ready(), which finds each connection through slots_. Bytes read go to the
 * connection's own ScpiSession, and its replies leave through flush() once they are due;
 * next_deadline() says when to wake for that. A connection that fails or finishes is first marked
 * dead and leaves conns_ at the end of ready().
 */
#include "MonitorServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Pty.h"

namespace sim {

const char kMonitorUsage[] =
    "The service monitor (qm4400-sim(1)):\n"
    "  --monitor tcp:127.0.0.1:PORT\n"
    "                       serve the service monitor's SCPI over TCP (loopback\n"
    "                       only; port 0 takes a free one; the address is printed)\n"
    "  --monitor-link PATH  serve it on a pseudo-terminal (an RS-232 instrument),\n"
    "                       PATH a link to its line\n"
    "  --monitor-fault NAME silent, slow=MS, garbage, drop-after=N (may be given\n"
    "                       more than once)\n"
    "  --level-max DBM      the RF generator's highest level (default -10)\n"
    "  --monitor-dialect si|dbm\n"
    "                       si: readings in W, Hz, dB, V (the default); dbm: the\n"
    "                       power in dBm after a reliability field (\"0,46.02\"),\n"
    "                       NAV without a carrier\n";

namespace {

bool parse_tcp(const std::string& spec, MonitorOptions& o, std::string& error) {
    const std::string scheme = "tcp:";
    // In "tcp:5025" the last colon is the scheme's own, at index 3 and below scheme.size() of 4,
    // so an address without a host part is refused.
    size_t colon = spec.rfind(':');
    if (spec.compare(0, scheme.size(), scheme) != 0 || colon < scheme.size()) {
        error = "the monitor's address is tcp:127.0.0.1:PORT, not " + spec;
        return false;
    }
    std::string host = spec.substr(scheme.size(), colon - scheme.size());
    std::string port = spec.substr(colon + 1);
    in_addr addr{};
    if (host == "localhost") host = "127.0.0.1";
    if (inet_pton(AF_INET, host.c_str(), &addr) != 1 || (ntohl(addr.s_addr) >> 24) != 127) {
        error = "the monitor serves the loopback only (tcp:127.0.0.1:PORT), not " + (host.empty() ? spec : host);
        return false;
    }
    char* end = nullptr;
    errno = 0;
    long p = std::strtol(port.c_str(), &end, 10);
    if (port.empty() || *end || errno || p < 0 || p > 65535) {
        error = "bad monitor port: " + port;
        return false;
    }
    o.tcp = true;
    o.tcp_host = addr.s_addr;
    o.tcp_port = static_cast<int>(p);
    return true;
}

}  // namespace

int monitor_option(const std::string& name, const char* value, MonitorOptions& o, std::string& error) {
    std::string v = value;
    if (name == "--monitor") return parse_tcp(v, o, error) ? 1 : -1;
    if (name == "--monitor-link") {
        o.link = v;
        return 1;
    }
    if (name == "--monitor-fault") {
        if (parse_monitor_fault(v, o.faults)) return 1;
        error = "unknown monitor fault: " + v;
        return -1;
    }
    if (name == "--monitor-dialect") {
        if (parse_monitor_dialect(v, o.dialect)) return 1;
        error = "unknown monitor dialect: " + v + " (si or dbm)";
        return -1;
    }
    if (name == "--level-max") {
        char* end = nullptr;
        double d = std::strtod(value, &end);
        // strtod() also accepts "inf" and "nan"; a nan would pass both range comparisons, hence
        // isfinite().
        if (!*value || *end || !std::isfinite(d) || d < -140 || d > 30) {
            error = "bad level (dBm, -140 to 30): " + v;
            return -1;
        }
        o.level_max_dbm = d;
        return 1;
    }
    return 0;
}

MonitorServer::MonitorServer(BenchPort& port, const std::string& serial, const MonitorOptions& options)
    : monitor_(port, serial, options.level_max_dbm, options.faults, options.dialect), options_(options) {}

MonitorServer::~MonitorServer() {
    close_pty();
    for (auto& c : conns_) ::close(c->fd);
    conns_.clear();
    if (listener_ >= 0) ::close(listener_);
    if (!options_.link.empty()) {
        // Only the link that still leads to this monitor is taken away.
        char target[256];
        ssize_t n = readlink(options_.link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == pty_path_) unlink(options_.link.c_str());
    }
}

bool MonitorServer::open(std::string& error) {
    if (options_.tcp && !listen_tcp(error)) return false;
    if (!options_.link.empty()) {
        struct stat st;
        // lstat() looks at the link itself, so one left over from a pty that is gone may be
        // replaced. Anything else is refused here, because the rename() in open_pty() would
        // replace a plain file without asking.
        if (lstat(options_.link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            error = options_.link + " exists and is no link: it is left as it is";
            return false;
        }
        if (!open_pty(error)) return false;
    }
    return true;
}

std::string MonitorServer::tcp_address() const {
    char host[INET_ADDRSTRLEN] = "";
    in_addr a{options_.tcp_host};
    inet_ntop(AF_INET, &a, host, sizeof host);
    return "tcp:" + std::string(host) + ":" + std::to_string(port_);
}

bool MonitorServer::listen_tcp(std::string& error) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = options_.tcp_host;
    a.sin_port = htons(static_cast<uint16_t>(options_.tcp_port));
    socklen_t len = sizeof a;
    if (listener_ < 0 || setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // Saved before tcp_address() and the string work can change it. port_ is set for the
        // message, which would otherwise show -1.
        int e = errno;
        port_ = options_.tcp_port;
        error = "cannot listen on " + tcp_address() + ": " + std::strerror(e);
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        return false;
    }
    // getsockname() has overwritten `a`, so a request for port 0 yields the port really in use.
    port_ = ntohs(a.sin_port);
    return true;
}

// The pty's line is one connection that lasts; after drop-after it goes
// away and a new one takes its place under the same link, as a USB serial
// adapter that was pulled and plugged in again.
bool MonitorServer::open_pty(std::string& error) {
    int master = -1;
    if (!open_raw_pty(master, pty_slave_, pty_path_, error)) return false;
    // The new link is made beside the old one and renamed over it, so a client opening the path
    // meets one or the other and never a gap.
    std::string tmp = options_.link + ".new";
    unlink(tmp.c_str());
    if (symlink(pty_path_.c_str(), tmp.c_str()) != 0 || rename(tmp.c_str(), options_.link.c_str()) != 0) {
        error = "cannot make the link " + options_.link + ": " + std::strerror(errno);
        unlink(tmp.c_str());
        ::close(master);
        close_pty();
        return false;
    }
    conns_.push_back(std::unique_ptr<Conn>(new Conn{next_id_++, master, true, ScpiSession(monitor_), {}}));
    return true;
}

void MonitorServer::close_pty() {
    auto it = std::find_if(conns_.begin(), conns_.end(), [](auto& c) { return c->pty; });
    if (it != conns_.end()) {
        ::close((*it)->fd);
        conns_.erase(it);
    }
    if (pty_slave_ >= 0) ::close(pty_slave_);
    pty_slave_ = -1;
}

// Each descriptor appended gets an entry in slots_ at the same position, and ready() depends on
// the two staying in step.
void MonitorServer::fds(std::vector<pollfd>& out) {
    slots_.clear();
    if (listener_ >= 0) {
        out.push_back({listener_, POLLIN, 0});
        slots_.push_back(-1);
    }
    for (auto& c : conns_) {
        // Even with 0, poll() still reports errors and hang-ups. After eof a socket stays
        // readable, so asking for POLLIN then would make the wait spin. For the backlog, 40000
        // bytes in `out` and 25536 pending make 65536, and input waits.
        short events = 0;
        // A client that does not read its replies is not read either.
        if (!c->eof && !c->session.used_up() && c->out.size() + c->session.pending() < kMaxBacklog) events |= POLLIN;
        if (!c->out.empty()) events |= POLLOUT;
        out.push_back({c->fd, events, 0});
        slots_.push_back(c->id);
    }
}

void MonitorServer::accept_all() {
    for (;;) {
        // On Linux an accepted socket does not inherit the listener's non-blocking mode. Without
        // the flag, the read loop in drop() could hang the whole wait.
        int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // EAGAIN: all taken; anything else: the client has gone already
        size_t tcp = static_cast<size_t>(std::count_if(conns_.begin(), conns_.end(), [](auto& c) { return !c->pty; }));
        // Accepted first and then closed, since a client left in the queue would keep the listener
        // readable. The pty does not count towards the limit.
        if (tcp >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        conns_.push_back(std::unique_ptr<Conn>(new Conn{next_id_++, fd, false, ScpiSession(monitor_), {}}));
    }
}

// Moves due replies to c.out, writes what the line will take and then judges whether the
// connection is done. It sets c.dead but closes nothing, because ready() is still walking conns_.
void MonitorServer::flush(Conn& c, int64_t now) {
    c.out += c.session.take_due(now);
    while (!c.out.empty() && !c.dead) {
        // MSG_NOSIGNAL turns a write to a closed socket into an error instead of SIGPIPE; the pty
        // is no socket and needs write().
        ssize_t n =
            c.pty ? ::write(c.fd, c.out.data(), c.out.size()) : ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(0, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
        } else {
            if (n < 0 && errno != EAGAIN) c.dead = true;
            break;
        }
    }
    if (!c.out.empty()) return;
    // A client may shut its sending side and still wait for a slow reply, so eof ends the
    // connection only when none is queued.
    if (c.eof && c.session.next_due() < 0) c.dead = true;
    if (!c.session.finished()) return;
    if (!c.pty) {
        c.dead = true;
        return;
    }
    // A pty that goes away takes with it what its client has not read yet:
    // the line is taken away once the last reply has been read (or a client
    // that reads nothing has had its time).
    // The bytes written reach the client's side a moment later.
    if (c.used_up_at < 0) c.used_up_at = now;
    // FIONREAD on the slave counts what the client has yet to read. Used up at 1000, the line is
    // kept until 1050, then goes at the first look with nothing unread, or from 3000 on whatever
    // is left.
    int unread = 0;
    if (now - c.used_up_at < kDropLeastMs) return;
    if (ioctl(pty_slave_, FIONREAD, &unread) != 0 || unread == 0 || now - c.used_up_at >= kDropWaitMs) c.dead = true;
}

void MonitorServer::drop(Conn& c) {
    // What the client sent after its last command is read away first: closing
    // over unread input would reset the connection and lose the last reply.
    shutdown(c.fd, SHUT_WR);
    char buf[4096];
    while (::read(c.fd, buf, sizeof buf) > 0) {
    }
    ::close(c.fd);
}

// Input first, then a flush of every connection, then removal. All are flushed, with or without
// events, because a reply can fall due by time alone.
void MonitorServer::ready(const pollfd* fds, size_t n, int64_t now) {
    for (size_t i = 0; i < n && i < slots_.size(); ++i) {
        if (!fds[i].revents) continue;
        if (slots_[i] < 0) {
            accept_all();
            continue;
        }
        auto it = std::find_if(conns_.begin(), conns_.end(), [&](auto& c) { return c->id == slots_[i]; });
        if (it == conns_.end()) continue;
        Conn& c = **it;
        // Tested before the hang-up bits, so commands sent just before a client closed are still
        // read. One read is made per pass; poll() reports the rest again.
        if (fds[i].revents & POLLIN) {
            char buf[4096];
            ssize_t got = ::read(c.fd, buf, sizeof buf);
            if (got > 0)
                c.session.feed(buf, static_cast<size_t>(got), now);
            else if (got == 0 && !c.pty)
                c.eof = true;
            else if (got < 0 && errno != EAGAIN && errno != EINTR)
                c.dead = true;
        } else if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            c.dead = true;  // never spin on a line that is gone
        }
    }
    // Only noted inside the loop: close_pty() and open_pty() erase from and append to conns_,
    // which would upset the iteration.
    bool pty_dropped = false;
    for (auto& c : conns_) {
        flush(*c, now);
        if (c->dead && c->pty) pty_dropped = true;
    }
    for (auto it = conns_.begin(); it != conns_.end();) {
        if ((*it)->dead && !(*it)->pty) {
            drop(**it);
            it = conns_.erase(it);
        } else {
            ++it;
        }
    }
    if (pty_dropped) {
        close_pty();
        std::string error;
        open_pty(error);  // no new line if none can be made: the monitor is then off that lead
    }
}

// Gives the earliest time at which something must happen without a descriptor's event, or -1. A
// pty used up at 1000 gives 1050 when asked at 1010, and 1120 when asked at 1100.
int64_t MonitorServer::next_deadline(int64_t now) {
    int64_t next = -1;
    for (auto& c : conns_) {
        // Waiting to take a pty away: looked at again every 20 ms.
        int64_t due = c->used_up_at >= 0 ? std::max(now + 20, c->used_up_at + kDropLeastMs) : c->session.next_due();
        if (due >= 0 && (next < 0 || due < next)) next = due;
    }
    return next;
}

}  // namespace sim
