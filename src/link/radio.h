// The link to the radio: the serial port and the program's timing services,
// and the alignment protocol (frames, checksum, the two exchanges, opening
// and ending alignment mode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "pc/pc.h"

// Serial port and timing.
int setup_port();            // 1 ready, -1 port fault
int send_byte(uint8_t b);    // 1 sent, 0 the transmitter did not take it within 0.5 s
int wait_byte(uint8_t& out); // 0 byte, -1 line error, 2 Esc
// The same, for one byte of an exchange whose frame went out at `since`
// (clock hundredths): the no-answer message counts from then, so bytes that
// are not the answer do not keep it away.
int wait_byte(uint8_t& out, int32_t since);
int poll_byte(uint8_t& out); // 0 byte, 1 line error or nothing within the receive time-out, 2 Esc
void busy_pause(int n);      // n units of count_10ms passes
void delay(int16_t ms);      // ms / 10 hundredths, truncated
int chk_ESC_Key();           // 1 when an Esc was waiting; other keys are dropped
void wait();                 // until any event but a mouse movement
void chirp();
void show_comm_error();

// The path of a device named on the command line: a path as given, a bare
// name (ttyUSB0) in /dev, or the name of a /dev/serial/by-id link.
std::string resolve_serial_device(const std::string& name);

// The full path of the device the serial line uses now.
std::string radio_device();

// Room for a device's name on the main panel and in Configure.
constexpr size_t kPortNameWidth = 14;
// The name a device is shown by: "COM1".."COM4" for /dev/ttyS0../dev/ttyS3,
// else its name in /dev ("ttyUSB0", a pseudo-terminal "pts/5"); a
// serial/by-id link by its name without "usb-" and the interface. A name
// longer than kPortNameWidth keeps
// its start and its end (the serial number), joined by a "~":
// usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 is "FTDI_~A50285BI".
std::string short_device_name(const std::string& path);
// The name of the device in use, as the main panel shows it.
std::string port_name();

// A line of text on the message line (row 24) until it goes out of scope;
// what it covered comes back then.
class MessageLine {
public:
    MessageLine() = default;
    explicit MessageLine(const std::string& text) { show(text); }
    ~MessageLine();
    MessageLine(const MessageLine&) = delete;
    MessageLine& operator=(const MessageLine&) = delete;
    bool shown() const { return shown_; }
    void show(const std::string& text);

private:
    bool shown_ = false;
    pc::Cell saved_[pc::kCols];
};

// The serial line of the program: the device of com_port or of -d, looked
// up again at every set-up, so that a changed configuration takes effect.
std::unique_ptr<pc::SerialLine> radio_serial_line();

// Frames.
extern uint8_t commTransData[20];  // the outgoing frame
extern uint8_t eeprom_data[20];    // payload of the last reply, then a zero byte
extern char serial_nr[9];          // the radio's serial number

void gen_xsum();
int tuneStart();  // 1 connected, 0 failed (shown), 2 Esc while waiting for the radio
int tuneEnd();    // 1 when the radio acknowledged the end command

// The two exchanges, on the frame standing in commTransData: a command
// sent until the radio acknowledges it (06 ... 17), and a request whose
// reply of `len` bytes lands in eeprom_data.  1 done, 0 not (shown).
int sendAck();
int sendReceive(int len);

// Tone encoder and signalling off (sent at start-up and on leaving TX Deviation).
void ModeReset();
void ToneReset();

// The one way a command goes to the radio: its bytes (command, aux, n,
// parameters) are put into commTransData with their checksum and sent with
// sendAck.  A command the radio does not acknowledge is sent again, `attempts`
// times in all, unless the technician gives it up with Esc.  1 acknowledged,
// 0 not (each failed attempt has shown its own message).
int send_command(const uint8_t* bytes, size_t len, int attempts = 1);
inline int send_command(std::initializer_list<uint8_t> bytes, int attempts = 1) {
    return send_command(bytes.begin(), bytes.size(), attempts);
}

// What became of a command, from the result of the link operation that sent it.
enum class Outcome { kAcknowledged, kNotTaken, kAbandoned };
Outcome outcome_of(int sent);

// The message line row and text while the radio keeps an exchange waiting.
constexpr int kNoAnswerRow = 24;
constexpr int32_t kNoAnswerAfter = 200;  // hundredths
extern const char* const no_answer_text;

// Set when the last exchange ended because the technician pressed Esc.
extern bool link_abandoned;

// Set when the line went away or could not be set up, or the radio announced
// itself again: whatever radio is on the line now is greeted, and its serial
// number compared with the session's, before the next command goes out.
extern bool line_lost;
// The serial number of another radio found on the line during the session,
// or nullptr.  Nothing is sent while it is set (commands are given up as with
// Esc); the cycle starts again, and tuneStart forgets it.
const char* other_radio();
// No radio in session any more (alignment ended; tests begin afresh).
void forget_radio();

// Set when Ctrl-Break was pressed while the radio was awaited: the keyboard
// is emptied there, but the break is kept for the main loop to answer once
// the exchange is over.
extern bool break_in_wait;
// The warning for such a break (the shell's "Don't do that" notice), and the
// call that gives it once an exchange is over: from the main loop, and from
// an alignment screen after each of its row actions.
extern void (*break_warning)();
void warn_kept_break();

// Width of the lines that say why the port could not be used, and the line
// under them that tells the notice's keys.
constexpr size_t kPortNoticeWidth = 50;
extern const char* const port_notice_keys;

// Live tuning attempts before sendTuneData gives up.
constexpr int kTuneAttempts = 3;
