// Where the simulated bench's parts meet.  The service monitor sees the
// simulated unit through a BenchPort: what it sets (the audio tone at the
// microphone input, the RF generator, the analyser's frequency) and what it
// reads (power, deviation, carrier, SINAD, squelch, audio level).  Everything
// the simulator serves besides the radio's own line (the monitor's sockets,
// the bench view's terminal) is a PollSource of its one wait.
#pragma once

#include <poll.h>

#include <cstdint>
#include <vector>

namespace sim {

// One reading, as the instrument would take it at `now`.  `stale` is set
// when it was asked for within the settling time of the last change: the
// value then shows the state before that change.
struct Reading {
    double value = 0;
    bool stale = false;
};

class BenchPort {
public:
    virtual ~BenchPort() = default;

    // The analyser (transmitter side).  Its frequency is taken as set: the
    // unit is on its test channel whatever it says.
    virtual void set_analyser_hz(double hz) = 0;
    virtual Reading tx_power_w(int64_t now_ms) = 0;      // 0 without a carrier
    virtual Reading tx_deviation_hz(int64_t now_ms) = 0; // peak; 0 without a carrier
    virtual Reading tx_carrier(int64_t now_ms) = 0;      // 1 while a carrier is present

    // The audio generator, into the microphone input.
    virtual void set_af_hz(double hz) = 0;
    virtual void set_af_level_v(double volts) = 0;
    virtual void set_af_on(bool on) = 0;

    // The RF generator (receiver side); its level is checked against the
    // monitor's cap before it gets here.
    virtual void set_rf_hz(double hz) = 0;
    virtual void set_rf_level_dbm(double dbm) = 0;
    virtual void set_rf_on(bool on) = 0;
    virtual Reading rx_sinad_db(int64_t now_ms) = 0;
    virtual Reading rx_squelch_open(int64_t now_ms) = 0;  // 1 open, 0 closed
    virtual Reading rx_af_level_v(int64_t now_ms) = 0;     // V rms at the audio output
};

// A thing served in the simulator's one wait (ppoll) beside the radio's line.
class PollSource {
public:
    virtual ~PollSource() = default;
    // Appends the descriptors to wait on, with their events.
    virtual void fds(std::vector<pollfd>& out) = 0;
    // Called after each wait with the same entries it appended (revents set),
    // in the same order, and the time.
    virtual void ready(const pollfd* fds, size_t n, int64_t now_ms) = 0;
    // The time it must next be called at even without input, or -1.
    virtual int64_t next_deadline(int64_t /*now_ms*/) { return -1; }
};

}  // namespace sim
