// The kernel's USB-TMC driver: one write() is one message, one read() one
// reply, waited for up to the driver's time-out (set before every read).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "instrument/transports.h"
#include "pc/usbtmc.h"

namespace instrument {

namespace {

class UsbtmcTransport : public Transport {
public:
    UsbtmcTransport(int fd, std::string what) : fd_(fd), what_(std::move(what)) {}
    ~UsbtmcTransport() override { close(); }

    Io send(const std::string& command, int64_t deadline_ms) override {
        if (!set_timeout(deadline_ms)) return Io::kTimedOut;
        std::string line = command + line_end();
        ssize_t n;
        do n = ::write(fd_, line.data(), line.size());
        while (n < 0 && errno == EINTR);
        if (n == static_cast<ssize_t>(line.size())) return Io::kOk;
        return failed(n < 0 ? errno : EIO);
    }

    Io receive(std::string& reply, int64_t deadline_ms) override {
        if (!set_timeout(deadline_ms)) return Io::kTimedOut;
        std::string raw;
        char buf[4096];
        ssize_t n;
        do n = ::read(fd_, buf, sizeof buf);
        while (n < 0 && errno == EINTR);
        // Only a negative count is a failure: a read of 0 bytes gives an empty reply and kOk.
        if (n < 0) return failed(errno);
        raw.assign(buf, static_cast<size_t>(n));
        reply = clean_reply(raw);
        return Io::kOk;
    }

    // A reply waits in the instrument until it is read: nothing comes unasked.
    int drain() override { return 0; }
    // The driver's clear empties the instrument's output queue.
    void discard() override {
        if (fd_ >= 0) pc::usbtmc_clear(fd_);
    }

    void close() override {
        if (fd_ >= 0) ::close(fd_);
        // The -1 makes a second close(), such as the destructor's, do nothing; the old number may
        // belong to another open file by then.
        fd_ = -1;
    }

private:
    bool set_timeout(int64_t deadline_ms) {
        int64_t left = deadline_ms - now_ms();
        if (left <= 0 || fd_ < 0) {
            error_ = what_ + (fd_ < 0 ? ": not open" : ": no answer in time");
            return false;
        }
        // The deadline is a point in time, the driver wants a span: deadline 5000 at clock 4700
        // sets 300. The check above keeps `left` positive, so the unsigned cast cannot turn a
        // passed deadline into a huge time-out.
        pc::usbtmc_set_timeout(fd_, static_cast<uint32_t>(left));
        return true;
    }
    Io failed(int err) {
        if (err == ETIMEDOUT) {
            error_ = what_ + ": no answer in time";
            return Io::kTimedOut;
        }
        error_ = what_ + ": " + std::strerror(err);
        return Io::kGone;
    }
    int fd_;
    std::string what_;
};

}  // namespace

std::unique_ptr<Transport> open_usbtmc(const Address& a, std::string& error) {
    int fd = ::open(a.device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = a.device + ": " + std::strerror(errno);
        return nullptr;
    }
    // The transport owns `fd` from here; its messages name the instrument by a.text, not by the
    // device path.
    return std::make_unique<UsbtmcTransport>(fd, a.text);
}

}  // namespace instrument
