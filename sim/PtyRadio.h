// The simulated radio on a pseudo-terminal: the program opens the slave end
// as its serial device; this side answers through the master end.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "BenchPort.h"
#include "RadioEngine.h"

namespace sim {

class PtyRadio {
public:
    explicit PtyRadio(RadioEngine& engine);
    ~PtyRadio();
    PtyRadio(const PtyRadio&) = delete;
    PtyRadio& operator=(const PtyRadio&) = delete;

    // Creates the pseudo-terminal; false with `error` set when it cannot.
    bool open(std::string& error);
    const std::string& path() const { return path_; }

    // Serves the line until `stop` is set (by a signal or another thread) or
    // the radio hangs up.  Blocks in ppoll(); the signals in `unblock` are
    // let through only while it waits, so that none is missed.  The
    // `sources` are served in the same wait, in their order, after the line.
    void run(volatile std::sig_atomic_t& stop, const sigset_t* unblock = nullptr,
             const std::vector<PollSource*>& sources = {});

    // Takes the line away, as a pulled lead does.
    void hang_up();

    int64_t now_ms() const;

private:
    void serve_output(int64_t now);

    RadioEngine& engine_;
    std::string path_;
    int master_ = -1;
    int slave_ = -1;  // kept open so the master never sees a hang-up when the program closes
    int64_t start_ns_ = 0;
};

}  // namespace sim
