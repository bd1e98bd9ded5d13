// An Astronics R8000-type test set: SET <menu>:<item>=<value>, GET
// <menu>:<item>, DO <menu>:<action>, names with blanks.  Every command,
// *IDN? too, is answered "<status>:<value>" with CR LF (0 is good, 1 busy,
// 2 an unknown command, 3 a bad value); a command ends with CR.  There is no
// *OPC?.  For `busy_ms` after a change of mode or monitor frequency the
// readings are "1:Busy"; without a carrier, or in Generate mode, "0:---".
// Power in dBm, deviation in kHz, frequency error in Hz.  The generator's
// RF Power is a toggle (DO), read with GET.
#pragma once

#include "Instrument.h"
#include "Radio.h"

namespace doubles {

class R8000 : public Instrument {
public:
    R8000(Radio& radio, int busy_ms);
    char terminator() const override { return '\r'; }
    void command(std::string_view line, int64_t now_ms) override;
    std::string talk(int64_t now_ms) override;
    void clear() override { out_.clear(); }

private:
    std::string answer(std::string_view line, int64_t now);
    std::string get(std::string_view menu, std::string_view item, int64_t now);
    std::string set(std::string_view menu, std::string_view item, std::string_view value, int64_t now);
    void feed_generator();
    Radio& radio_;
    int busy_ms_;
    int64_t busy_until_ = 0;
    std::string mode_ = "Monitor";
    double monitor_hz_ = 100e6, generate_hz_ = 100e6, generate_dbm_ = -80;
    bool rf_power_ = false;
    std::string out_;
};

}  // namespace doubles
