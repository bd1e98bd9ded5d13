// A double served on 127.0.0.1 in the test's own thread, and one client
// connection to it: what is sent and what comes back, byte for byte.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "doubles/Dialects.h"
#include "doubles/Radio.h"
#include "doubles/Server.h"

class Wire {
public:
    // `marker`: a command the instrument always answers, with `marker_reply`;
    // sent after each request so that a reply that does not come is seen as
    // such without waiting for a time-out.
    Wire(doubles::DialectOptions options, std::string marker, std::string marker_reply)
        : options_(std::move(options)),
          server_([this] { return doubles::make_instrument(options_, radio); }),
          marker_(std::move(marker)),
          marker_reply_(std::move(marker_reply)) {
        std::string error;
        listening_ = server_.listen(0, error);
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(server_.port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);  // EINPROGRESS: served below
    }
    ~Wire() { ::close(fd_); }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    bool listening() const { return listening_; }

    void send(const std::string& bytes) {
        size_t done = 0;
        for (int turn = 0; turn < 1000; ++turn) {
            ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n > 0) done += static_cast<size_t>(n);
            if (done == bytes.size()) return;
            serve(10);  // connecting, or the double has not read enough yet
        }
    }
    // What came back until it ends with `tail` (at most 3 s; then what came).
    std::string until(const std::string& tail) {
        std::string got;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (;;) {
            char buf[4096];
            for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
            bool ends = got.size() >= tail.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0;
            if (ends || std::chrono::steady_clock::now() >= end) return got;
            serve(20);
        }
    }
    // The reply to `request`: what came before the marker's reply, or what
    // came with "<no marker>" when that never did.
    std::string ask(const std::string& request) {
        send(request + marker_);
        std::string got = until(marker_reply_);
        if (got.size() < marker_reply_.size() ||
            got.compare(got.size() - marker_reply_.size(), marker_reply_.size(), marker_reply_) != 0)
            return got + "<no marker>";
        return got.substr(0, got.size() - marker_reply_.size());
    }

    doubles::FixedRadio radio;

private:
    void serve(long ms) {
        timespec t{0, ms * 1000000};
        server_.step(-1, nullptr, &t);
    }
    doubles::DialectOptions options_;
    doubles::Server server_;
    std::string marker_, marker_reply_;
    bool listening_ = false;
    int fd_ = -1;
};

// The marker of an instrument behind the GPIB adapter: the adapter answers it.
inline const char kAdapterMarker[] = "++ver\n";
inline const char kAdapterReply[] = "GPIB-LAN adapter (test double) version 1.0\r\n";
