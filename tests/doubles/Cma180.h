// An R&S CMA180-type test set on a raw socket.  Every reading starts with
// its reliability indicator (0 ok, 1 the measurement timed out, 4
// underdriven, 16 RF not available) and gives NAV for what it could not
// measure; power in dBm, frequencies and deviation in Hz.
#pragma once

#include "Radio.h"
#include "Scpi.h"

namespace doubles {

class Cma180 : public Scpi {
public:
    explicit Cma180(Radio& radio);

protected:
    void run(int id, bool query, Params& params, std::string& reply, int64_t now_ms) override;
    void defaults() override;
    void feed() override;

private:
    Radio& radio_;
    std::string scenario_, scheme_;
    double rf_hz_ = 0, rf_dbm_ = 0, fm_hz_ = 0, tone_hz_ = 0;
    bool on_ = false;
};

}  // namespace doubles
