/*
 * Opens a tty as a raw 8N1 line and gives it back with the settings it had. open() works on a
 * local descriptor and stores it, together with the saved settings, only after the last step that
 * can fail. A failed call therefore leaves the stream closed, with fd() at -1.
 */
#include "pc/serial_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/serial_errors.h"
#include "pc/serial_termios.h"

namespace pc {

namespace {
// B0 doubles as "no such speed" and must not reach the termios calls, where it means hang up.
speed_t speed_of(int baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B0;
    }
}
}  // namespace

bool serial_speed_known(int baud) { return speed_of(baud) != B0; }

SerialStream::SerialStream() = default;

SerialStream::~SerialStream() { close(); }

bool SerialStream::open(const std::string& device, int baud, std::string& error, SerialFlow flow) {
    close();
    speed_t speed = speed_of(baud);
    if (speed == B0) {
        error = device + ": " + std::to_string(baud) + " baud is not a speed this line takes.";
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier; O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, since listing the devices may overwrite errno.
        int err = errno;
        error = serial_open_error(device, err, err == ENOENT ? existing_serial_devices() : std::vector<std::string>{});
        return false;
    }
    auto original = std::make_unique<termios>();
    // Locked before any setting is read or changed, so a line that another program holds locked
    // stays undisturbed.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        error = serial_open_error(device, EBUSY, {});
        return false;
    }
    if (tcgetattr(fd, original.get()) != 0) {
        ::close(fd);
        error = device + ": not a serial device.";
        return false;
    }
    termios t = *original;
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    if (flow == SerialFlow::kRtsCts) t.c_cflag |= CRTSCTS;
    if (flow == SerialFlow::kXonXoff) t.c_iflag |= IXON | IXOFF;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    termios back;
    // tcsetattr() succeeds if even one change took effect, so the speed and raw mode are read
    // back.
    if (tcsetattr(fd, TCSANOW, &t) != 0 || tcgetattr(fd, &back) != 0 || cfgetospeed(&back) != speed ||
        (back.c_lflag & ICANON)) {
        tcsetattr(fd, TCSANOW, original.get());
        ::close(fd);
        error = device + ": the device does not take " + std::to_string(baud) + " baud, 8 data bits, no parity.";
        return false;
    }
    ioctl(fd, TIOCEXCL);
    // Many instruments want DTR and RTS up before they talk; a pty has no modem lines.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    // Drops bytes that arrived before the new settings applied.
    tcflush(fd, TCIFLUSH);
    fd_ = fd;
    original_ = std::move(original);
    return true;
}

void SerialStream::flush_input() {
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

void SerialStream::close() {
    // Makes a repeated close harmless; open() and the destructor call it unconditionally.
    if (fd_ < 0) return;
    give_back_tty(fd_, original_.get());
    fd_ = -1;
    original_.reset();
}

}  // namespace pc
