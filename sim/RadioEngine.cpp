/*
 * Plays the radio's side of the serial protocol, on the times its callers pass in and without a
 * clock of its own. from_pc() gathers bytes into a frame; a complete one is checked, applied to
 * `state` and answered through a queue of timed bytes. take() hands those out once they are due,
 * with the radio's 21 announcements in between, and next_ready() tells the caller when to try
 * again. power_on() starts the announcements, and a session begun by reading the serial number
 * stops them. The faults change or hold back answers along the way.
 */
#include "RadioEngine.h"

#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

// Marks a queued byte that belongs to no log entry.
constexpr size_t kNone = static_cast<size_t>(-1);
// A frame whose bytes stop for this long is abandoned.
constexpr int64_t kFrameGapMs = 500;

// Noise that a lead picks up: never a command byte of the protocol, and an FF
// to show that a real FF passes the line.
const std::vector<uint8_t> kNoiseBefore = {0x55, 0xFF};
const uint8_t kNoiseInside = 0x7E;
const uint8_t kNoiseAfter = 0xAA;

// Only these bytes can open a frame; inside one, any value is taken.
bool known_command(uint8_t b) { return b == 0x21 || b == 0xB5 || b == 0xB4 || b == 0xC4 || b == 0xD4; }

// Adds the bytes from `from` up to but not including `to`, modulo 256.
uint8_t sum(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    unsigned s = 0;
    for (size_t i = from; i < to; ++i) s += bytes[i];
    return static_cast<uint8_t>(s);
}

std::string selector_name(int sel) {
    char buf[16];
    // The range 41 to 7A also holds six signs between Z and a. Setting bit 20 folds capitals onto
    // small letters and keeps the signs out: 47 prints as 'G' (47), while 5B becomes 7B, beyond z,
    // and prints as 5B.
    if (sel >= 0x41 && sel <= 0x7A && ((sel | 0x20) >= 'a' && (sel | 0x20) <= 'z'))
        std::snprintf(buf, sizeof buf, "'%c' (%02X)", sel, sel);
    else
        std::snprintf(buf, sizeof buf, "%02X", sel);
    return buf;
}

// The tone generator's code of each DTMF key, as the radio knows them.
const struct {
    // The three parameter bytes of selector 85, the first one highest.
    uint32_t code;
    const char* key;
} kDtmfKeys[] = {
    {0x12DD04, "0"}, {0x13DE3A, "1"}, {0x13DE04, "2"}, {0x0BDED2, "3"}, {0x13803A, "4"}, {0x138004, "5"},
    {0x0B80D2, "6"}, {0x132A3A, "7"}, {0x132A04, "8"}, {0x0B2AD2, "9"}, {0x0BDEA6, "A"}, {0x0B80A6, "B"},
    {0x0B2AA6, "C"}, {0x0ADDA6, "D"}, {0x12DD3A, "*"}, {0x0ADDD2, "#"},
};
// Values of selector 84, which apply() keeps in state.signalling.
constexpr int kDtmfMode = 0, kFiveToneMode = 2;
// The five-tone generator divides 691.2 kHz by its ten-bit count + 1.
constexpr double kFiveToneClock = 691200.0;

}  // namespace

std::string signalling_code(int mode, const std::vector<uint8_t>& p) {
    char buf[64];
    if (p.size() < 3) return "no code";
    if (mode == kDtmfMode) {
        uint32_t code = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        for (const auto& k : kDtmfKeys)
            if (k.code == code) return std::string("DTMF key ") + k.key;
        return "not a DTMF key";
    }
    if (mode == kFiveToneMode) {
        // The low two bits of the first byte go on top of the second: 02 8B gives 651, and 691200
        // / 652 is 1060.1 Hz.
        unsigned n = (p[0] & 0x03u) << 8 | p[1];
        std::snprintf(buf, sizeof buf, "five-tone count %u (%.1f Hz)", n, kFiveToneClock / (n + 1));
        return buf;
    }
    return "no DTMF or five-tone mode set";
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, s.empty() ? "%02X" : " %02X", b);
        s += buf;
    }
    return s;
}

bool parse_fault(const std::string& spec, Faults& f) {
    // Reads the number behind `name`. `out` is written only when all the rest is a number from 0
    // to 1000000: late=250 sets 250, while late= and late=2x are refused and change nothing.
    auto value = [&spec](const char* name, int& out) {
        size_t n = std::char_traits<char>::length(name);
        if (spec.compare(0, n, name) != 0 || spec.size() == n) return false;
        char* end = nullptr;
        long v = std::strtol(spec.c_str() + n, &end, 10);
        if (*end || v < 0 || v > 1000000) return false;
        out = static_cast<int>(v);
        return true;
    };
    if (spec == "noack") return f.noack = true;
    if (spec == "noise") return f.noise = true;
    if (spec == "badsum") return f.badsum = true;
    if (spec == "minus1") return f.minus1 = true;
    if (spec == "silent") return f.silent = true;
    return value("late=", f.late_ms) || value("hangup-after=", f.hangup_after) || value("mute-after=", f.mute_after);
}

// The serial number's reply has a fixed length, so a short one is filled with spaces and a long
// one cut to eight characters.
RadioEngine::RadioEngine(std::string serial) : serial_(std::move(serial)) { serial_.resize(8, ' '); }

// Ends the session and starts the announcements anew; the settings in `state` and bytes already
// queued are kept.
void RadioEngine::power_on(int64_t now) {
    powered_ = true;
    in_session_ = false;
    next_announce_ = now + announce_delay_ms;
}

void RadioEngine::note(LogEntry::Kind kind, int64_t ms, std::vector<uint8_t> bytes, std::string text) {
    LogEntry e;
    // Start and end are the same at first; for a queued reply, take() moves the end to when its
    // last byte is read.
    e.ms = e.end_ms = ms;
    e.kind = kind;
    e.bytes = std::move(bytes);
    e.note = std::move(text);
    log_.push_back(std::move(e));
    if (on_log) on_log(log_.back());
}

std::string RadioEngine::format(const LogEntry& e) {
    const char* dir = e.kind == LogEntry::kSetup      ? "="
                      : e.kind == LogEntry::kToRadio  ? ">"
                      : e.kind == LogEntry::kFromRadio ? "<"
                      : e.kind == LogEntry::kEvent    ? "*"
                                                       : "?";
    char head[40];
    std::snprintf(head, sizeof head, "%9lld ms  %s ", static_cast<long long>(e.ms), dir);
    std::string line = head + hex(e.bytes);
    if (!e.note.empty()) {
        // Notes begin 50 characters in: shorter lines are filled to 48 and two spaces follow. A
        // long frame pushes its note to the right.
        if (line.size() < 48) line.resize(48, ' ');
        line += "  " + e.note;
    }
    return line;
}

// Frames with a bad checksum or without an answer are here too, as they are logged before they are
// checked. Incomplete ones are logged as noise and left out.
std::vector<std::vector<uint8_t>> RadioEngine::frames() const {
    std::vector<std::vector<uint8_t>> f;
    for (const LogEntry& e : log_)
        if (e.kind == LogEntry::kToRadio) f.push_back(e.bytes);
    return f;
}

void RadioEngine::line_setup(int64_t now) {
    note(LogEntry::kSetup, now, {}, "line set up");
    // What had already arrived at the PC is flushed with its receiver.
    while (!out_.empty() && out_.front().at <= now) out_.pop_front();
    if (next_announce_ >= 0 && next_announce_ <= now) {
        // Missed announcements are skipped in whole periods, which keeps the rhythm. Due at 1000,
        // every 300 ms and a set-up at 1700: 700 / 300 + 1 is 3, so the next is at 1900.
        int64_t behind = (now - next_announce_) / announce_every_ms + 1;
        next_announce_ += behind * announce_every_ms;
    }
    // Every exchange sets the line up and speaks at once; a set-up followed by
    // silence is the program waiting for a radio to announce itself.
    if (in_session_ && reannounce_after_ms >= 0) switch_off_at_ = now + reannounce_after_ms;
}

void RadioEngine::switched_off_and_on(int64_t now) {
    if (switch_off_at_ < 0 || now < switch_off_at_) return;
    // The planned time counts, not the moment it is noticed: planned for 5000 and seen at 5200,
    // the announcement delay still runs from 5000.
    int64_t at = switch_off_at_;
    // Cleared before the checks, so a plan that no longer applies is dropped and not tried again.
    switch_off_at_ = -1;
    if (!in_session_ || faults.silent || dead_ || hung_up_) return;
    note(LogEntry::kEvent, at, {}, "switched off and on: the program waits for the radio");
    power_on(at);
}

// The earliest of the front byte, the next announcement and the planned switch-off, or -1 when
// none is coming. The time may already have passed.
int64_t RadioEngine::next_ready(int64_t) const {
    if (hung_up_) return -1;
    int64_t t = out_.empty() ? -1 : out_.front().at;
    if (next_announce_ >= 0 && !faults.silent && !dead_ && (t < 0 || next_announce_ < t)) t = next_announce_;
    // Not a byte, but the moment to look again.
    if (switch_off_at_ >= 0 && (t < 0 || switch_off_at_ < t)) t = switch_off_at_;
    return t;
}

bool RadioEngine::take(uint8_t& byte, uint8_t& status, int64_t now) {
    // Starts from zero, since HeadlessRadio::take() adds its error bits to it.
    status = 0;
    if (hung_up_) return false;
    // Must come before the announcement test, because switching on again sets next_announce_.
    switched_off_and_on(now);
    // An announcement goes first only when it is due earlier than the front byte; at equal times
    // the queued byte wins.
    bool announce_due = next_announce_ >= 0 && !faults.silent && !dead_ && next_announce_ <= now &&
                        (out_.empty() || out_.front().at > next_announce_);
    if (announce_due) {
        note(LogEntry::kFromRadio, next_announce_, {0x21}, "announces alignment mode");
        // Counted from the due time, not from now, so a late caller gets the missed ones one per
        // call.
        next_announce_ += announce_every_ms;
        byte = 0x21;
        return true;
    }
    if (out_.empty() || out_.front().at > now) return false;
    Out o = out_.front();
    out_.pop_front();
    if (o.last && o.entry != kNone) log_[o.entry].end_ms = now;
    byte = o.byte;
    return true;
}

// All bytes of a reply share one time. They leave in the order queued, whatever their times: a
// reply due at 1100 behind an acknowledgement due at 1500 waits until 1500.
void RadioEngine::queue(const std::vector<uint8_t>& bytes, int64_t at, size_t entry) {
    for (size_t i = 0; i < bytes.size(); ++i) out_.push_back(Out{bytes[i], at, entry, i + 1 == bytes.size()});
}

void RadioEngine::answer(const std::vector<uint8_t>& reply, int64_t at, const std::string& text) {
    std::vector<uint8_t> wire;
    // The checksum is already in `reply`, so the noise is not part of it: 21 00 04 01 30 00 56
    // goes out as 55 FF 21 7E 00 04 01 30 00 56 AA.
    if (faults.noise) wire = kNoiseBefore;
    for (size_t i = 0; i < reply.size(); ++i) {
        if (faults.noise && i == 1) wire.push_back(kNoiseInside);
        wire.push_back(reply[i]);
    }
    if (faults.noise) wire.push_back(kNoiseAfter);
    note(LogEntry::kFromRadio, at, wire, text);
    // note() has to run first: its entry is the one whose end time take() will set.
    queue(wire, at, log_.size() - 1);
}

void RadioEngine::acknowledge(int64_t at, const std::string& text) {
    // With noise, a stray 17 comes before the 06 and a 41 stands between the 06 and its 17. A
    // reader that stops at the first 17, or wants the two side by side, misses the
    // acknowledgement.
    std::vector<uint8_t> wire = faults.noise ? std::vector<uint8_t>{0x17, 0x41, 0x06, 0x41, 0x17, kNoiseAfter}
                                             : std::vector<uint8_t>{0x06, 0x17};
    note(LogEntry::kFromRadio, at, wire, text);
    queue(wire, at, log_.size() - 1);
}

void RadioEngine::from_pc(uint8_t b, int64_t now) {
    if (hung_up_) return;
    // A byte from the program calls off the switch-off that line_setup() planned: it is speaking,
    // not waiting.
    switch_off_at_ = -1;
    // Runs before next_announce_ is set, as the byte may complete a frame that begins or ends the
    // session.
    take_byte(b, now);
    // The program has heard the radio.  Until it has read the serial number
    // (a failed start-up is tried again), or once alignment has ended, a
    // radio left alone announces itself again, as when it is switched on anew.
    next_announce_ = in_session_ ? -1 : now + announce_delay_ms;
}

// The gap is only noticed when the next byte comes. After exactly 500 ms the frame goes on; after
// 501 the old bytes are dropped and this one may open a new frame.
void RadioEngine::take_byte(uint8_t b, int64_t now) {    if (!rx_.empty() && now - rx_last_ > kFrameGapMs) {
        note(LogEntry::kNoise, rx_first_, rx_, "incomplete frame dropped");
        rx_.clear();
    }
    rx_last_ = now;
    if (rx_.empty()) {
        if (!known_command(b)) {
            note(LogEntry::kNoise, now, {b}, "not a command: ignored");
            return;
        }
        rx_first_ = now;
    }
    rx_.push_back(b);
    // The third byte counts what follows it, checksum included, so the least is 1 and the longest
    // frame has 20 bytes.
    if (rx_.size() == 3 && (rx_[2] < 1 || rx_[2] > 17)) {
        note(LogEntry::kNoise, rx_first_, rx_, "bad length: ignored");
        rx_.clear();
        return;
    }
    // A length of 3 completes the frame at its sixth byte: command, second byte, length, selector,
    // value, checksum.
    if (rx_.size() >= 3 && rx_.size() == static_cast<size_t>(rx_[2]) + 3) handle_frame(now);
}

void RadioEngine::handle_frame(int64_t now) {
    std::vector<uint8_t> f;
    // The swap empties rx_, so whichever way this ends, the next byte starts a new frame.
    f.swap(rx_);
    size_t n = f.size();
    ++frames_;
    LogEntry e;
    e.ms = rx_first_;
    e.end_ms = now;
    e.kind = LogEntry::kToRadio;
    e.bytes = f;
    log_.push_back(e);
    size_t entry = log_.size() - 1;
    // Each path calls this once, before its reply is logged, so on_log sees the request with its
    // note first and the reply after it.
    auto finish = [&](std::string text) {
        log_[entry].note = std::move(text);
        if (on_log) on_log(log_[entry]);
    };

    // frames_ already counts this frame, bad checksums included: hangup-after=2 lets two through
    // and hangs up on the third.
    if (faults.hangup_after >= 0 && frames_ > faults.hangup_after) {
        hung_up_ = true;
        out_.clear();
        return finish("line hung up");
    }
    // dead_ stays set, so later frames are logged but neither applied nor answered.
    if (faults.mute_after >= 0 && frames_ > faults.mute_after) dead_ = true;
    if (dead_) return finish("no answer: the radio has died");
    if (f[n - 1] != sum(f, 0, n - 1)) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "bad checksum (should be %02X): ignored", sum(f, 0, n - 1));
        return finish(buf);
    }
    // A silent radio still obeys: the settings change and only the answer is left out.
    if (faults.silent) return finish(apply(f) + " (silent: no answer)");

    uint8_t cmd = f[0];
    // These two are questions and get a frame with data back; the other commands are applied and
    // acknowledged.
    if (cmd == 0x21 || cmd == 0xB5) {
        std::vector<uint8_t> reply;
        std::string text;
        if (cmd == 0x21) {
            reply = {0x21, 0x00, 0x04, 0x01, 0x30, 0x00};
            text = "reply: radio ready";
            finish("request: are you there");
        } else {
            reply = {0xB5, 0x00, 0x09};
            reply.insert(reply.end(), serial_.begin(), serial_.end());
            text = "reply: serial number " + serial_;
            finish("request: serial number");
            // With a wrong checksum the program cannot use the serial number, so no session begins
            // and the radio goes on announcing itself.
            in_session_ = !faults.badsum;
        }
        // Lowered before the sum is made, so the checksum fits the changed byte: 21 becomes 20,
        // and the sum 56 becomes 55.
        if (faults.minus1) reply[0] = static_cast<uint8_t>(reply[0] - 1);
        reply.push_back(static_cast<uint8_t>(sum(reply, 0, reply.size()) + (faults.badsum ? 1 : 0)));
        if (faults.badsum) text += " (wrong checksum)";
        answer(reply, now, text);
        return;
    }
    std::string text = apply(f);
    finish(text);
    // The command has taken effect by now; a program that repeats it sets the same value again.
    if (faults.noack) return;
    acknowledge(now + faults.late_ms, faults.late_ms ? "acknowledged late" : "acknowledged");
}

std::string RadioEngine::apply(const std::vector<uint8_t>& f) {
    char buf[96];
    uint8_t cmd = f[0];
    // Counts the selector, its parameters and the checksum, so 3 means a single value.
    size_t n = f[2];
    // Channels are numbered from 1, the tables from 0.
    int ch = state.channel - 1;
    if (cmd == 0xD4) {
        state.ended = true;
        in_session_ = false;
        return "end of alignment: values stored";
    }
    if (cmd == 0xC4 && n == 3 && f[3] >= 1 && f[3] <= 3) {
        static const char* const level[] = {"High", "Mid", "Low"};
        // Level 2 with value 80 stores 80 as the Mid power of the current channel, and tx_level
        // remembers the level last set.
        state.power[f[3] - 1][ch] = f[4];
        state.tx_level = f[3];
        std::snprintf(buf, sizeof buf, "TX power %s = %02X on channel %d", level[f[3] - 1], f[4], state.channel);
        return buf;
    }
    // A C4 frame of another length or level also ends here.
    if (cmd != 0xB4) {
        std::snprintf(buf, sizeof buf, "command %02X: not known", cmd);
        return buf;
    }
    uint8_t sel = f[3];
    // Tested before the general single-value case below, which would store the channel choice as a
    // setting.
    if (n == 3 && sel >= 1 && sel <= 3) {
        state.channel = sel;
        state.wide = f[4] ? 1 : 0;
        std::snprintf(buf, sizeof buf, "test channel %d %s", sel, f[4] ? "wide" : "narrow");
        return buf;
    }
    if (n == 6 && sel >= 0x11 && sel <= 0x13) {
        // Four bytes, highest first: 09 3D 1C C0 is 155000000 Hz.
        uint32_t hz = static_cast<uint32_t>(f[4]) << 24 | static_cast<uint32_t>(f[5]) << 16 |
                      static_cast<uint32_t>(f[6]) << 8 | f[7];
        state.test_hz[sel - 0x11] = hz;
        std::snprintf(buf, sizeof buf, "test frequency %d = %u Hz", sel - 0x10, hz);
        return buf;
    }
    std::vector<uint8_t> params(f.begin() + 4, f.end() - 1);
    if (sel == 0x82) {
        // Kept as sent, whatever its length; the FF test only adds a word to the log.
        state.tone_encoder = params;
        return "tone encoder " + hex(params) + (params.size() >= 2 && params[1] == 0xFF ? " (off)" : "");
    }
    if (sel == 0x84 && params.size() == 1) {
        state.signalling = params[0];
        // Choosing a signalling mode ends FSK; selector 83 with 0 or 1 turns it on again.
        state.fsk_on = false;
        std::snprintf(buf, sizeof buf, "signalling mode %d%s", params[0], params[0] == 3 ? " (off)" : "");
        return buf;
    }
    if (sel == 0x83 && params.size() == 1) {
        static const char* const rate[] = {"1200", "2400", "off"};
        state.fsk_rate = params[0];
        state.fsk_on = params[0] <= 1;
        // A rate above 2 is stored as sent but has no name in the table, so it is checked before
        // it is used as an index.
        std::snprintf(buf, sizeof buf, "FSK rate %d (%s)", params[0], params[0] <= 2 ? rate[params[0]] : "not known");
        return buf;
    }
    if (sel == 0x85 && params.size() == 3) {
        state.code = params;
        // The text depends on the mode set at this moment: the same bytes read differently when
        // selector 84 comes after the code.
        return "code loaded " + hex(params) + ": " + signalling_code(state.signalling, params);
    }
    if (n == 3) {
        // Kept twice: by channel, and in `latest` whichever channel was chosen.
        state.values[ch][sel] = f[4];
        state.latest[sel] = f[4];
        // Both selectors lead to the same field, which holds the one sent last.
        if (sel == 0x47 || sel == 0x48) state.mic_selector = sel;
        std::snprintf(buf, sizeof buf, "set %s = %02X on channel %d", selector_name(sel).c_str(), f[4],
                      state.channel);
        return buf;
    }
    // A setting of any other length is only logged; `state` does not change.
    return "set " + selector_name(sel) + ": " + hex(params);
}

}  // namespace sim
