// The alignment protocol: frames with an additive checksum, commands the
// radio acknowledges with 06 ... 17, and requests it answers with a reply.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "state/allRadioData.h"
#include "link/radio.h"
#include "pc/pc.h"
#include "state/colours.h"
#include "state/globals.h"
#include "toolkit/zBox.h"
#include "toolkit/zNotice.h"

uint8_t commTransData[20];
uint8_t eeprom_data[20];
char serial_nr[9];

namespace {

constexpr int kFrameMax = 20;
constexpr uint8_t kAck = 0x06, kAckEnd = 0x17;
constexpr uint8_t kAnnounce = 0x21;  // the radio in alignment mode, before it is greeted

// Bytes of the frame in commTransData: n + 3, never beyond the buffer.
int frame_length() {
    int len = commTransData[2] + 3;
    return len > kFrameMax ? kFrameMax : len;
}

// Breaks text into lines of at most `width` characters at blanks; a word
// longer than that (a long device path) is cut.
std::string wrap(const std::string& text, size_t width) {
    std::string out, line;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? text.size() : end + 1;
        while (word.size() > width) {
            if (!line.empty()) out += line + "\n", line.clear();
            out += word.substr(0, width) + "\n";
            word.erase(0, width);
        }
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) out += line + "\n", line.clear();
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

// Set when the technician answered the port notice with "try again".
bool port_try_again = false;

// The radio of the session: set once tuneStart has read its serial number.
bool in_session = false;
char session_serial[9] = {};
// Set when the radio on the line is to be greeted before the frame is sent
// again: it announced itself (21) while an acknowledgement was awaited, or
// the device was opened anew at the set-up.
bool greeting_due = false;
// The serial number of another radio found on the line; empty when none.
char other_serial[9] = {};
// Set while the end command awaits its acknowledgement: a radio leaving
// alignment mode may announce itself before it acknowledges.
bool ending = false;

void show_port_problem() {
    std::string text = "Problem with COM port";
    std::string why = pc::the_pc().serial().error_text();
    if (!why.empty()) {
        text += '\n';
        text += wrap(why, kPortNoticeWidth);
    }
    // A lead remembered from Configure that is not there cannot be changed
    // from the band box that follows: say how to start on another line.
    if (serial_device.empty() && !serial_lead.empty() && !why.empty()) {
        text += '\n';
        text += wrap("The lead was chosen in Files/Configure; for another line start TALVO with -c1 or -d<device>.",
                     kPortNoticeWidth);
    }
    text += "\n\n";
    text += port_notice_keys;
    zNotice notice(8, 20, warning_atr, text.c_str(), 0);
    // Esc on the notice gives up the command, as Esc while waiting for the
    // radio does; any other key lets a repeated command try the port again.
    zEvent ev = notice.wait();
    if (ev.type == pc::kKey && static_cast<uint16_t>(ev.code) == pc::key::Esc)
        link_abandoned = true;
    else
        port_try_again = true;
}

int send_frame(int pause) {
    int len = frame_length();
    for (int i = 0; i < len; ++i) {
        if (!send_byte(commTransData[i])) {
            show_comm_error();
            return 0;
        }
        busy_pause(pause);
    }
    return 1;
}

// Every frame of the program is made here: its bytes from the start of
// commTransData (they may already stand there), the checksum after them.
void load_frame(const uint8_t* bytes, size_t len) {
    if (bytes != commTransData) std::memmove(commTransData, bytes, std::min(len, sizeof commTransData));
    gen_xsum();
}

int request(std::initializer_list<uint8_t> bytes, int reply_len) {
    load_frame(bytes.begin(), bytes.size());
    return sendReceive(reply_len);
}

// The greeting: "are you there", then the serial number, which goes to
// `serial` (8 characters and a zero byte) when both were answered.
int greet(char* serial) {
    if (!request({0x21, 0x00, 0x02, 0x2A}, 7)) return 0;
    delay(110);
    if (!request({0xB5, 0x00, 0x02, 0x81}, 12)) return 0;
    std::memcpy(serial, eeprom_data, 8);
    serial[8] = 0;
    return 1;
}

void show_other_radio() {
    char text[400];
    std::snprintf(text, sizeof text,
                  "Another radio is on the line!\n"
                  "   On the line now:  %s\n"
                  "   Being aligned:    %s\n"
                  "\n"
                  "Nothing more is sent. TALVO starts again:\n"
                  "choose the band and connect this radio.\n"
                  "\n"
                  "             Press any key",
                  other_serial, session_serial);
    chirp();
    zNotice notice(8, 20, warning_atr, text, 0);
    notice.wait();
}

// The radio on the line greeted and its serial number compared with the
// session's before the next frame goes out.  1 it is the radio of the
// session; 0 it did not answer (the exchange has shown why) or it is
// another radio (shown; nothing more is sent).  The frame waiting in
// commTransData is kept.
int check_radio() {
    uint8_t frame[sizeof commTransData];
    std::memcpy(frame, commTransData, sizeof frame);
    char heard[9] = {};
    int ok = greet(heard);
    std::memcpy(commTransData, frame, sizeof frame);
    if (!ok) return 0;
    delay(275);
    if (std::strcmp(heard, session_serial) == 0) {
        line_lost = false;
        return 1;
    }
    std::memcpy(other_serial, heard, sizeof other_serial);
    show_other_radio();
    return 0;
}

}  // namespace

bool link_abandoned = false;
bool break_in_wait = false;
void (*break_warning)() = nullptr;

void warn_kept_break() {
    if (!break_in_wait) return;
    break_in_wait = false;
    if (break_warning) break_warning();
}
const char* const port_notice_keys = "Press <ESC> to give up, any other key to try again";

const char* other_radio() { return other_serial[0] ? other_serial : nullptr; }

int send_command(const uint8_t* bytes, size_t len, int attempts) {
    load_frame(bytes, len);
    bool greeted = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        port_try_again = false;
        greeting_due = false;
        if (other_radio()) {
            link_abandoned = true;
            return 0;
        }
        // After the line was lost, or the radio announced itself again, the
        // radio on the line is greeted before it gets anything else.
        link_abandoned = false;
        bool same_radio = !(in_session && line_lost) || check_radio();
        if (other_radio()) {
            link_abandoned = true;
            return 0;
        }
        if (same_radio && sendAck()) return 1;
        if (link_abandoned) break;
        // The port notice promised another try of this very frame, and a
        // radio found anew gets it once greeted: neither counts as one of the
        // attempts (a radio that keeps announcing itself, once).
        if (port_try_again || (greeting_due && !greeted)) --attempt;
        greeted = greeted || greeting_due;
    }
    return 0;
}

Outcome outcome_of(int sent) {
    if (sent) return Outcome::kAcknowledged;
    return link_abandoned ? Outcome::kAbandoned : Outcome::kNotTaken;
}

void gen_xsum() {
    int n = commTransData[2];
    if (n + 2 >= kFrameMax) n = kFrameMax - 3;
    unsigned sum = 0;
    for (int i = 0; i <= n + 1; ++i) sum += commTransData[i];
    commTransData[n + 2] = static_cast<uint8_t>(sum);
}

int sendAck() {
    link_abandoned = false;
    if (setup_port() == -1) {
        show_port_problem();
        return 0;
    }
    if (in_session && line_lost) {
        greeting_due = true;
        return 0;
    }
    if (!send_frame(30)) return 0;
    int32_t sent = pc::the_pc().clock();
    bool armed = false;
    for (;;) {
        uint8_t b = 0;
        int r = wait_byte(b, sent);
        if (r == -1) {
            show_comm_error();
            return 0;
        }
        if (r == 2) {
            link_abandoned = true;
            return 0;
        }
        if (b == kAnnounce && in_session && !ending) {
            // The radio was switched on again, or another one is on the line.
            greeting_due = line_lost = true;
            return 0;
        }
        if (b == kAck)
            armed = true;
        else if (armed && b == kAckEnd)
            break;
    }
    delay(165);
    return 1;
}

int sendReceive(int len) {
    link_abandoned = false;
    if (len < 4) len = 4;
    if (len > kFrameMax) len = kFrameMax;
    if (setup_port() == -1) {
        show_port_problem();
        return 0;
    }
    if (!send_frame(0)) return 0;
    busy_pause(5);
    int32_t sent = pc::the_pc().clock();

    uint8_t reply[kFrameMax] = {};
    uint8_t cmd = commTransData[0];
    unsigned sum = 0;
    bool started = false;
    auto next = [&](uint8_t& b) {
        int r = wait_byte(b, sent);
        if (r == -1) show_comm_error();
        if (r == 2) link_abandoned = true;
        return r == 0;
    };
    // The reply starts with the command (or the command minus one) and 00;
    // anything before is line noise.
    for (;;) {
        uint8_t b = 0;
        if (!next(b)) return 0;
        if (b == cmd || b == static_cast<uint8_t>(cmd - 1)) {
            started = true;
            reply[0] = b;
            sum = b;
        } else if (started && b == 0) {
            break;
        }
    }
    for (int i = 2; i < len; ++i) {
        if (!next(reply[i])) return 0;
        if (i < len - 1) sum += reply[i];
    }
    if (reply[len - 1] != static_cast<uint8_t>(sum)) {
        show_comm_error();
        return 0;
    }
    std::memcpy(eeprom_data, reply + 3, static_cast<size_t>(len - 4));
    eeprom_data[len - 4] = 0;
    return 1;
}

void forget_radio() {
    in_session = false;
    session_serial[0] = 0;
    other_serial[0] = 0;
    line_lost = greeting_due = false;
}

int tuneStart() {
    forget_radio();
    if (setup_port() == -1) {
        show_port_problem();
        return 0;
    }
    auto box = std::make_unique<zBox>(6, 20, 9, 40, upload_atr, 1);
    box->normal();
    box->rowcol(1, 3);
    box->puts("Q M - 4 4 0 0  A L I G N M E N T");
    box->hilite();
    box->rowcol(3, 2);
    box->puts(" Hold [MON] button while Power on ");
    box->rowcol(4, 2);
    box->puts(" Radio, then press [A] button     ");
    box->normal();
    box->rowcol(6, 2);
    box->puts("      Press <ESC> to Exit         ");
    // The device the radio is awaited on, named in full: the panel has room
    // for its short name only.  A long by-id path goes without the words
    // before it, and one longer than the line keeps its end.
    std::string name = port_name(), path = radio_device();
    bool com = name.size() == 4 && name.rfind("COM", 0) == 0;
    std::string text = " Serial line" + (com ? " " + name : std::string()) + ": " + path;
    if (text.size() > static_cast<size_t>(pc::kCols)) text = path;
    if (text.size() > static_cast<size_t>(pc::kCols)) text = "~" + path.substr(path.size() - (pc::kCols - 1));
    auto where = std::make_unique<MessageLine>(text);

    // The radio announces itself with 21 once it is in alignment mode;
    // the noise of a radio being switched on is ignored.
    for (;;) {
        uint8_t b = 0;
        int r = poll_byte(b);
        if (r == 2) return 2;
        if (r == 0 && b == kAnnounce) break;
    }
    box->rowcol(3, 2);
    box->putch(' ', 34);
    box->rowcol(4, 2);
    box->putch(' ', 34);

    if (!greet(serial_nr)) {
        chirp();
        box->hilite();
        box->rowcol(3, 5);
        box->puts("   Communication Error  ");
        wait();
        return 0;
    }
    std::memcpy(session_serial, serial_nr, sizeof session_serial);
    in_session = true;
    line_lost = false;
    where.reset();
    box.reset();
    delay(275);
    return 1;
}

int tuneEnd() {
    ending = true;
    int stored = send_command({0xD4, 0x00, 0x01});
    ending = false;
    // Out of alignment mode, the radio is no longer the session's.
    if (stored) forget_radio();
    return stored;
}

void ModeReset() { send_command({0xB4, 0x00, 0x04, 0x82, 0x04, 0xFF}); }

void ToneReset() { send_command({0xB4, 0x00, 0x03, 0x84, 0x03}); }
