// The radio on the bench as the doubles see it: what their meters read and
// what their generators feed it.  Fixed values, or the simulated unit of
// qm4400-sim, asked through its service monitor (si dialect) on the loopback.
#pragma once

#include <cstdint>
#include <string>

namespace doubles {

class Radio {
public:
    virtual ~Radio() = default;
    // The transmitter; NaN where the stand-in has no answer.
    virtual bool carrier() = 0;
    virtual double power_w() = 0;
    virtual double deviation_hz() = 0;  // peak
    virtual double freq_error_hz() = 0;
    // The receiver's audio output.
    virtual double sinad_db() = 0;
    virtual double audio_v() = 0;  // rms; 0 with the squelch closed
    // The generators: into the antenna socket, and the tone at the microphone.
    virtual void rf_generator(double hz, double dbm, bool on) = 0;
    virtual void af_generator(double hz, double volts, bool on) = 0;
};

class FixedRadio : public Radio {
public:
    bool keyed = true;
    double power = 40, deviation = 4100, freq_error = 120, sinad = 12.5, audio = 0.5;
    // What the generators were set to last.
    double rf_hz = 0, rf_dbm = 0, af_hz = 0, af_v = 0;
    bool rf_on = false, af_on = false;

    bool carrier() override { return keyed; }
    double power_w() override { return keyed ? power : 0; }
    double deviation_hz() override { return keyed ? deviation : 0; }
    double freq_error_hz() override { return keyed ? freq_error : 0; }
    double sinad_db() override { return sinad; }
    double audio_v() override { return audio; }
    void rf_generator(double hz, double dbm, bool on) override { rf_hz = hz, rf_dbm = dbm, rf_on = on; }
    void af_generator(double hz, double volts, bool on) override { af_hz = hz, af_v = volts, af_on = on; }
};

// Asks qm4400-sim's monitor at 127.0.0.1:`port` for every reading and sets
// its generators.  A question not answered within `timeout_ms` is NaN, and
// the connection is dropped so that its late answer is never taken for the
// next one's; the next question connects again.
class RelayedRadio : public Radio {
public:
    explicit RelayedRadio(int port, int timeout_ms = 1000) : port_(port), timeout_ms_(timeout_ms) {}
    ~RelayedRadio() override;
    RelayedRadio(const RelayedRadio&) = delete;
    RelayedRadio& operator=(const RelayedRadio&) = delete;

    bool carrier() override { return ask("MEAS:TX:CARR?") >= 0.5; }
    double power_w() override { return ask("MEAS:TX:POW?"); }
    double deviation_hz() override { return ask("MEAS:TX:FM:DEV?"); }
    double freq_error_hz() override { return 0; }  // the simulated unit is on frequency
    double sinad_db() override { return ask("MEAS:RX:SINAD?"); }
    double audio_v() override { return ask("MEAS:RX:AF:LEV?"); }
    void rf_generator(double hz, double dbm, bool on) override;
    void af_generator(double hz, double volts, bool on) override;

private:
    double ask(const std::string& query);
    bool send_line(const std::string& line);
    bool connected();
    void drop();
    int port_, timeout_ms_;
    int fd_ = -1;
    std::string in_;
};

// The value of a --radio tcp:127.0.0.1:PORT option, or -1.
int parse_radio_address(const std::string& spec);

}  // namespace doubles
