// A Keysight N5181A-type signal generator: frequency, level in dBm, output
// on or off, FM from its internal source.  It measures nothing.
#pragma once

#include "Radio.h"
#include "Scpi.h"

namespace doubles {

class N5181a : public Scpi {
public:
    explicit N5181a(Radio& radio);

protected:
    void run(int id, bool query, Params& params, std::string& reply, int64_t now_ms) override;
    void defaults() override;
    void feed() override;

private:
    Radio& radio_;
    double hz_ = 0, dbm_ = 0, fm_hz_ = 0, fm_rate_hz_ = 0;
    bool on_ = false, modulation_on_ = false, fm_on_ = false;
};

}  // namespace doubles
