// The serial line on a Linux tty device: raw 9600 8N2 with DTR and RTS on,
// taken for this program alone, line errors from the driver's marks, and a
// device that vanishes (a USB lead pulled) reported instead of spun on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc.h"

struct termios;

namespace pc {

// One received byte and the line-status error bits it came with.
struct ReceivedByte {
    uint8_t byte;
    uint8_t status;
};

// Decodes input read with INPCK|PARMRK: FF FF is a data byte FF, FF 00 00 a
// break, FF 00 c a byte c with a framing or parity error.  `state` carries a
// mark split between two reads (0 none, 1 after FF, 2 after FF 00).
void decode_marked(const uint8_t* in, size_t n, int& state, std::deque<ReceivedByte>& out);

// Gives a tty back as it was found: the original settings (when known), the
// exclusive use ended, closed.
void give_back_tty(int fd, const termios* original);

// The words for an open error on `device` (errno `err`); `present` lists the
// serial devices that exist, for "no such device".
std::string serial_open_error(const std::string& device, int err, const std::vector<std::string>& present);

// The directory the serial devices are looked for in: /dev, or the one that
// TALVO_DEV_DIR names (a directory of links, to try TALVO without a lead).
std::string device_dir();

// The USB serial leads present: every serial/by-id link, then each ttyUSB*
// and ttyACM* device that no such link names; full paths.
std::vector<std::string> usb_serial_leads();

// Serial devices on this machine: the USB serial leads, then the ttyS*
// ports that have a UART behind them.
std::vector<std::string> existing_serial_devices();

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
