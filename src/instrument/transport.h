// One line to an instrument and one reply back, whatever carries them: raw
// SCPI over TCP, VXI-11, an RS-232 line or a USB-TMC device.
#pragma once

#include <cstdint>
#include <functional>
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

// How lines end: every command is sent with it; a reply ends at LF (a CR
// before it dropped), or at CR for kCr.
enum class Eol { kLf, kCr, kCrLf };

class Transport {
public:
    virtual ~Transport() = default;
    // Sends one command line (the line end is added).
    virtual Io send(const std::string& command, int64_t deadline_ms) = 0;
    // One reply line, without its line end, CR and NUL padding.
    virtual Io receive(std::string& reply, int64_t deadline_ms) = 0;
    // Drops whatever has come in unasked and not been taken, before a query:
    // the number of lines dropped, where the transport can tell (a part line
    // counts as one).
    virtual int drain() = 0;
    // After a reply out of step: drops everything pending, in the instrument's
    // queue too where the transport can reach it.
    virtual void discard() { drain(); }
    virtual void close() = 0;
    void set_eol(Eol eol) { eol_ = eol; }
    // Words for the last failure.
    const std::string& error() const { return error_; }

protected:
    std::string line_end() const { return eol_ == Eol::kLf ? "\n" : eol_ == Eol::kCr ? "\r" : "\r\n"; }
    std::string error_;
    Eol eol_ = Eol::kLf;
};

// Connects to `address`, waiting at most `timeout_ms`; null with the words
// in `error`.
std::unique_ptr<Transport> connect(const Address& address, int timeout_ms, Waiter& waiter, std::string& error);

// After a reply that did not come in time, every later one would lag by one:
// drops the pending input, asks `query` and reads until a reply that is
// `done`, then drops anything still pending.  By default *OPC? and its 1.
Io resync(Transport& t, int timeout_ms, const std::string& query, const std::function<bool(const std::string&)>& done);
Io resync(Transport& t, int timeout_ms);

// Splits a byte stream into reply lines at LF (CR and NUL left out), or at
// CR (LF and NUL left out).
class LineFramer {
public:
    void add(const char* bytes, size_t n);
    bool next(std::string& line, Eol eol = Eol::kLf);
    // Drops what is held; the number of lines (a part line counts as one).
    int clear(Eol eol = Eol::kLf);

private:
    std::string buf_;
};

// A reply message without its line end, CR and NUL padding.
std::string clean_reply(const std::string& raw);

}  // namespace instrument
