// Turns the bytes a terminal sends into the PC's input events: BIOS key
// words, mouse events from xterm's SGR reports, Ctrl-Break from Ctrl-C.
// Pure: bytes in with the time they came, events out, no terminal needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "pc/pc.h"

namespace pc {

class KeyDecoder {
public:
    // A lone Esc is told from the start of a sequence by nothing following it
    // within this time.
    static constexpr int64_t kEscDelayMs = 50;

    // Bytes read from the terminal at `now_ms` (any steady clock in ms).
    void feed(const uint8_t* bytes, size_t count, int64_t now_ms);
    void feed(const std::string& bytes, int64_t now_ms) {
        feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now_ms);
    }
    // Decides bytes that have waited kEscDelayMs for a continuation.
    void tick(int64_t now_ms);
    // When tick() will have something to decide, or -1 when nothing waits.
    int64_t deadline_ms() const;

    bool empty() const { return events_.empty(); }
    bool pop(Input& ev);

    // Whether bytes of 0x80 and above are UTF-8 (else they are dropped).
    void set_utf8(bool on) { utf8_ = on; }

    // Screen size for mouse reports: events outside it are left out.
    void set_screen(int rows, int cols) {
        rows_ = rows;
        cols_ = cols;
    }

private:
    // Decodes one unit at the head of buf_; returns the bytes used, or 0 when
    // the unit is incomplete (and `final` is false).
    size_t decode_one(bool final);
    size_t decode_escape(bool final);
    size_t decode_csi(bool final);
    size_t decode_utf8(bool final);
    void decode_all(bool final);
    void key(uint16_t word, int16_t shift = 0);
    void mouse(int b, int x, int y, bool release);

    std::string buf_;
    std::deque<Input> events_;
    int64_t last_ms_ = 0;
    bool utf8_ = true;
    int rows_ = kRows;
    int cols_ = kCols;
    bool skipping_ = false;  // inside an overlong sequence
    int16_t held_ = 0;  // mouse buttons down: bit 0 left, bit 1 right
};

}  // namespace pc
