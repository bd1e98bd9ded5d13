// One line to an instrument and one reply back, whatever carries them: raw
// SCPI over TCP, VXI-11, an RS-232 line or a USB-TMC device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "instrument/address.h"
#include "instrument/waiter.h"

namespace instrument {

enum class Io {
    kOk,
    kTimedOut,   // nothing (whole) came before the deadline
    kCancelled,  // the waiter was told to stop (Esc)
    kGone,       // the connection or the device has gone
};

class Transport {
public:
    virtual ~Transport() = default;
    // Sends one command line (the line end is added).
    virtual Io send(const std::string& command, int64_t deadline_ms) = 0;
    // One reply line, without its line end, CR and NUL padding.
    virtual Io receive(std::string& reply, int64_t deadline_ms) = 0;
    // Drops whatever has come in and not been taken.
    virtual void discard() = 0;
    virtual void close() = 0;
    // Words for the last failure.
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

// Connects to `address`, waiting at most `timeout_ms`; null with the words
// in `error`.
std::unique_ptr<Transport> connect(const Address& address, int timeout_ms, Waiter& waiter, std::string& error);

// After a reply that did not come in time, every later one would lag by one:
// drops the pending input, asks *OPC? and reads until its 1, then drops
// anything still pending.
Io resync(Transport& t, int timeout_ms);

// Splits a byte stream into reply lines at LF, CR and NUL left out.
class LineFramer {
public:
    void add(const char* bytes, size_t n);
    bool next(std::string& line);
    void clear() { buf_.clear(); }

private:
    std::string buf_;
};

// A reply message without its line end, CR and NUL padding.
std::string clean_reply(const std::string& raw);

}  // namespace instrument
