/*
 * Drives a raw 9600 8N2 tty that may vanish at any moment. setup() opens the device when needed,
 * applies and checks the settings and discards old input. After that, status() and receive() work
 * from a queue that fill() loads without waiting, while transmit() waits for its byte to leave.
 * When the device goes, lost() drops the descriptor; sending then fails and receiving times out
 * until a later setup() opens it again.
 */
#include "pc/serial_termios.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "pc/serial_devices.h"
#include "pc/serial_errors.h"

namespace pc {

namespace {

// One character on the line: start bit, 8 data bits, 2 stop bits at 9600 baud.
constexpr int64_t kByteNs = 11 * 1000000000LL / 9600;
// The limit for one byte, about 436 character times; waiting for room in the driver and waiting
// for the transmitter to empty share it.
constexpr int64_t kSendLimitNs = 500 * 1000000LL;

int64_t now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void sleep_ns(int64_t ns) {
    timespec ts{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    // nanosleep() puts the time left back into ts, so a signal does not cut the sleep short.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

bool is_gone(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == ENOENT; }

}  // namespace

TermiosSerial::TermiosSerial(std::function<std::string()> device_path) : device_path_(std::move(device_path)) {}

// Leaves device_path_ empty, which makes setup() stay with path_.
TermiosSerial::TermiosSerial(const std::string& device_path) : path_(device_path) {}

TermiosSerial::~TermiosSerial() { close(); }

void TermiosSerial::fail(std::string text) { error_ = std::move(text); }

// Apart from path_ and error_, the members change only after the lock and the reading of the old
// settings have succeeded.
bool TermiosSerial::open_device(const std::string& path) {
    path_ = path;
    if (path.empty()) {
        fail("no serial device named.");
        return false;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        fail(serial_open_error(path, err, is_gone(err) ? existing_serial_devices() : std::vector<std::string>{}));
        return false;
    }
    // Another program writing into a frame would corrupt it: the device is ours alone.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        fail(serial_open_error(path, err == EWOULDBLOCK ? EBUSY : err, {}));
        return false;
    }
    auto original = std::make_unique<termios>();
    if (tcgetattr(fd, original.get()) != 0) {
        ::close(fd);
        fail(path + ": not a serial device.");
        return false;
    }
    ioctl(fd, TIOCEXCL);
    fd_ = fd;
    // Counted before the settings are applied, so an open that apply_settings() then turns down
    // counts too.
    ++opens_;
    original_ = std::move(original);
    rx_.clear();
    mark_state_ = 0;
    // Another device may have another driver, so both queries are tried afresh after each open.
    lsr_supported_ = icount_supported_ = true;
    overruns_ = -1;
    return true;
}

bool TermiosSerial::apply_settings() {
    // Starts from the settings as found, so repeated set-ups do not build on one another.
    termios t = *original_;
    // decode_marked() depends on these: with IGNBRK, BRKINT or IGNPAR on, breaks or bad bytes
    // would not arrive as marks, and with ISTRIP on a data FF would not arrive doubled.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                        IXANY | IMAXBEL | IUCLC);
    t.c_iflag |= INPCK | PARMRK;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CRTSCTS);
    t.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
        int err = errno;
        // ENODEV is passed whatever the errno was, because EIO would get the plain strerror()
        // words without the list of devices.
        fail(is_gone(err) ? serial_open_error(path_, ENODEV, existing_serial_devices())
                          : path_ + ": the line settings were refused (" + std::strerror(err) + ").");
        return false;
    }
    // The driver may quietly keep what it cannot do: look at what it took.
    termios back;
    // An input speed of B0 passes, since termios takes it to mean the same as the output speed.
    bool taken = tcgetattr(fd_, &back) == 0 && cfgetospeed(&back) == B9600 &&
                 (cfgetispeed(&back) == B9600 || cfgetispeed(&back) == B0) &&
                 (back.c_cflag & (CSIZE | CSTOPB | PARENB)) == (CS8 | CSTOPB) && !(back.c_lflag & ICANON) &&
                 (back.c_iflag & (INPCK | PARMRK)) == (INPCK | PARMRK) && back.c_cc[VMIN] == 0 &&
                 back.c_cc[VTIME] == 0;
    if (!taken) {
        fail(path_ + ": the device does not take 9600 baud, 8 data bits, no parity, 2 stop bits.");
        return false;
    }
    // DTR and RTS power the programming lead; a pseudo-terminal has no modem lines.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIS, &lines);
    // Bytes from before this exchange (a late acknowledgement, noise) would
    // be taken for its answer.
    tcflush(fd_, TCIFLUSH);
    rx_.clear();
    // The flush may have taken the rest of a split mark. Left at 1, the state would turn a first
    // byte 41 into FF 41.
    mark_state_ = 0;
    overruns_ = -1;  // counted from here
    count_overruns();
    return true;
}

void TermiosSerial::count_overruns() {
    serial_icounter_struct ic;
    if (!icount_supported_) return;
    if (ioctl(fd_, TIOCGICOUNT, &ic) != 0) {
        // A driver without these counters is asked just once per open.
        icount_supported_ = false;
        return;
    }
    int now = ic.overrun + ic.buf_overrun;
    // Only a rise counts: after -1 a reading of 5 is just the starting point, and a 7 after it
    // marks an overrun.
    if (overruns_ >= 0 && now > overruns_) overrun_pending_ = true;
    overruns_ = now;
}

// A device already open under the same path is kept and only set up anew. A failed open ends the
// call at once; failed settings get one more try on a fresh descriptor.
bool TermiosSerial::setup() {
    std::string want = device_path_ ? device_path_() : path_;
    if (fd_ >= 0 && want != path_) close();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (fd_ < 0 && !open_device(want)) return false;
        if (apply_settings()) {
            error_.clear();
            return true;
        }
        // A lead pulled and plugged in again: the old descriptor is dead, the name may be back.
        close();
    }
    // close() leaves error_ alone, so the words from the last apply_settings() still stand.
    return false;
}

// Unlike close(), does not try to restore the settings, as the device is gone. path_ stays, so
// setup() can open the same name again.
void TermiosSerial::lost(int err) {
    error_ = path_ + ": the device has gone" + (err ? std::string(" (") + std::strerror(err) + ")" : "") + ".";
    ::close(fd_);
    fd_ = -1;
    original_.reset();
    rx_.clear();
}

void TermiosSerial::fill() {
    while (fd_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return;
        if (p.revents & POLLIN) {
            uint8_t buf[256];
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                size_t before = rx_.size();
                decode_marked(buf, static_cast<size_t>(n), mark_state_, rx_);
                count_overruns();
                // A read that ends inside a mark may yield no byte; the overrun then waits for the
                // next byte that comes.
                if (overrun_pending_ && rx_.size() > before) {
                    rx_.back().status |= lsr::Overrun;
                    overrun_pending_ = false;
                }
                // A full buffer may mean that more is waiting, so the device is polled again.
                if (n == static_cast<ssize_t>(sizeof buf)) continue;
                return;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            // Readable with nothing to read, or EIO: the far end has hung up.
            lost(n < 0 ? errno : 0);
            return;
        }
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) lost(0);
        return;
    }
}

uint8_t TermiosSerial::status() {
    fill();
    if (fd_ < 0) return lsr::Timeout | lsr::THRE | lsr::TEMT;  // no line: nothing will come
    uint8_t s = lsr::THRE | lsr::TEMT;
    // These are the errors of the byte receive() hands out next; looking does not use them up.
    if (!rx_.empty()) s |= lsr::DataReady | rx_.front().status;
    return s;
}

uint8_t TermiosSerial::receive(uint8_t& byte) {
    if (rx_.empty()) fill();
    if (rx_.empty()) {
        byte = 0;
        return lsr::Timeout;
    }
    ReceivedByte r = rx_.front();
    rx_.pop_front();
    byte = r.byte;
    return r.status;
}

// Asks the driver's queue first, then the transmitter itself. Where the driver cannot report the
// transmitter, one character time since the write has to do.
bool TermiosSerial::drained(int64_t written_ns) {
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) return false;
    if (lsr_supported_) {
        unsigned int lsr = 0;
        if (ioctl(fd_, TIOCSERGETLSR, &lsr) == 0) return lsr & TIOCSER_TEMT;
        lsr_supported_ = false;
    }
    return now_ns() - written_ns >= kByteNs;
}

bool TermiosSerial::transmit(uint8_t byte) {
    if (fd_ < 0) return false;
    int64_t start = now_ns();
    for (;;) {
        ssize_t w = ::write(fd_, &byte, 1);
        if (w == 1) break;
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            // The driver had no room for the byte in all this time, so it was never queued.
            if (now_ns() - start >= kSendLimitNs) return false;
            sleep_ns(kByteNs);
            continue;
        }
        lost(w < 0 ? errno : 0);
        return false;
    }
    // The byte counts as sent once it has left the transmitter; the wait is a
    // sleep of about one character time at a time, never a spin.
    int64_t written = now_ns();
    while (!drained(written)) {
        int64_t left = kSendLimitNs - (now_ns() - start);
        // The driver already has the byte here, so it may still go out although the call reports
        // failure.
        if (left <= 0) return false;
        // Sleeps out the rest of the byte's own time first, then a whole character time per round:
        // 0.4 ms after the write, about 0.75 ms remain.
        int64_t rest = kByteNs - (now_ns() - written);
        sleep_ns(std::min(left, rest > 0 ? rest : kByteNs));
    }
    return true;
}

void give_back_tty(int fd, const termios* original) {
    if (original) tcsetattr(fd, TCSANOW, original);
    // The exclusive mark belongs to the tty, not the descriptor, and would outlast this close if
    // another descriptor kept the tty open.
    ioctl(fd, TIOCNXCL);
    ::close(fd);
}

void TermiosSerial::close() {
    if (fd_ < 0) return;
    give_back_tty(fd_, original_.get());
    fd_ = -1;
    original_.reset();
    rx_.clear();
}

}  // namespace pc
