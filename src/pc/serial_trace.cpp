#include "pc/serial_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/terminal_signals.h"

namespace pc {

namespace {
// Bytes further apart than this start a new line even in the same direction.
constexpr int32_t kBurstGapMs = 30;
// Room for one more byte (" XX") and the line's end.
constexpr size_t kByteRoom = 4;

TracedSerial* g_open_trace = nullptr;  // the one whose burst a fatal signal writes out

void write_all(int fd, const char* text, size_t len) {
    while (len > 0) {
        ssize_t n = ::write(fd, text, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk: the trace is help, not the work, so the line is dropped
        text += n;
        len -= static_cast<size_t>(n);
    }
}

// Holds off the fatal signals while a line is written, so that their
// handler writes a burst neither twice nor not at all.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_;
};
}  // namespace

TracedSerial::TracedSerial(std::unique_ptr<SerialLine> line) : line_(std::move(line)) {}

TracedSerial::~TracedSerial() {
    flush_burst();
    if (g_open_trace == this) g_open_trace = nullptr;
    if (fd_ >= 0) ::close(fd_);
}

bool TracedSerial::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    fd_ = fd;
    static const char kHeader[] =
        "# TALVO serial trace: ms since start, TX (to the radio) or RX (from it), bytes\n";
    write_all(fd_, kHeader, sizeof kHeader - 1);
    g_open_trace = this;
    terminal_signals::add_last_words(last_words);
    return true;
}

int32_t TracedSerial::ms() const {
    if (now_ms) return now_ms();
    return the_pc().clock() * 10;
}

void TracedSerial::last_words(int) {
    TracedSerial* t = g_open_trace;
    if (!t || t->fd_ < 0) return;
    size_t len = static_cast<size_t>(t->text_len_);
    std::atomic_signal_fence(std::memory_order_acquire);
    if (len == 0) return;
    t->text_len_ = 0;
    t->text_[len] = '\n';
    write_all(t->fd_, t->text_, len + 1);
}

void TracedSerial::flush_burst() {
    size_t len = static_cast<size_t>(text_len_);
    if (fd_ < 0 || len == 0) return;
    SignalsHeld held;
    text_[len] = '\n';
    write_all(fd_, text_, len + 1);
    text_len_ = 0;
}

int32_t TracedSerial::idle_due() const {
    if (text_len_ == 0) return -1;
    // The first clock reading (hundredths) at which the gap is over.
    return (last_ms_ + kBurstGapMs) / 10 + 1;
}

void TracedSerial::idle() {
    if (text_len_ != 0 && ms() - last_ms_ > kBurstGapMs) flush_burst();
}

void TracedSerial::note(char dir, uint8_t byte) {
    if (fd_ < 0) return;
    int32_t t = ms();
    if (dir != dir_ || t - last_ms_ > kBurstGapMs || static_cast<size_t>(text_len_) + kByteRoom > sizeof text_)
        flush_burst();
    dir_ = dir;
    last_ms_ = t;
    static const char kHex[] = "0123456789ABCDEF";
    size_t len = static_cast<size_t>(text_len_);
    if (len == 0)
        len = static_cast<size_t>(
            std::snprintf(text_, sizeof text_, "%8ld %s", static_cast<long>(t), dir == 'T' ? "TX" : "RX"));
    text_[len] = ' ';
    text_[len + 1] = kHex[byte >> 4];
    text_[len + 2] = kHex[byte & 0x0F];
    // The characters first, then the length that lets a signal's handler see them.
    std::atomic_signal_fence(std::memory_order_release);
    text_len_ = static_cast<std::sig_atomic_t>(len + 3);
}

void TracedSerial::note_event(const char* what) {
    if (fd_ < 0) return;
    flush_burst();
    char text[512];
    int n = std::snprintf(text, sizeof text, "%8ld -- %s\n", static_cast<long>(ms()), what);
    if (n < 0) return;
    size_t len = static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1;
    text[len - 1] = '\n';  // also when the words were cut short
    SignalsHeld held;
    write_all(fd_, text, len);
    dir_ = 0;
}

bool TracedSerial::setup() {
    bool ok = line_->setup();
    if (!ok) {
        std::string e = "set-up failed: " + line_->error_text();
        note_event(e.c_str());
    }
    return ok;
}

uint8_t TracedSerial::status() { return line_->status(); }

uint8_t TracedSerial::receive(uint8_t& byte) {
    uint8_t st = line_->receive(byte);
    if (!(st & lsr::Timeout)) note('R', byte);
    if (st & (lsr::Overrun | lsr::Parity | lsr::Framing | lsr::Break)) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "line error, status %02X", st);
        note_event(buf);
    }
    return st;
}

bool TracedSerial::transmit(uint8_t byte) {
    bool ok = line_->transmit(byte);
    note('T', byte);
    if (!ok) note_event("transmit failed");
    return ok;
}

}  // namespace pc
