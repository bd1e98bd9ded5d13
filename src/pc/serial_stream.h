// A serial line for an instrument: raw 8N1 at a chosen speed, lines of text
// read by the caller through poll() on the descriptor.  Taken for this
// program alone and given back with the settings it had.
#pragma once

#include <memory>
#include <string>

struct termios;

namespace pc {

// Flow control: none, the RTS/CTS lines, or XON/XOFF characters.
enum class SerialFlow { kNone, kRtsCts, kXonXoff };

class SerialStream {
public:
    SerialStream();
    ~SerialStream();
    SerialStream(const SerialStream&) = delete;
    SerialStream& operator=(const SerialStream&) = delete;

    // Opens `device` at `baud` (one of the usual speeds from 1200 to 115200)
    // with `flow`.  False with the words in `error`.
    bool open(const std::string& device, int baud, std::string& error, SerialFlow flow = SerialFlow::kNone);
    void close();
    // Drops what has come in and not been read.
    void flush_input();
    // Non-blocking descriptor, or -1.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::unique_ptr<termios> original_;
};

// Whether `baud` is a speed SerialStream takes.
bool serial_speed_known(int baud);

}  // namespace pc
