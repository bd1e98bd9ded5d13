// The simulated QM-4400 in alignment mode: bytes in, bytes out with the time
// they are ready, the radio's state, a log of every frame, and switches for
// the faults a real radio and lead show.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct Faults {
    bool noack = false;     // commands are never acknowledged
    int late_ms = 0;        // acknowledgements come this much later
    bool noise = false;     // noise bytes around replies and acknowledgements
    bool badsum = false;    // replies carry a wrong checksum
    bool minus1 = false;    // replies start with the command minus one
    bool silent = false;    // the radio says nothing at all
    int hangup_after = -1;  // the line goes away when frame N + 1 arrives
    int mute_after = -1;    // the radio answers N frames, then never again (it has died)
};

// Bytes as upper-case hex pairs with a blank between them, as the log shows them.
std::string hex(const std::vector<uint8_t>& bytes);

// Sets the fault a --fault NAME[=VALUE] option names; false for an unknown one.
bool parse_fault(const std::string& spec, Faults& faults);

// What a code of sub-command 85 means in the signalling mode the radio is
// in: "DTMF key 5", "five-tone count 690 (1000.0 Hz)".
std::string signalling_code(int mode, const std::vector<uint8_t>& code);

struct LogEntry {
    enum Kind { kSetup, kToRadio, kFromRadio, kNoise, kEvent };
    int64_t ms = 0;      // first byte (set-up: when the line was set up)
    int64_t end_ms = 0;  // last byte (from the radio: when the PC took it)
    Kind kind = kSetup;
    std::vector<uint8_t> bytes;
    std::string note;    // what the radio made of it
};

// The radio's state as the program has set it.
struct RadioState {
    int channel = 2;             // test channel 1..3
    int wide = 1;
    uint32_t test_hz[3] = {};    // test frequencies set by selectors 11..13
    std::map<int, int> values[3];  // selector -> byte, per test channel
    std::map<int, int> latest;     // selector -> byte, the last one set on any channel
    // Level 1..3, per test channel; -1 until the program has set it.
    int power[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    int tx_level = 1;            // the power level set last: the one that transmits
    int mic_selector = 0x47;     // the microphone sensitivity set last ('G' high, 'H' low)
    std::vector<uint8_t> tone_encoder;  // parameters of sub-command 82
    int signalling = -1;         // mode set by sub-command 84
    int fsk_rate = -1;           // set by sub-command 83: 0 1200, 1 2400, 2 off
    bool fsk_on = false;         // FSK sent since signalling was last set (84 switches it off)
    std::vector<uint8_t> code;   // parameters of sub-command 85 (a DTMF key or five-tone code)
    bool ended = false;          // the end command was received
};

class RadioEngine {
public:
    explicit RadioEngine(std::string serial = "QM440001");

    Faults faults;
    int64_t announce_delay_ms = 1500;  // from power on (or the program's last word) to a 21
    int64_t announce_every_ms = 500;   // repeated until the program speaks
    // In alignment mode, the program's line set up and then this long silent
    // (it waits at its connection prompt, its cycle started again): the
    // technician switches the radio off and on.  -1: never.
    int64_t reannounce_after_ms = 2000;

    // Switches the radio on at `now` (the announcements count from here).
    void power_on(int64_t now_ms);
    // A byte from the PC.
    void from_pc(uint8_t byte, int64_t now_ms);
    // The PC set its line up: bytes already waiting in its receiver are dropped.
    void line_setup(int64_t now_ms);
    // When the next byte for the PC is ready, or -1 for none.
    int64_t next_ready(int64_t now_ms) const;
    // The byte ready at `now`, with its line-status error bits.
    bool take(uint8_t& byte, uint8_t& status, int64_t now_ms);
    bool hung_up() const { return hung_up_; }
    // The program has read the serial number and alignment has not ended.
    bool in_session() const { return in_session_; }

    const std::vector<LogEntry>& log() const { return log_; }
    // Called with every entry as it is made (the frame log file).
    std::function<void(const LogEntry&)> on_log;
    // One line of the frame log: "<ms> ms  > <hex>  <note>".
    static std::string format(const LogEntry& entry);
    // Frames received from the PC, as bytes.
    std::vector<std::vector<uint8_t>> frames() const;

    RadioState state;
    const std::string& serial() const { return serial_; }

private:
    struct Out {
        uint8_t byte;
        int64_t at;
        size_t entry;  // log entry of the reply it belongs to, or npos
        bool last;
    };
    void take_byte(uint8_t byte, int64_t now);
    void switched_off_and_on(int64_t now);
    void handle_frame(int64_t now);
    void answer(const std::vector<uint8_t>& reply, int64_t at, const std::string& note);
    void acknowledge(int64_t at, const std::string& note);
    void queue(const std::vector<uint8_t>& bytes, int64_t at, size_t entry);
    void note(LogEntry::Kind kind, int64_t ms, std::vector<uint8_t> bytes, std::string text);
    std::string apply(const std::vector<uint8_t>& frame);

    std::string serial_;
    std::deque<Out> out_;
    std::vector<uint8_t> rx_;
    int64_t rx_last_ = 0;
    int64_t rx_first_ = 0;
    bool in_session_ = false;  // the program has read the serial number
    bool powered_ = false;
    int64_t next_announce_ = -1;
    int64_t switch_off_at_ = -1;  // the silence after a line set-up in alignment mode ends here
    int frames_ = 0;
    bool hung_up_ = false;
    bool dead_ = false;  // mute_after: it answers nothing more, not even with an announcement
    std::vector<LogEntry> log_;
};

}  // namespace sim
