#include "pc/keydecoder.h"

#include "pc/cp437.h"

namespace pc {

namespace {

// BIOS shift-state bits for the modifiers a terminal reports.
constexpr int16_t kShiftBit = 0x02, kCtrlBit = 0x04, kAltBit = 0x08;

// The BIOS words of one extended key, plain and with Shift, Ctrl or Alt.
struct Extended {
    uint16_t plain, shift, ctrl, alt;
};

constexpr Extended kUp{key::Up, key::Up, 0x8D00, 0x9800};
constexpr Extended kDown{key::Down, key::Down, 0x9100, 0xA000};
constexpr Extended kRight{key::Right, key::Right, key::CtrlRight, 0x9D00};
constexpr Extended kLeft{key::Left, key::Left, key::CtrlLeft, 0x9B00};
constexpr Extended kHome{key::Home, key::Home, key::CtrlHome, 0x9700};
constexpr Extended kEnd{key::End, key::End, key::CtrlEnd, 0x9F00};
constexpr Extended kPgUp{key::PgUp, key::PgUp, key::CtrlPgUp, 0x9900};
constexpr Extended kPgDn{key::PgDn, key::PgDn, key::CtrlPgDn, 0xA100};
constexpr Extended kIns{key::Ins, key::Ins, 0x9200, 0xA200};
constexpr Extended kDel{key::Del, key::Del, 0x9300, 0xA300};
constexpr Extended kNone{0, 0, 0, 0};

// F1..F10 have their Shift, Ctrl and Alt words in blocks of ten; F11 and F12 came later.
constexpr Extended fkey(int n) {
    if (n == 11) return {0x8500, 0x8700, 0x8900, 0x8B00};
    if (n == 12) return {0x8600, 0x8800, 0x8A00, 0x8C00};
    auto w = [n](int base) { return static_cast<uint16_t>((base + n - 1) << 8); };
    return {w(0x3B), w(0x54), w(0x5E), w(0x68)};
}

// CSI n ~ (and rxvt's n ^): the vt220 editing keys and function keys.
Extended tilde_key(int n) {
    switch (n) {
        case 1: case 7: return kHome;
        case 2: return kIns;
        case 3: return kDel;
        case 4: case 8: return kEnd;
        case 5: return kPgUp;
        case 6: return kPgDn;
        case 11: case 12: case 13: case 14: case 15: return fkey(n - 10);
        case 17: case 18: case 19: case 20: case 21: return fkey(n - 11);
        case 23: case 24: return fkey(n - 12);
        default: return kNone;
    }
}

// The letter that ends CSI or SS3 cursor and keypad sequences.
Extended letter_key(uint8_t c) {
    switch (c) {
        case 'A': return kUp;
        case 'B': return kDown;
        case 'C': return kRight;
        case 'D': return kLeft;
        case 'H': return kHome;
        case 'F': return kEnd;
        case 'P': return fkey(1);
        case 'Q': return fkey(2);
        case 'R': return fkey(3);
        case 'S': return fkey(4);
        default: return kNone;
    }
}

// xterm's modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl).
uint16_t with_modifier(const Extended& k, int mod, int16_t& shift) {
    int m = mod > 1 ? mod - 1 : 0;
    shift = 0;
    if (m & 4) {
        shift = kCtrlBit;
        return k.ctrl;
    }
    if (m & 2) {
        shift = kAltBit;
        return k.alt;
    }
    if (m & 1) {
        shift = kShiftBit;
        return k.shift;
    }
    return k.plain;
}

constexpr uint8_t kEsc = 0x1B;
// A sequence longer than this is not one a terminal sends: it is dropped.
constexpr size_t kMaxSequence = 32;

}  // namespace

void KeyDecoder::feed(const uint8_t* bytes, size_t count, int64_t now_ms) {
    if (count == 0) return;
    buf_.append(reinterpret_cast<const char*>(bytes), count);
    last_ms_ = now_ms;
    decode_all(false);
}

void KeyDecoder::tick(int64_t now_ms) {
    if (!buf_.empty() && now_ms - last_ms_ >= kEscDelayMs) decode_all(true);
}

int64_t KeyDecoder::deadline_ms() const { return buf_.empty() ? -1 : last_ms_ + kEscDelayMs; }

bool KeyDecoder::pop(Input& ev) {
    if (events_.empty()) return false;
    ev = events_.front();
    events_.pop_front();
    return true;
}

void KeyDecoder::key(uint16_t word, int16_t shift) {
    if (word == 0) return;
    Input ev;
    ev.type = kKey;
    ev.code = static_cast<int16_t>(word);
    ev.buttons = shift;
    events_.push_back(ev);
}

void KeyDecoder::decode_all(bool final) {
    while (!buf_.empty()) {
        size_t used = decode_one(final);
        if (used == 0) return;  // the rest of a sequence is still to come
        buf_.erase(0, used);
    }
}

size_t KeyDecoder::decode_one(bool final) {
    uint8_t c = static_cast<uint8_t>(buf_[0]);
    if (skipping_) {
        if (c >= 0x20 && c <= 0x3F) return 1;
        skipping_ = false;
        if (c >= 0x40 && c <= 0x7E) return 1;  // the babble's final byte
    }
    if (c == kEsc) return decode_escape(final);
    if (c >= 0x80) return decode_utf8(final);
    if (c == 0x03) {
        // Ctrl-C, read as a key in raw mode, is the PC's Ctrl-Break.
        Input ev;
        ev.type = kBreak;
        events_.push_back(ev);
        return 1;
    }
    if (c == 0x00 || (c >= 0x1C && c <= 0x1F)) return 1;  // no BIOS key for these
    key(key::of_char(c));
    return 1;
}

size_t KeyDecoder::decode_escape(bool final) {
    if (buf_.size() < 2) {
        if (!final) return 0;
        key(key::Esc);
        return 1;
    }
    uint8_t c = static_cast<uint8_t>(buf_[1]);
    if (c == '[') {
        size_t used = decode_csi(final);
        if (used > 0 || !final) return used;
        key(key::Esc);  // Esc followed by '[' typed, not a sequence
        return 1;
    }
    if (c == 'O') {
        if (buf_.size() < 3) {
            if (!final) return 0;
            key(key::alt_of('O'), kAltBit);  // nothing followed: it was Alt+O
            return 2;
        }
        uint8_t f = static_cast<uint8_t>(buf_[2]);
        if (f == 'M') {
            key(key::Enter);  // keypad Enter in application mode
            return 3;
        }
        key(letter_key(f).plain);
        return 3;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        key(key::alt_of(c), kAltBit);
        return 2;
    }
    if (c >= '0' && c <= '9') {
        // Alt+1 .. Alt+9, Alt+0 follow one another from 0x7800.
        key(static_cast<uint16_t>((c == '0' ? 0x81 : 0x78 + (c - '1')) << 8), kAltBit);
        return 2;
    }
    // Esc, then a key of its own (another Esc, Enter, a symbol).
    key(key::Esc);
    return 1;
}

size_t KeyDecoder::decode_csi(bool final) {
    // ESC [ then an optional private marker, parameters, the final byte.
    size_t i = 2;
    char marker = 0;
    if (i < buf_.size() && (buf_[i] == '<' || buf_[i] == '?' || buf_[i] == '>')) marker = buf_[i++];
    if (marker == 0 && i < buf_.size() && buf_[i] == '[') {
        // The Linux console's F1..F5: ESC [ [ A .. E.
        if (i + 1 >= buf_.size()) return 0;
        uint8_t f = static_cast<uint8_t>(buf_[i + 1]);
        if (f >= 'A' && f <= 'E') key(fkey(f - 'A' + 1).plain);
        return i + 2;
    }
    int params[4] = {0, 0, 0, 0};
    int n = 0;
    bool any = false;
    for (; i < buf_.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(buf_[i]);
        if (c >= '0' && c <= '9') {
            if (n < 4 && params[n] < 10000) params[n] = params[n] * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            ++n;
        } else if (c >= 0x20 && c <= 0x3F) {
            // other parameter or intermediate bytes: carried, not used
        } else {
            break;
        }
        if (i >= kMaxSequence) {
            // Babble, not a key: drop it and whatever more of it follows.
            skipping_ = true;
            return i + 1;
        }
    }
    if (i >= buf_.size()) return 0;
    uint8_t f = static_cast<uint8_t>(buf_[i]);
    size_t used = i + 1;
    if (f < 0x40 || f > 0x7E) return i;  // broken off by a control byte: drop what came

    if (marker == '<') {
        if (f == 'M' || f == 'm') mouse(params[0], params[1], params[2], f == 'm');
        return used;
    }
    if (marker != 0) return used;  // terminal replies and private reports: nothing for us
    if (f == 'M' && !any) {
        // An old-style X10 mouse report (three bytes follow); we asked for SGR.
        if (buf_.size() < used + 3) return final ? buf_.size() : 0;
        return used + 3;
    }
    int16_t shift = 0;
    if (f == '~' || f == '^') {
        Extended k = tilde_key(params[0]);
        int mod = f == '^' ? 5 : params[1];  // rxvt marks Ctrl with '^'
        uint16_t word = with_modifier(k, mod, shift);
        key(word, shift);
        return used;
    }
    if (f == 'Z') {
        key(key::ShiftTab, kShiftBit);
        return used;
    }
    Extended k = letter_key(f);
    uint16_t word = with_modifier(k, n >= 1 ? params[1] : 0, shift);
    key(word, shift);
    return used;
}

size_t KeyDecoder::decode_utf8(bool final) {
    uint8_t c = static_cast<uint8_t>(buf_[0]);
    if (!utf8_) return 1;
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (len == 0 || c >= 0xF8) return 1;  // a stray continuation byte
    if (buf_.size() < len) return final ? buf_.size() : 0;
    char32_t u = c & (0x3F >> (len - 1));
    for (size_t k = 1; k < len; ++k) {
        uint8_t b = static_cast<uint8_t>(buf_[k]);
        if ((b & 0xC0) != 0x80) return k;  // broken: drop the lead and what fitted
        u = (u << 6) | (b & 0x3F);
    }
    // A character the PC's code page has arrives as that byte with no scan code.
    uint8_t pc = cp437::from_unicode(u);
    if (pc != 0) key(pc);
    return len;
}

void KeyDecoder::mouse(int b, int x, int y, bool release) {
    if (b & 64) return;  // the wheel: the PC mouse has none
    int col = x - 1, row = y - 1;
    bool inside = col >= 0 && col < cols_ && row >= 0 && row < rows_;
    Input ev;
    ev.type = kMouse;
    int button = b & 3;
    if (b & 32) {
        if (!inside) return;
        ev.code = kMoved;
    } else if (release) {
        // Only a button we saw go down comes up, even outside the screen.
        int16_t bit = button == 0 ? 1 : button == 2 ? 2 : 0;
        if ((held_ & bit) == 0) return;
        held_ = static_cast<int16_t>(held_ & ~bit);
        ev.code = button == 0 ? kLeftUp : kRightUp;
        col = col < 0 ? 0 : col >= cols_ ? cols_ - 1 : col;
        row = row < 0 ? 0 : row >= rows_ ? rows_ - 1 : row;
    } else {
        if (!inside || button == 1 || button == 3) return;
        held_ = static_cast<int16_t>(held_ | (button == 0 ? 1 : 2));
        ev.code = button == 0 ? kLeftDown : kRightDown;
    }
    ev.col = static_cast<int16_t>(col);
    ev.row = static_cast<int16_t>(row);
    ev.buttons = held_;
    // Moves not yet taken are worth only their last position, as the PC's
    // mouse driver keeps only where the pointer is now.
    if (ev.code == kMoved && !events_.empty() && events_.back().type == kMouse && events_.back().code == kMoved) {
        events_.back() = ev;
        return;
    }
    events_.push_back(ev);
}

}  // namespace pc
