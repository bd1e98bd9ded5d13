// The serial line on a Linux tty device: raw 9600 8N2 with DTR and RTS on,
// taken for this program alone, line errors from the driver's marks, and a
// device that vanishes (a USB lead pulled) reported instead of spun on.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "pc/pc.h"
#include "pc/serial_devices.h"  // where the device a line is opened on is found
#include "pc/serial_marks.h"

struct termios;

namespace pc {

// Gives a tty back as it was found: the original settings (when known), the
// exclusive use ended, closed.
void give_back_tty(int fd, const termios* original);

class TermiosSerial : public SerialLine {
public:
    // The device path is asked for at every set-up; when it changes, the old
    // device is closed and the new one opened.
    explicit TermiosSerial(std::function<std::string()> device_path);
    explicit TermiosSerial(const std::string& device_path);
    ~TermiosSerial() override;
    TermiosSerial(const TermiosSerial&) = delete;
    TermiosSerial& operator=(const TermiosSerial&) = delete;

    bool setup() override;
    uint8_t status() override;
    uint8_t receive(uint8_t& byte) override;
    bool transmit(uint8_t byte) override;
    int poll_fd() const override { return fd_; }
    std::string error_text() const override { return error_; }
    unsigned opens() const override { return opens_; }

    // Gives the device back with the settings it had.
    void close();
    bool is_open() const { return fd_ >= 0; }
    const std::string& device() const { return path_; }

private:
    bool open_device(const std::string& path);
    bool apply_settings();
    void fill();
    void lost(int err);
    void fail(std::string text);
    bool drained(int64_t written_ns);
    // Reads the driver's overrun count (where it keeps one); a rise since the
    // last reading marks the next byte received with an overrun.
    void count_overruns();

    std::function<std::string()> device_path_;
    std::string path_;
    int fd_ = -1;
    std::unique_ptr<termios> original_;
    std::deque<ReceivedByte> rx_;
    int mark_state_ = 0;
    std::string error_;
    bool lsr_supported_ = true;
    bool icount_supported_ = true;
    int overruns_ = -1;
    bool overrun_pending_ = false;
    unsigned opens_ = 0;
};

}  // namespace pc
