// VXI-11 through Debian's liblxi, loaded at the first vxi11: address.  Its
// calls block for their whole time-out (there is no descriptor to wait on)
// and print their failures on stderr, so each runs quietly() and its words
// go into our messages.
#include <algorithm>

#include "instrument/library_output.h"
#include "instrument/lxi_library.h"
#include "instrument/transports.h"

namespace instrument {

namespace {

class Vxi11Transport : public Transport {
public:
    Vxi11Transport(const LxiCalls& lxi, int device, std::string what)
        : lxi_(lxi), device_(device), what_(std::move(what)) {}
    ~Vxi11Transport() override { close(); }

    Io send(const std::string& command, int64_t deadline_ms) override {
        int left = remaining(deadline_ms);
        if (device_ < 0 || left <= 0) return timed_out();
        std::string line = command + line_end();
        int rc = -1;
        std::string said = quietly([&] { rc = lxi_.send(device_, line.data(), static_cast<int>(line.size()), left); });
        if (rc < 0) return gone(said);
        return Io::kOk;
    }

    Io receive(std::string& reply, int64_t deadline_ms) override {
        int left = remaining(deadline_ms);
        if (device_ < 0 || left <= 0) return timed_out();
        char buf[4096];
        int n = -1;
        std::string said = quietly([&] { n = lxi_.receive(device_, buf, sizeof buf, left); });
        if (n < 0) return said.find("imeout") != std::string::npos || said.empty() ? timed_out() : gone(said);
        reply = clean_reply(std::string(buf, static_cast<size_t>(n)));
        return Io::kOk;
    }

    // A reply left in the instrument's output queue is read by the sync's
    // loop up to its answer; there is nothing held here.
    int drain() override { return 0; }

    void close() override {
        if (device_ >= 0) quietly([&] { lxi_.disconnect(device_); });
        device_ = -1;
    }

private:
    static int remaining(int64_t deadline_ms) {
        int64_t left = deadline_ms - now_ms();
        return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
    }
    Io timed_out() {
        error_ = what_ + ": no answer in time";
        return Io::kTimedOut;
    }
    Io gone(const std::string& said) {
        error_ = what_ + ": " + (said.empty() ? std::string("the connection has gone") : said);
        return Io::kGone;
    }
    const LxiCalls& lxi_;
    int device_;
    std::string what_;
};

}  // namespace

std::unique_ptr<Transport> connect_vxi11(const Address& a, int timeout_ms, Waiter& waiter, std::string& error) {
    std::string why;
    const LxiCalls* lxi = lxi_calls(why);
    if (!lxi) {
        error = a.text + ": " + why;
        return nullptr;
    }
    // liblxi 1.18 can deadlock in its own connect when no instrument answers
    // (its time-out thread waits on the caller), and Esc cannot reach it: the
    // host's port mapper (TCP 111), which every VXI-11 instrument runs, is
    // asked first on a socket of our own, which Esc and the time-out end.
    const int64_t deadline = now_ms() + timeout_ms;
    Address mapper = a;
    mapper.port = 111;
    if (!connect_tcp(mapper, timeout_ms, waiter, why)) {
        const std::string cause = why.substr(why.rfind(": ") + 2);
        error = a.text + ": " +
                (cause == "cancelled" ? cause : "no VXI-11 instrument answers there (port mapper: " + cause + ")");
        return nullptr;
    }
    const int left = static_cast<int>(std::max<int64_t>(deadline - now_ms(), 100));
    int device = -1;
    std::string said = quietly([&] { device = lxi->connect(a.host.c_str(), 0, a.device.c_str(), left, VXI11); });
    if (device < 0) {
        error = a.text + ": " + (said.empty() ? std::string("no VXI-11 instrument answers there") : said);
        return nullptr;
    }
    return std::make_unique<Vxi11Transport>(*lxi, device, a.text);
}

}  // namespace instrument
