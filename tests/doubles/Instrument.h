// One instrument as a test double serves it on one connection: command lines
// in, the bytes it says when it is read out.  Pure but for the stand-in
// radio behind it; the sockets are Server's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace doubles {

class Instrument {
public:
    virtual ~Instrument() = default;
    // What ends a command line: '\n' (a CR or NUL beside it is dropped) or
    // '\r' (an LF after it is dropped; a line ended by LF alone never ends).
    virtual char terminator() const { return '\n'; }
    // One command line, without its terminator, at `now_ms`.
    virtual void command(std::string_view line, int64_t now_ms) = 0;
    // What it says when it is read (its reply with its line end), taken out;
    // empty when it has nothing to say.
    virtual std::string talk(int64_t now_ms) = 0;
    // A device clear (GPIB's SDC): what it had to say is dropped.
    virtual void clear() {}
};

}  // namespace doubles
