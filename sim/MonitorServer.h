// The simulated service monitor on the bench's lines: raw SCPI over TCP on
// the loopback (port 5025 by custom, any port here) and over a
// pseudo-terminal, as an RS-232 instrument.  A PollSource of the
// simulator's one wait; every socket and the pty are non-blocking and every
// buffer is bounded (a client that sends an endless line or never reads its
// replies is slowed down, never fed memory).
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchPort.h"
#include "ScpiMonitor.h"

namespace sim {

struct MonitorOptions {
    bool tcp = false;
    in_addr_t tcp_host = 0;  // network order, in 127.0.0.0/8
    int tcp_port = -1;       // 0: any free port
    std::string link;        // --monitor-link PATH
    double level_max_dbm = -10;
    MonitorFaults faults;
    MonitorDialect dialect = MonitorDialect::kSi;
    bool wanted() const { return tcp || !link.empty(); }
};

// The monitor's lines of the usage text.
extern const char kMonitorUsage[];

// Takes the option `name` with its value: 1 when taken, 0 when it is none of
// the monitor's, -1 when its value is bad (with `error` set).
int monitor_option(const std::string& name, const char* value, MonitorOptions& options, std::string& error);

class MonitorServer : public PollSource {
public:
    static constexpr size_t kMaxConnections = 8;  // at once; one more is closed at once
    static constexpr size_t kMaxBacklog = 65536;  // reply bytes unread before input waits
    static constexpr int64_t kDropWaitMs = 2000;  // for the pty's client to read its last reply
    static constexpr int64_t kDropLeastMs = 50;   // for those bytes to reach the client's side

    MonitorServer(BenchPort& port, const std::string& serial, const MonitorOptions& options);
    ~MonitorServer() override;
    MonitorServer(const MonitorServer&) = delete;
    MonitorServer& operator=(const MonitorServer&) = delete;

    // Opens what the options name; false with `error` set when it cannot.
    bool open(std::string& error);
    // Where it listens, for the printed line: "tcp:127.0.0.1:5025", the pty's path.
    std::string tcp_address() const;
    const std::string& pty_path() const { return pty_path_; }
    size_t connections() const { return conns_.size(); }

    void fds(std::vector<pollfd>& out) override;
    void ready(const pollfd* fds, size_t n, int64_t now_ms) override;
    int64_t next_deadline(int64_t now_ms) override;

    ScpiMonitor& instrument() { return monitor_; }

private:
    struct Conn {
        int id;
        int fd;
        bool pty;
        ScpiSession session;
        std::string out;   // due, not yet written
        bool eof = false;  // the client has sent all it will; its replies still go out
        bool dead = false;
        int64_t used_up_at = -1;  // pty: when its commands were used up and its replies out
    };
    bool listen_tcp(std::string& error);
    bool open_pty(std::string& error);
    void close_pty();
    void accept_all();
    void flush(Conn& c, int64_t now);
    void drop(Conn& c);

    ScpiMonitor monitor_;
    MonitorOptions options_;
    int listener_ = -1;
    int port_ = -1;
    int pty_slave_ = -1;  // kept open: the master never sees a hang-up when a client closes
    std::string pty_path_;
    std::vector<std::unique_ptr<Conn>> conns_;
    std::vector<int> slots_;  // what fds() appended: -1 the listener, else a connection's id
    int next_id_ = 0;
};

}  // namespace sim
