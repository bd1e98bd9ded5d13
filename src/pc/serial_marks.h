// The line-status marks of a tty read with INPCK|PARMRK: a received byte and
// the errors it came with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace pc {

// One received byte and the line-status error bits it came with.
struct ReceivedByte {
    uint8_t byte;
    uint8_t status;
};

// Decodes input read with INPCK|PARMRK: FF FF is a data byte FF, FF 00 00 a
// break, FF 00 c a byte c with a framing or parity error.  `state` carries a
// mark split between two reads (0 none, 1 after FF, 2 after FF 00).
void decode_marked(const uint8_t* in, size_t n, int& state, std::deque<ReceivedByte>& out);

}  // namespace pc
