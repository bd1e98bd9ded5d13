#include "pc/serial_termios.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace pc {

namespace {

// One character on the line: start bit, 8 data bits, 2 stop bits at 9600 baud.
constexpr int64_t kByteNs = 11 * 1000000000LL / 9600;
constexpr int64_t kSendLimitNs = 500 * 1000000LL;
constexpr size_t kListedDevices = 6;

int64_t now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void sleep_ns(int64_t ns) {
    timespec ts{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

bool is_gone(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == ENOENT; }

// ttyUSB2 before ttyUSB10.
bool natural_less(const std::string& a, const std::string& b) {
    size_t da = a.find_last_not_of("0123456789") + 1, db = b.find_last_not_of("0123456789") + 1;
    if (a.compare(0, da, b, 0, db) != 0 || da == a.size() || db == b.size()) return a < b;
    return std::stol(a.substr(da)) < std::stol(b.substr(db));
}

// A ttyS port without a UART behind it reports type 0 (unknown) in sysfs.
bool has_uart(const std::string& name) {
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int t = -1;
    if (!(type >> t)) return true;
    return t != 0;
}

}  // namespace

void decode_marked(const uint8_t* in, size_t n, int& state, std::deque<ReceivedByte>& out) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = in[i];
        switch (state) {
            case 0:
                if (c == 0xFF)
                    state = 1;
                else
                    out.push_back({c, 0});
                break;
            case 1:
                if (c == 0x00) {
                    state = 2;
                } else {
                    out.push_back({0xFF, 0});
                    if (c != 0xFF) out.push_back({c, 0});
                    state = 0;
                }
                break;
            default:
                // Without parity on the line a marked byte is a framing error.
                if (c == 0x00)
                    out.push_back({0x00, static_cast<uint8_t>(lsr::Break | lsr::Framing)});
                else
                    out.push_back({c, lsr::Framing});
                state = 0;
                break;
        }
    }
}

std::string serial_open_error(const std::string& device, int err, const std::vector<std::string>& present) {
    switch (err) {
        case EACCES:
        case EPERM:
            return device + ": permission denied. Add your user to the dialout group "
                            "(sudo usermod -aG dialout $USER), then log in again.";
        case EBUSY:
        case EWOULDBLOCK:
            return device + ": busy. Another program, such as a modem manager, is using it.";
        case ENOENT:
        case ENXIO:
        case ENODEV: {
            std::string s = device + ": no such device.";
            if (present.empty()) return s + " No serial device is present.";
            s += " Serial devices here:";
            for (size_t i = 0; i < present.size() && i < kListedDevices; ++i)
                s += (i ? ", " : " ") + present[i];
            if (present.size() > kListedDevices)
                s += " and " + std::to_string(present.size() - kListedDevices) + " more";
            return s + ".";
        }
        default:
            return device + ": " + std::strerror(err) + ".";
    }
}

std::string device_dir() {
    const char* dir = std::getenv("TALVO_DEV_DIR");
    if (!dir || !*dir) return "/dev";
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

namespace {
// Names in `dir` for which `keep` holds, ttyUSB2 before ttyUSB10.
std::vector<std::string> names_in(const std::string& dir, bool (*keep)(const std::string&)) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (keep(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), natural_less);
    return names;
}
bool any_name(const std::string&) { return true; }
bool usb_name(const std::string& n) { return n.rfind("ttyUSB", 0) == 0 || n.rfind("ttyACM", 0) == 0; }
bool uart_name(const std::string& n) {
    return n.rfind("ttyS", 0) == 0 && n.size() > 4 && std::isdigit(static_cast<unsigned char>(n[4])) && has_uart(n);
}
}  // namespace

std::vector<std::string> usb_serial_leads() {
    namespace fs = std::filesystem;
    const std::string dev = device_dir(), by_id = dev + "/serial/by-id";
    std::vector<std::string> leads;
    std::vector<fs::path> named;  // the devices the links lead to
    for (const std::string& n : names_in(by_id, any_name)) {
        leads.push_back(by_id + "/" + n);
        std::error_code ec;
        named.push_back(fs::weakly_canonical(leads.back(), ec));
    }
    // A lead with a by-id link is offered by that name alone: it is found
    // again under it when it is plugged into another socket.
    for (const std::string& n : names_in(dev, usb_name)) {
        std::error_code ec;
        fs::path real = fs::weakly_canonical(dev + "/" + n, ec);
        if (std::find(named.begin(), named.end(), real) == named.end()) leads.push_back(dev + "/" + n);
    }
    return leads;
}

std::vector<std::string> existing_serial_devices() {
    std::vector<std::string> devices = usb_serial_leads();  // the USB leads first: that is what a bench uses
    const std::string dev = device_dir();
    for (const std::string& n : names_in(dev, uart_name)) devices.push_back(dev + "/" + n);
    return devices;
}

TermiosSerial::TermiosSerial(std::function<std::string()> device_path) : device_path_(std::move(device_path)) {}

TermiosSerial::TermiosSerial(const std::string& device_path) : path_(device_path) {}

TermiosSerial::~TermiosSerial() { close(); }

void TermiosSerial::fail(std::string text) { error_ = std::move(text); }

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
    ++opens_;
    original_ = std::move(original);
    rx_.clear();
    mark_state_ = 0;
    lsr_supported_ = icount_supported_ = true;
    overruns_ = -1;
    return true;
}

bool TermiosSerial::apply_settings() {
    termios t = *original_;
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
        fail(is_gone(err) ? serial_open_error(path_, ENODEV, existing_serial_devices())
                          : path_ + ": the line settings were refused (" + std::strerror(err) + ").");
        return false;
    }
    // The driver may quietly keep what it cannot do: look at what it took.
    termios back;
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
    mark_state_ = 0;
    overruns_ = -1;  // counted from here
    count_overruns();
    return true;
}

void TermiosSerial::count_overruns() {
    serial_icounter_struct ic;
    if (!icount_supported_) return;
    if (ioctl(fd_, TIOCGICOUNT, &ic) != 0) {
        icount_supported_ = false;
        return;
    }
    int now = ic.overrun + ic.buf_overrun;
    if (overruns_ >= 0 && now > overruns_) overrun_pending_ = true;
    overruns_ = now;
}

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
    return false;
}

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
                if (overrun_pending_ && rx_.size() > before) {
                    rx_.back().status |= lsr::Overrun;
                    overrun_pending_ = false;
                }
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
        if (left <= 0) return false;
        int64_t rest = kByteNs - (now_ns() - written);
        sleep_ns(std::min(left, rest > 0 ? rest : kByteNs));
    }
    return true;
}

void give_back_tty(int fd, const termios* original) {
    if (original) tcsetattr(fd, TCSANOW, original);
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
