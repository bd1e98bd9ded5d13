// A Keysight N1913A-type power meter: a reading is taken by INIT and read
// by FETC?; a FETC? with no reading since *RST or a change of UNIT or SENSe
// answers nothing and queues -230.  Power in dBm after *RST, W after UNIT:POW
// W.  The sensor sits behind an attenuator of `attenuator_db`, which the
// offset SENS:CORR:GAIN2 (with :STAT ON) gives back.
#pragma once

#include "Radio.h"
#include "Scpi.h"

namespace doubles {

class N1913a : public Scpi {
public:
    N1913a(Radio& radio, double attenuator_db);

protected:
    void run(int id, bool query, Params& params, std::string& reply, int64_t now_ms) override;
    void defaults() override;

private:
    Radio& radio_;
    double attenuator_db_;
    std::string unit_;
    double freq_hz_ = 0, gain_db_ = 0;
    bool gain_on_ = false;
    bool taken_ = false;  // a reading since the last change
    double reading_w_ = 0;
};

}  // namespace doubles
