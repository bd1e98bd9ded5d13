// The alignment protocol: frames with an additive checksum, commands the
// radio acknowledges with 06 ... 17, and requests it answers with a reply.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "link/frames.h"
#include "link/linkUi.h"
#include "link/radio.h"
#include "link/radio_link.h"
#include "pc/pc.h"

namespace {
using frames::kAck;
using frames::kAckEnd;
using frames::kAnnounce;
constexpr int kFrameMax = static_cast<int>(frames::kFrameMax);

RadioLink* current = nullptr;
}  // namespace

RadioLink& the_link() { return *current; }

RadioLink* set_link(RadioLink* link) {
    RadioLink* before = current;
    current = link;
    return before;
}

// Bytes of the frame in commTransData: n + 3, never beyond the buffer.
int RadioLink::frame_length() const {
    int len = commTransData[2] + 3;
    return len > kFrameMax ? kFrameMax : len;
}

// The port set up for an exchange.  When it cannot be, the notice says why
// and what became of the exchange: Esc on it gives it up, any other key asks
// for another try.
std::optional<Outcome> RadioLink::port_fault() {
    switch (setup_line()) {
        case Line::kOk: return std::nullopt;
        case Line::kAnew: line_lost_ = true; return std::nullopt;
        default: break;
    }
    line_lost_ = true;
    if (link_ui().port_problem(pc::the_pc().serial().error_text()) == linkUi::kGiveUp) return Outcome::kAbandoned;
    return Outcome::kPortProblem;
}

// A transfer that failed: the error box, and whether the line has gone.
Outcome RadioLink::failed(Line how) {
    if (how == Line::kGone) line_lost_ = true;
    link_ui().comm_error();
    return how == Line::kGone ? Outcome::kLineGone : Outcome::kNotTaken;
}

std::optional<Outcome> RadioLink::send_frame(int pause) {
    int len = frame_length();
    for (int i = 0; i < len; ++i) {
        Line r = send_line_byte(commTransData[i]);
        if (r != Line::kOk) return failed(r);
        busy_pause(pause);
    }
    return std::nullopt;
}

// Every frame of the program is made here: its bytes from the start of
// commTransData (they may already stand there), the checksum after them.
void RadioLink::load_frame(const uint8_t* bytes, size_t len) {
    if (bytes != commTransData) std::memmove(commTransData, bytes, std::min(len, sizeof commTransData));
    gen_xsum();
}

Outcome RadioLink::request(const frames::Frame& frame, int reply_len) {
    load_frame(frame.data(), frame.size());
    return sendReceive(reply_len);
}

// The greeting: "are you there", then the serial number, which goes to
// `serial` (8 characters and a zero byte) when both were answered.
Outcome RadioLink::greet(char* serial) {
    if (Outcome o = request(frames::hello(), frames::kHelloReply); o != Outcome::kAcknowledged) return o;
    delay(110);
    if (Outcome o = request(frames::serial_request(), frames::kSerialReply); o != Outcome::kAcknowledged) return o;
    std::memcpy(serial, eeprom_data, 8);
    serial[8] = 0;
    return Outcome::kAcknowledged;
}

// The radio on the line greeted and its serial number compared with the
// session's before the next frame goes out: kAcknowledged when it is the
// radio of the session; kOtherRadio when it is another (named; nothing more
// is sent); else what became of the greeting.  The frame waiting in
// commTransData is kept.
Outcome RadioLink::check_radio() {
    uint8_t frame[sizeof commTransData];
    std::memcpy(frame, commTransData, sizeof frame);
    char heard[9] = {};
    Outcome greeted = greet(heard);
    std::memcpy(commTransData, frame, sizeof frame);
    if (greeted != Outcome::kAcknowledged) return greeted;
    delay(275);
    if (std::strcmp(heard, session_serial_) == 0) {
        line_lost_ = false;
        return Outcome::kAcknowledged;
    }
    std::memcpy(other_serial_, heard, sizeof other_serial_);
    link_ui().other_radio(other_serial_, session_serial_);
    return Outcome::kOtherRadio;
}

// The frame in commTransData sent and its acknowledgement awaited.  While the
// end command awaits it (`ending`), a radio leaving alignment mode may
// announce itself first.
Outcome RadioLink::await_ack(bool ending) {
    if (auto fault = port_fault()) return *fault;
    if (in_session_ && line_lost_) return Outcome::kGreetFirst;
    if (auto fault = send_frame(30)) return *fault;
    int32_t sent = pc::the_pc().clock();
    bool armed = false;
    for (;;) {
        uint8_t b = 0;
        Line r = await_byte(b, sent);
        if (r == Line::kEsc) return Outcome::kAbandoned;
        if (r != Line::kOk) return failed(r);
        if (b == kAnnounce && in_session_ && !ending) {
            // The radio was switched on again, or another one is on the line.
            line_lost_ = true;
            return Outcome::kGreetFirst;
        }
        if (b == kAck)
            armed = true;
        else if (armed && b == kAckEnd)
            break;
    }
    delay(165);
    return Outcome::kAcknowledged;
}

Outcome RadioLink::send_until_taken(const uint8_t* bytes, size_t len, int attempts, bool ending) {
    load_frame(bytes, len);
    Outcome last = Outcome::kNotTaken;
    bool greeted = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (other_radio()) return Outcome::kOtherRadio;
        // After the line was lost, or the radio announced itself again, the
        // radio on the line is greeted before it gets anything else.
        last = in_session_ && line_lost_ ? check_radio() : Outcome::kAcknowledged;
        if (last == Outcome::kAcknowledged) last = await_ack(ending);
        if (last == Outcome::kAcknowledged || given_up(last)) return last;
        // The port notice promised another try of this very frame, and a
        // radio found anew gets it once greeted: neither counts as one of the
        // attempts (a radio that keeps announcing itself, once).
        bool greeting = last == Outcome::kGreetFirst;
        if (last == Outcome::kPortProblem || (greeting && !greeted)) --attempt;
        greeted = greeted || greeting;
    }
    return last;
}

void warn_kept_break() { link_ui().exchanges_over(); }

Outcome RadioLink::send_command(const uint8_t* bytes, size_t len, int attempts) {
    return send_until_taken(bytes, len, attempts, false);
}

void RadioLink::gen_xsum() {
    int n = commTransData[2];
    if (n + 2 >= kFrameMax) n = kFrameMax - 3;
    unsigned sum = 0;
    for (int i = 0; i <= n + 1; ++i) sum += commTransData[i];
    commTransData[n + 2] = static_cast<uint8_t>(sum);
}

Outcome RadioLink::sendAck() { return await_ack(false); }

Outcome RadioLink::sendReceive(int len) {
    if (len < 4) len = 4;
    if (len > kFrameMax) len = kFrameMax;
    if (auto fault = port_fault()) return *fault;
    if (auto fault = send_frame(0)) return *fault;
    busy_pause(5);
    int32_t sent = pc::the_pc().clock();

    uint8_t reply[kFrameMax] = {};
    uint8_t cmd = commTransData[0];
    unsigned sum = 0;
    bool started = false;
    Outcome broken = Outcome::kNotTaken;
    auto next = [&](uint8_t& b) {
        Line r = await_byte(b, sent);
        if (r == Line::kEsc) broken = Outcome::kAbandoned;
        else if (r != Line::kOk) broken = failed(r);
        return r == Line::kOk;
    };
    // The reply starts with the command (or the command minus one) and 00;
    // anything before is line noise.
    for (;;) {
        uint8_t b = 0;
        if (!next(b)) return broken;
        if (b == cmd || b == static_cast<uint8_t>(cmd - 1)) {
            started = true;
            reply[0] = b;
            sum = b;
        } else if (started && b == 0) {
            break;
        }
    }
    for (int i = 2; i < len; ++i) {
        if (!next(reply[i])) return broken;
        if (i < len - 1) sum += reply[i];
    }
    if (reply[len - 1] != static_cast<uint8_t>(sum)) return failed(Line::kFailed);
    std::memcpy(eeprom_data, reply + 3, static_cast<size_t>(len - 4));
    eeprom_data[len - 4] = 0;
    return Outcome::kAcknowledged;
}

void RadioLink::forget_radio() {
    in_session_ = false;
    session_serial_[0] = 0;
    other_serial_[0] = 0;
    line_lost_ = false;
}

Outcome RadioLink::tuneStart() {
    forget_radio();
    // The port notice's answer changes nothing: the cycle starts again.
    if (port_fault()) return Outcome::kPortProblem;
    link_ui().connect_prompt(port_name(), radio_device());
    // The box goes on every way out.
    struct Prompt {
        bool open = true;
        void close() {
            if (open) link_ui().connect_close();
            open = false;
        }
        ~Prompt() { close(); }
    } prompt;

    // The radio announces itself with 21 once it is in alignment mode;
    // the noise of a radio being switched on is ignored.
    for (;;) {
        uint8_t b = 0;
        int r = poll_byte(b);
        if (r == 2) return Outcome::kAbandoned;
        if (r == 0 && b == kAnnounce) break;
    }
    link_ui().connect_greeting();

    if (greet(serial_nr) != Outcome::kAcknowledged) {
        link_ui().connect_failed();
        return Outcome::kNotTaken;
    }
    std::memcpy(session_serial_, serial_nr, sizeof session_serial_);
    in_session_ = true;
    line_lost_ = false;
    prompt.close();
    delay(275);
    return Outcome::kAcknowledged;
}

Outcome RadioLink::tuneEnd() {
    constexpr frames::Frame end = frames::end_alignment();
    Outcome stored = send_until_taken(end.data(), end.size(), 1, true);
    // Out of alignment mode, the radio is no longer the session's.
    if (stored == Outcome::kAcknowledged) forget_radio();
    return stored;
}

Outcome RadioLink::ModeReset() { return send_command(frames::encoder_off()); }

Outcome RadioLink::ToneReset() { return send_command(frames::signalling_off()); }
