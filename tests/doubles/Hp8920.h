// An HP 8920A/8921A-type test set (reached through a GPIB adapter: see
// GpibAdapter).  Readings need their screen and the AF analyzer set for
// them, or they are 9.91E+37, as is every reading without a carrier.
#pragma once

#include "Radio.h"
#include "Scpi.h"

namespace doubles {

class Hp8920 : public Scpi {
public:
    explicit Hp8920(Radio& radio);

protected:
    void run(int id, bool query, Params& params, std::string& reply, int64_t now_ms) override;
    void defaults() override;
    void feed() override;

private:
    std::string reading(double v, bool valid) const;
    Radio& radio_;
    std::string screen_, input_, detector_, filter1_, filter2_, deemphasis_, select_, rf_port_, afg_to_, retrigger_;
    double rf_hz_ = 0, rf_dbm_ = 0, afg_hz_ = 0, afg_fm_hz_ = 0, afg_v_ = 0;
    bool rf_on_ = false, afg_fm_on_ = false, afg_level_on_ = false;
};

}  // namespace doubles
