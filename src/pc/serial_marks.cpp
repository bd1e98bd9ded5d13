/*
 * Undoes the FF escapes of a PARMRK tty one byte at a time, so a mark cut off by the end of one
 * read is finished by the next call.
 */
#include "pc/serial_marks.h"

#include "pc/pc.h"

namespace pc {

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
                    // No valid mark, so nothing is thrown away: FF 41 comes out as the two bytes
                    // FF and 41, while FF FF gives a single FF.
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

}  // namespace pc
