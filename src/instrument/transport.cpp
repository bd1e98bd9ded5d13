/*
 * Opens the link an address names and holds what the links share. connect() only dispatches, so
 * the words in `error` come from the function it picks.
 */
#include "instrument/transport.h"

#include "instrument/transports.h"

namespace instrument {

void LineFramer::add(const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != '\r' && bytes[i] != '\0') buf_ += bytes[i];
}

// What follows the last LF stays in buf_ until add() completes it: "1.5\n2." gives "1.5" and keeps
// "2.". On false, `line` is left as it was.
bool LineFramer::next(std::string& line) {
    size_t nl = buf_.find('\n');
    if (nl == std::string::npos) return false;
    line = buf_.substr(0, nl);
    buf_.erase(0, nl + 1);
    return true;
}

std::string clean_reply(const std::string& raw) {
    std::string out;
    for (char c : raw)
        if (c != '\r' && c != '\0') out += c;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::unique_ptr<Transport> connect(const Address& address, int timeout_ms, Waiter& waiter, std::string& error) {
    switch (address.link) {
        case Link::kTcp: return connect_tcp(address, timeout_ms, waiter, error);
        case Link::kVxi11: return connect_vxi11(address, timeout_ms, error);
        case Link::kSerial: return open_serial(address, waiter, error);
        case Link::kUsbtmc: return open_usbtmc(address, error);
    }
    return nullptr;
}

Io resync(Transport& t, int timeout_ms) {
    t.discard();
    // One deadline covers the question and every read, so a run of late replies cannot stretch the
    // wait beyond `timeout_ms`.
    int64_t deadline = now_ms() + timeout_ms;
    Io io = t.send("*OPC?", deadline);
    if (io != Io::kOk) return io;
    for (;;) {
        std::string line;
        io = t.receive(line, deadline);
        if (io != Io::kOk) return io;
        if (line == "1" || line == "+1") break;
    }
    t.discard();
    return Io::kOk;
}

}  // namespace instrument
