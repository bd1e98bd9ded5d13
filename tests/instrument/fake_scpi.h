// A small SCPI instrument on 127.0.0.1 for the tests: it answers each
// command line the way a handler says (a reply, late, not at all, or by
// dropping the connection) and keeps every line it received.  Its lines end
// at LF (a CR before it dropped), or at CR for an instrument of CR line ends.
// Several of them make a bench of separate boxes, each on its own port.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeScpi {
public:
    struct Answer {
        std::string text;    // sent with LF after it, unless raw
        int delay_ms = 0;
        bool none = false;   // nothing is answered
        bool drop = false;   // the connection is closed instead
        bool raw = false;    // text sent as it is
    };
    using Handler = std::function<Answer(const std::string& line)>;

    static Answer nothing() { return Answer{"", 0, true}; }

    // *IDN?, *OPC? and SYST:ERR? as a well-behaved instrument answers them,
    // `readings` for the queries, silence for the settings.
    static Handler standard(std::string idn, std::map<std::string, std::string> readings = {}) {
        return [idn, readings](const std::string& line) {
            if (line == "*IDN?") return Answer{idn};
            if (line == "*OPC?") return Answer{"1"};
            if (line == "SYST:ERR?") return Answer{"0,\"No error\""};
            auto it = readings.find(line);
            if (it != readings.end()) return Answer{it->second};
            return nothing();
        };
    }

    explicit FakeScpi(Handler handler, char eol = '\n') : handler_(std::move(handler)), eol_(eol) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listen_, 4);
        socklen_t len = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeScpi() {
        (void)!write(stop_[1], "x", 1);
        thread_.join();
        ::close(listen_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }

    int port() const { return port_; }
    std::string address() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> received() {
        std::lock_guard<std::mutex> l(mu_);
        return lines_;
    }
    // Waits (at most 2 s) until `count` lines have come; a command that has
    // no reply may still be on its way when the caller returns.
    std::vector<std::string> received_at_least(size_t count) {
        std::unique_lock<std::mutex> l(mu_);
        cv_.wait_for(l, std::chrono::seconds(2), [&] { return lines_.size() >= count; });
        return lines_;
    }
    void clear_received() {
        std::lock_guard<std::mutex> l(mu_);
        lines_.clear();
    }
    int connections() {
        std::lock_guard<std::mutex> l(mu_);
        return connections_;
    }

private:
    static long now_ms() {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return ts.tv_sec * 1000L + ts.tv_nsec / 1000000;
    }

    void serve() {
        int conn = -1;
        std::string in;
        struct Due {
            long at;
            std::string bytes;
            bool drop;
        };
        std::deque<Due> out;
        for (;;) {
            long timeout = -1;
            if (!out.empty()) timeout = std::max(0L, out.front().at - now_ms());
            pollfd p[3] = {{stop_[0], POLLIN, 0}, {listen_, POLLIN, 0}, {conn, POLLIN, 0}};
            int n = poll(p, conn >= 0 ? 3 : 2, static_cast<int>(timeout));
            if (n < 0) continue;
            if (p[0].revents) break;
            if (p[1].revents & POLLIN) {
                int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    if (conn >= 0) ::close(conn);
                    conn = c;
                    in.clear();
                    out.clear();
                    std::lock_guard<std::mutex> l(mu_);
                    ++connections_;
                }
            }
            if (conn >= 0 && (p[2].revents & (POLLIN | POLLHUP))) {
                char buf[512];
                ssize_t r = read(conn, buf, sizeof buf);
                if (r <= 0) {
                    ::close(conn);
                    conn = -1;
                    out.clear();
                    continue;
                }
                in.append(buf, static_cast<size_t>(r));
                for (size_t nl; (nl = in.find(eol_)) != std::string::npos;) {
                    std::string line = in.substr(0, nl);
                    in.erase(0, nl + 1);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    // An instrument of CR line ends takes an LF for a blank.
                    if (eol_ == '\r') line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
                    {
                        std::lock_guard<std::mutex> l(mu_);
                        lines_.push_back(line);
                    }
                    cv_.notify_all();
                    Answer a = handler_(line);
                    if (a.none && !a.drop) continue;
                    // Replies leave in order: a late one holds back the next.
                    long at = now_ms() + a.delay_ms;
                    if (!out.empty()) at = std::max(at, out.back().at);
                    out.push_back({at, a.raw ? a.text : a.text + "\n", a.drop});
                }
            }
            while (conn >= 0 && !out.empty() && out.front().at <= now_ms()) {
                Due d = out.front();
                out.pop_front();
                if (d.drop) {
                    ::close(conn);
                    conn = -1;
                    out.clear();
                    break;
                }
                (void)!send(conn, d.bytes.data(), d.bytes.size(), MSG_NOSIGNAL);
            }
        }
        if (conn >= 0) ::close(conn);
    }

    Handler handler_;
    char eol_;
    int listen_ = -1, port_ = 0, stop_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
    int connections_ = 0;
};
