// The simulated service monitor's SCPI: the instrument (its command tree,
// generator settings and error queue, on a BenchPort) and one session of it
// on a connection (line framing, the ';' of a line, the reply's time, the
// faults).  Both are pure: bytes and the time in, bytes out with the time
// they are due; the sockets and the pseudo-terminal are MonitorServer's.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "BenchPort.h"

namespace sim {

struct MonitorFaults {
    bool silent = false;   // connections are taken, nothing is answered
    int slow_ms = 0;       // every reply this much later
    bool garbage = false;  // readings are answered with what is no number
    int drop_after = -1;   // N commands answered, then the connection closes
};

// Sets the fault a --monitor-fault NAME[=VALUE] names; false for an unknown one.
bool parse_monitor_fault(const std::string& spec, MonitorFaults& faults);

// The text of a SCPI error code (-113 "Undefined header"), as SYST:ERR? gives it.
const char* scpi_error_text(int code);

// Where a command's header (its mnemonics, ':' between them) is looked for,
// in order: after a ';', a header without a leading ':' first beside the
// line's previous one (`path`, that header's mnemonics but its last), then
// from the root.
std::vector<std::vector<std::string_view>> scpi_header_paths(const std::vector<std::string>& path,
                                                             std::string_view header);

// What a parameter's unit suffix multiplies it by (any case): HZ, KHZ, MHZ,
// GHZ for a frequency ('f'), V, MV, UV for a voltage ('v'), DBM for a level
// ('l'), DB for a ratio ('r'); 1 without a suffix, 0 for one that does not fit.
double scpi_suffix_scale(char dimension, std::string_view suffix);

// How the monitor gives its readings.  kSi: plain numbers in W, Hz, dB, V.
// kDbm: the transmitter's power in dBm after a reliability field ("0,46.02"),
// and "NAV" without a carrier, as test sets that read in dBm do.
enum class MonitorDialect { kSi, kDbm };

// The dialect a --monitor-dialect NAME names (si, dbm); false for another.
bool parse_monitor_dialect(const std::string& name, MonitorDialect& out);

class ScpiMonitor {
public:
    static constexpr size_t kMaxErrors = 20;  // then the newest becomes -350

    ScpiMonitor(BenchPort& port, std::string serial, double level_max_dbm = -10, MonitorFaults faults = {},
                MonitorDialect dialect = MonitorDialect::kSi);

    // Where a command without a leading ':' after a ';' is looked for first:
    // the header path of the line's previous command.
    using Path = std::vector<std::string>;

    // Runs one command (no ';', no LF) at `now`; true with `reply` set (no
    // LF) when it answers.  Errors go to the queue.
    bool command(std::string_view text, Path& path, int64_t now_ms, std::string& reply);

    // Queues an error by its code (-113, -222, ...).
    void error(int code);
    // The oldest error taken from the queue, as SYST:ERR? answers it.
    std::string next_error();
    size_t errors() const { return errors_.size(); }

    // What *RST sets (and power on): generators off, 1 kHz 50 mV audio, -100 dBm RF.
    void reset();

    const MonitorFaults& faults() const { return faults_; }

private:
    struct Node;
    enum class Unit { kNone, kHz, kVolt, kDbm, kBool };
    bool run(const Node& node, bool query, std::string_view params, int64_t now, std::string& reply);
    bool number(std::string_view params, Unit unit, double& out);
    std::string reading(Reading r);
    std::string power_reading(int64_t now);

    BenchPort& port_;
    std::string serial_;
    double level_max_dbm_;
    MonitorFaults faults_;
    MonitorDialect dialect_;
    std::deque<int> errors_;
    unsigned garbage_turn_ = 0;

    double analyser_hz_ = 0, af_hz_ = 0, af_v_ = 0, rf_hz_ = 0, rf_dbm_ = 0;
    bool af_on_ = false, rf_on_ = false;
};

// One connection to the monitor.
class ScpiSession {
public:
    static constexpr size_t kMaxLine = 4096;  // a longer line is dropped whole (-223)

    explicit ScpiSession(ScpiMonitor& monitor) : monitor_(monitor) {}

    // Bytes from the client at `now`; each whole line runs at once.
    void feed(const char* data, size_t n, int64_t now_ms);
    // The reply bytes due by `now`, taken out.
    std::string take_due(int64_t now_ms);
    // When the next reply falls due, or -1 for none waiting.
    int64_t next_due() const;
    // Reply bytes not yet taken.
    size_t pending() const { return pending_bytes_; }
    // drop-after: the commands are used up and every reply has been taken;
    // the connection is to be closed.
    bool finished() const { return used_up() && replies_.empty(); }
    // Whether more input is wanted (not once the commands are used up).
    bool used_up() const;

private:
    void line(int64_t now);
    struct Due {
        int64_t at;
        std::string bytes;
    };
    ScpiMonitor& monitor_;
    std::string line_;
    bool overlong_ = false;
    int commands_ = 0;
    std::deque<Due> replies_;
    size_t pending_bytes_ = 0;
};

}  // namespace sim
