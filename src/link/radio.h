// The link to the radio: the serial port and the program's timing services,
// and what became of an operation of the alignment protocol (whose frames
// are link/frames.h's, and whose exchanges, with the state of the radio
// worked on, are the link object's, link/radio_link.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Serial port and timing.
[[nodiscard]] int send_byte(uint8_t b);    // 1 sent, 0 the transmitter did not take it within 0.5 s
[[nodiscard]] int wait_byte(uint8_t& out); // 0 byte, -1 line error, 2 Esc
[[nodiscard]] int poll_byte(uint8_t& out); // 0 byte, 1 line error or nothing within the receive time-out, 2 Esc
void busy_pause(int n);      // n units of count_10ms passes
void delay(int16_t ms);      // ms / 10 hundredths, truncated
[[nodiscard]] int chk_ESC_Key();           // 1 when an Esc was waiting; other keys are dropped
void chirp();

// The same transfers as the exchanges see them: also whether the line has
// gone away (or, at a set-up, was opened anew, RadioLink::setup_line), after
// which the radio on it may be another one.
enum class [[nodiscard]] Line {
    kOk,      // set up, sent, or a byte received
    kAnew,    // set up, on a device opened anew
    kFailed,  // not taken within 0.5 s, or a byte with a line error
    kGone,    // the device has gone, or the port could not be set up
    kEsc,     // the technician pressed Esc
};
Line send_line_byte(uint8_t b);
// One byte of an exchange whose frame went out at `since` (clock
// hundredths): the no-answer message counts from then, so bytes that are not
// the answer do not keep it away.
Line await_byte(uint8_t& out, int32_t since);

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

// What became of a link operation.
enum class [[nodiscard]] Outcome {
    kAcknowledged,  // the radio took it: a command acknowledged, a request answered, the radio greeted
    kNotTaken,      // not taken: no acknowledgement, a line error, a wrong reply (the error box has said so)
    kAbandoned,     // given up with Esc, while the radio was awaited or on the port notice
    kLineGone,      // the line went away during the exchange (the error box has said so)
    kPortProblem,   // the port could not be set up (the port notice has said so), and was not given up there
    kGreetFirst,    // not sent or not taken: the radio announced itself, or the line was opened anew, and is
                    // greeted before it gets the frame
    kOtherRadio,    // another radio is on the line (named): nothing more is sent
};
// Given up with Esc, or stopped by another radio on the line: the rest of the
// technician's action sends nothing.
inline bool given_up(Outcome o) { return o == Outcome::kAbandoned || o == Outcome::kOtherRadio; }

// The message line's wait: the radio has kept an exchange waiting this long
// (hundredths) when the technician is told so.
constexpr int32_t kNoAnswerAfter = 200;

// A Ctrl-Break pressed while the radio was awaited is kept by the link's UI
// (link/linkUi.h) until the exchanges of a command are over; this answers
// it then: from the main loop, and from an alignment screen after each of
// its row actions.
void warn_kept_break();

// Live tuning attempts before sendTuneData gives up.
constexpr int kTuneAttempts = 3;
