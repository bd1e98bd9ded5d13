// The link to the radio worked on: the frame going out and the last reply,
// the radio being aligned and what the line has done since, the live
// tuning record, and the exchanges of the alignment protocol over them.  One
// object: the shell makes it where the program is put together and sets it
// (set_link); a test makes a fresh one for itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/frames.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"

class RadioLink {
public:
    RadioLink() = default;
    RadioLink(const RadioLink&) = delete;
    RadioLink& operator=(const RadioLink&) = delete;

    uint8_t commTransData[frames::kFrameMax] = {};  // the outgoing frame
    uint8_t eeprom_data[frames::kFrameMax] = {};    // payload of the last reply, then a zero byte
    char serial_nr[9] = {};                         // the radio's serial number
    tuneDataFormat tuneData{*this};                 // the live tuning command last made

    // The port set up for an exchange: kAnew when the device was opened anew
    // since the last set-up, after which the radio on it may be another one.
    Line setup_line();
    [[nodiscard]] int setup_port();  // 1 ready, -1 port fault

    // The checksum of the frame standing in commTransData, after its bytes.
    void gen_xsum();

    // Opens alignment mode: kAcknowledged when the radio is in it and serial_nr
    // holds its serial number; kAbandoned when the technician pressed Esc while
    // the radio was awaited; kPortProblem when the port could not be set up,
    // kNotTaken when the greeting failed (both shown).
    Outcome tuneStart();
    Outcome tuneEnd();  // kAcknowledged when the radio acknowledged the end command

    // The two exchanges, on the frame standing in commTransData: a command the
    // radio acknowledges (06 ... 17), and a request whose reply of `len` bytes
    // lands in eeprom_data.
    Outcome sendAck();
    Outcome sendReceive(int len);

    // Tone encoder and signalling off (sent at start-up and on leaving TX Deviation).
    Outcome ModeReset();
    Outcome ToneReset();

    // The one way a command goes to the radio: its bytes (command, aux, n,
    // parameters; a frame of link/frames.h) are put into commTransData with
    // their checksum and sent with sendAck.  A command the radio does not
    // acknowledge is sent again, `attempts` times in all, unless the
    // technician gives it up with Esc; a port notice answered with "try
    // again", and the greeting of a radio found anew, use no attempt.  The
    // outcome is that of the last attempt (each failed one has shown its own
    // message).
    Outcome send_command(const uint8_t* bytes, size_t len, int attempts = 1);
    Outcome send_command(const frames::Frame& frame, int attempts = 1) {
        return send_command(frame.data(), frame.size(), attempts);
    }

    // The serial number of another radio found on the line during the session,
    // or nullptr.  Nothing is sent while it is set (commands end with
    // kOtherRadio); the cycle starts again, and tuneStart forgets it.
    [[nodiscard]] const char* other_radio() const { return other_serial_[0] ? other_serial_ : nullptr; }
    // No radio in session any more (alignment ended).
    void forget_radio();

private:
    // The radio of the session: set once tuneStart has read its serial number.
    bool in_session_ = false;
    char session_serial_[9] = {};
    // Set when the line went away or could not be set up, or was opened anew,
    // or the radio announced itself again: whatever radio is on the line now is
    // greeted, and its serial number compared with the session's, before the
    // next command goes out.
    bool line_lost_ = false;
    // The serial number of another radio found on the line; empty when none.
    char other_serial_[9] = {};
    // The openings of the device seen at the last set-up.
    unsigned opens_ = 0;

    int frame_length() const;
    std::optional<Outcome> port_fault();
    Outcome failed(Line how);
    std::optional<Outcome> send_frame(int pause);
    void load_frame(const uint8_t* bytes, size_t len);
    Outcome request(const frames::Frame& frame, int reply_len);
    Outcome greet(char* serial);
    Outcome check_radio();
    Outcome await_ack(bool ending);
    Outcome send_until_taken(const uint8_t* bytes, size_t len, int attempts, bool ending);
};

// The link of the program, as set; set_link gives the one set before.
RadioLink& the_link();
RadioLink* set_link(RadioLink* link);
