// Whatever a terminal sends, at whatever pace: every event the decoder gives
// is a key, a mouse event inside the screen or a Ctrl-Break, nothing waits
// once the Esc delay has passed, and how read() split the bytes does not
// change the events.
//
// Input: byte 0 flags (bit 0 UTF-8), bytes 1 and 2 the screen's rows and
// columns, then chunks: a control byte (low nibble: 1..16 bytes follow; high
// nibble: the pause before them) and the chunk's bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pc/keydecoder.h"

namespace {

using pc::Input;
using pc::KeyDecoder;

// Pauses around the Esc delay, where the decisions change.
constexpr int64_t kPauses[16] = {0, 0, 1, 2, 5, 10, 25, 48, 49, 50, 51, 75, 100, 1000, 60000, 3600000};

bool same(const Input& a, const Input& b) {
    return a.type == b.type && a.code == b.code && a.col == b.col && a.row == b.row && a.buttons == b.buttons;
}

void check_event(const Input& ev, int rows, int cols) {
    switch (ev.type) {
        case pc::kKey:
            fuzz::check(ev.code != 0, "a key event without a key");
            fuzz::check(ev.buttons == 0 || ev.buttons == 0x02 || ev.buttons == 0x04 || ev.buttons == 0x08,
                        "a key with an unknown shift state");
            break;
        case pc::kMouse:
            fuzz::check(ev.code >= pc::kRightUp && ev.code <= pc::kMoved, "a mouse event of unknown code");
            fuzz::check(ev.row >= 0 && ev.row < rows && ev.col >= 0 && ev.col < cols, "a mouse event off the screen");
            fuzz::check(ev.buttons >= 0 && ev.buttons <= 3, "a mouse event with unknown buttons");
            break;
        case pc::kBreak:
            break;
        default:
            fuzz::check(false, "an event of unknown type");
    }
}

KeyDecoder make(bool utf8, int rows, int cols) {
    KeyDecoder d;
    d.set_utf8(utf8);
    d.set_screen(rows, cols);
    return d;
}

std::vector<Input> drain(KeyDecoder& d, int rows, int cols) {
    std::vector<Input> out;
    Input ev;
    while (d.pop(ev)) {
        check_event(ev, rows, cols);
        out.push_back(ev);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    bool utf8 = data[0] & 1;
    int rows = 1 + data[1] % 60, cols = 1 + data[2] % 200;

    // As the terminal delivers it: chunks with pauses, ticks when due.
    KeyDecoder paced = make(utf8, rows, cols);
    std::string all;
    bool paused = false;  // a pause of the Esc delay or more came between bytes
    int64_t now = 0;
    size_t i = 3;
    while (i < size) {
        uint8_t ctl = data[i++];
        size_t n = (ctl & 0x0F) + 1u;
        if (n > size - i) n = size - i;
        if (n == 0) break;
        int64_t pause = kPauses[ctl >> 4];
        if (!all.empty() && pause >= KeyDecoder::kEscDelayMs) paused = true;
        int64_t due = paced.deadline_ms();
        now += pause;
        fuzz::check(due < 0 || due >= now - pause, "a deadline in the past");
        if (due >= 0 && due <= now) paced.tick(now);
        paced.feed(data + i, n, now);
        fuzz::check(paced.deadline_ms() < 0 || paced.deadline_ms() == now + KeyDecoder::kEscDelayMs,
                    "waiting bytes not due an Esc delay after the last read");
        all.append(reinterpret_cast<const char*>(data + i), n);
        drain(paced, rows, cols);
        i += n;
    }
    paced.tick(now + KeyDecoder::kEscDelayMs);
    drain(paced, rows, cols);
    fuzz::check(paced.deadline_ms() == -1, "bytes still waiting after the Esc delay");

    // Without pauses, one read of everything and one read per byte give the
    // same events: a read may split a sequence anywhere.
    if (!paused) {
        KeyDecoder whole = make(utf8, rows, cols), single = make(utf8, rows, cols);
        whole.feed(all, 0);
        for (char c : all) single.feed(std::string(1, c), 0);
        whole.tick(KeyDecoder::kEscDelayMs);
        single.tick(KeyDecoder::kEscDelayMs);
        std::vector<Input> a = drain(whole, rows, cols), b = drain(single, rows, cols);
        bool equal = a.size() == b.size();
        for (size_t k = 0; equal && k < a.size(); ++k) equal = same(a[k], b[k]);
        fuzz::check(equal, "the events depend on how the bytes were split");
    }
    return 0;
}
