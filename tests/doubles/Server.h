// A double on 127.0.0.1: connections (a few at once, each with an
// instrument of its own) served in one ppoll() wait with bounded buffers,
// until a stop descriptor reaches its end or a signal sets the stop flag.
#pragma once

#include <signal.h>
#include <time.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Instrument.h"

namespace doubles {

class Server {
public:
    static constexpr size_t kMaxConnections = 4;  // at once; one more is closed at once
    static constexpr size_t kMaxLine = 4096;      // a longer line is dropped whole
    static constexpr size_t kMaxBacklog = 65536;  // reply bytes unread before input waits

    using Factory = std::function<std::unique_ptr<Instrument>()>;
    explicit Server(Factory factory) : factory_(std::move(factory)) {}
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free one); false with `error` set.
    bool listen(int port, std::string& error);
    int port() const { return port_; }

    // Serves until `stop_fd` (-1: none) is at its end or hangs up, or `stop`
    // is set by a handler of a signal that `mask` lets in during the wait.
    void run(int stop_fd, const sigset_t* mask, const volatile std::sig_atomic_t* stop);
    // One wait of at most `timeout` (null: as long as it takes) and what came
    // in it; false once `stop_fd` is at its end.
    bool step(int stop_fd, const sigset_t* mask, const timespec* timeout);

    // Each line received ('>') and each reply sent ('<'), for a log.
    std::function<void(char, std::string_view)> on_traffic;

private:
    struct Conn {
        int fd;
        std::unique_ptr<Instrument> instrument;
        std::string line, out;
        bool overlong = false, eof = false, dead = false;
    };
    void accept_all();
    void receive(Conn& c, int64_t now);
    void send_out(Conn& c);
    Factory factory_;
    int listener_ = -1, port_ = -1;
    std::vector<std::unique_ptr<Conn>> conns_;
};

}  // namespace doubles
