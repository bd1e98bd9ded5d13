// An HP 8903B-type audio analyzer (reached through a GPIB adapter): HP-IB
// program codes, no *IDN?, *OPC? or error query.  M1 AC level, M2 SINAD,
// S2 signal to noise; LN volts, LG dBV (AC level; the ratios are always
// dB); filters H0..H2 and L0..L2; T0 free run (every read is a fresh
// reading), T1 hold, T2 and T3 one reading, read once.  A reading is
// +DDDDDE+XX with CR LF; an error is a reading above 4E9 whose digits give
// its code: +90096E+05, error 96, no signal (no audio to measure); an
// unknown code is error 21, read in place of the next reading.
#pragma once

#include "Instrument.h"
#include "Radio.h"

namespace doubles {

// A value in the analyzer's output format: five digits and an exponent.
std::string hp8903_number(double v);

class Hp8903b : public Instrument {
public:
    explicit Hp8903b(Radio& radio) : radio_(radio) {}
    void command(std::string_view line, int64_t now_ms) override;
    std::string talk(int64_t now_ms) override;
    void clear() override { held_.clear(), error_ = 0; }

private:
    std::string measure();
    Radio& radio_;
    char function_ = '1';  // M1 AC level, M2 SINAD, '5' for S2 (signal to noise)
    bool log_ = false;
    bool hold_ = false;
    std::string held_;  // a triggered reading not yet read
    int error_ = 0;     // shown at the next read
};

}  // namespace doubles
