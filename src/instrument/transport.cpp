/*
 * Holds what the transports share: the framer that cuts a byte stream into reply lines, the choice
 * of transport by link type, and the resynchronising after a lost reply. Bytes gather in
 * LineFramer through add() until next() finds a line end or clear() drops them.
 */
#include "instrument/transport.h"

#include <algorithm>

#include "instrument/transports.h"

namespace instrument {

namespace {
// kCrLf ends at LF like kLf; its CR is then dropped as the other line end.
char end_of(Eol eol) { return eol == Eol::kCr ? '\r' : '\n'; }
}  // namespace

void LineFramer::add(const char* bytes, size_t n) {
    // Both line ends are kept until next() knows which one ends a line.
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != '\0') buf_ += bytes[i];
}

bool LineFramer::next(std::string& line, Eol eol) {
    // With kCr, "1\r\n2\r" gives "1" and leaves "\n2\r" in the buffer; the next call drops that LF
    // and gives "2".
    const char end = end_of(eol), other = end == '\n' ? '\r' : '\n';
    size_t at = buf_.find(end);
    if (at == std::string::npos) return false;
    line.clear();
    for (size_t i = 0; i < at; ++i)
        if (buf_[i] != other) line += buf_[i];
    buf_.erase(0, at + 1);
    return true;
}

int LineFramer::clear(Eol eol) {
    const char end = end_of(eol), other = end == '\n' ? '\r' : '\n';
    int lines = static_cast<int>(std::count(buf_.begin(), buf_.end(), end));
    // What follows the last line end, unless it is the other line end alone.
    size_t last = buf_.rfind(end);
    // With kCr, "1\r\n" counts as one line, because the LF left over is no part line; "1\r\n2"
    // counts as two.
    std::string tail = last == std::string::npos ? buf_ : buf_.substr(last + 1);
    tail.erase(std::remove(tail.begin(), tail.end(), other), tail.end());
    if (!tail.empty()) ++lines;
    buf_.clear();
    return lines;
}

// Line ends inside the message stay, so a reply of several lines keeps its shape; only those at
// the end go.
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
        case Link::kVxi11: return connect_vxi11(address, timeout_ms, waiter, error);
        case Link::kSerial: return open_serial(address, waiter, error);
        case Link::kUsbtmc: return open_usbtmc(address, error);
    }
    return nullptr;
}

Io resync(Transport& t, int timeout_ms, const std::string& query, const std::function<bool(const std::string&)>& done) {
    t.discard();
    // One deadline covers the send and every receive, so a stream of stale lines cannot stretch
    // the wait beyond timeout_ms.
    int64_t deadline = now_ms() + timeout_ms;
    Io io = t.send(query, deadline);
    if (io != Io::kOk) return io;
    for (;;) {
        std::string line;
        io = t.receive(line, deadline);
        if (io != Io::kOk) return io;
        // Lines that fail the test are taken as late replies to earlier queries and dropped.
        if (done(line)) break;
    }
    t.discard();
    return Io::kOk;
}

Io resync(Transport& t, int timeout_ms) {
    return resync(t, timeout_ms, "*OPC?", [](const std::string& line) { return line == "1" || line == "+1"; });
}

}  // namespace instrument
