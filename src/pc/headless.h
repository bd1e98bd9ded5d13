// The headless PC for tests: the same cells without a terminal, a script of
// input events, a virtual clock and a serial line with a peer in-process.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace pc {

// The far end of the headless serial line (the simulated radio in tests).
class SerialPeer {
public:
    virtual ~SerialPeer() = default;
    // A byte the PC wrote, at clock `now` (hundredths).
    virtual void from_pc(uint8_t byte, int32_t now) = 0;
    // When the next byte for the PC will be ready (hundredths), or -1 for none.
    virtual int32_t next_ready(int32_t now) = 0;
    // Take the byte that is ready at `now`; `status` gets its line-status error
    // bits (0 for a clean byte).  False when none is ready.
    virtual bool take(uint8_t& byte, uint8_t& status, int32_t now) = 0;
    // Whether the line can be set up (false: a missing device).
    virtual bool present() { return true; }
    // Line status error bits reported right after set-up (a break, a framing error).
    virtual uint8_t setup_status() { return 0; }
};

// Thrown when the program waits for input that the script does not have:
// the test fails with the screen in the message instead of hanging.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessPc;

class HeadlessSerial : public SerialLine {
public:
    explicit HeadlessSerial(HeadlessPc& pc) : pc_(pc) {}
    void attach(SerialPeer* peer) { peer_ = peer; }
    SerialPeer* peer() const { return peer_; }
    bool setup() override;
    // A peer set up for the first time, or again after it was missing, is a
    // device opened anew.
    unsigned opens() const override { return opens_; }
    uint8_t status() override;
    uint8_t receive(uint8_t& byte) override;
    bool transmit(uint8_t byte) override;
    std::string error_text() const override { return error_; }

    int setups = 0;              // how often setup() was called
    std::vector<uint8_t> sent;   // every byte the PC wrote

private:
    HeadlessPc& pc_;
    SerialPeer* peer_ = nullptr;
    SerialPeer* open_ = nullptr;  // the peer of the last set-up that found it
    unsigned opens_ = 0;
    std::string error_;
    uint8_t after_setup_ = 0;
};

class HeadlessPc : public Pc {
public:
    HeadlessPc();

    // Clock: kept in milliseconds; every reading moves it by `read_step_ms`
    // so that loops that read the clock end; a wait jumps to its deadline.
    int32_t clock() override;
    int32_t now_ms() const { return ms_; }
    void advance_ms(int32_t ms) { ms_ += ms; }
    int read_step_ms = 1;

    Wake wait(int32_t deadline, bool serial, bool input = true, Watch also = Watch{-1, 0}) override;
    bool input_pending() override;
    bool read_input(Input& ev) override;
    void beep(int ms) override { beeps.push_back(ms); }
    SerialLine& serial() override { return serial_line; }
    void set_mode(int mode) override { modes.push_back(mode); video.clear(); }
    void flush() override { ++flushes; }
    int32_t time_of_day() override { return 12 * 3600 + ms_ / 1000; }

    // The script.  An event becomes available when the clock reaches `at`
    // (hundredths; 0 = at once, in order).
    void key(uint16_t word, int32_t at = 0);
    void keys(const std::string& text);  // printable characters as their BIOS words
    void mouse(int16_t code, int col, int row, int16_t buttons = 0, int32_t at = 0);
    void ctrl_break(int32_t at = 0);
    // The terminal made too small and Esc pressed at its message at `at`:
    // the first wait from then on says the last words and throws
    // QuitAtSmallTerminal, as the terminal's PC does.
    void quit_at_small_terminal(int32_t at = 0) { small_quit_at_ = at; }
    void push(const Input& ev, int32_t at = 0);
    size_t script_left() const { return script_.size(); }

    // When true (the default) a wait without deadline that nothing can end
    // throws ScriptExhausted; set false to let such a wait return kTimedOut.
    bool strict = true;

    // With keep_frames, every input event taken keeps a copy of the screen
    // as it stood then (what the technician saw when pressing the key).
    bool keep_frames = false;
    std::vector<Video> frames;
    // The screen when the last event was taken (the current one when none was kept).
    const Video& last_frame() const { return frames.empty() ? video : frames.back(); }

    HeadlessSerial serial_line{*this};
    std::vector<int> beeps;
    std::vector<int> modes;
    int flushes = 0;
    int waits = 0;

private:
    struct Step {
        Input ev;
        int32_t at;
    };
    std::deque<Step> script_;
    int32_t small_quit_at_ = -1;
    int32_t ms_ = 0;
    int32_t last_second_ = 0;
    void tick_seconds();
};

}  // namespace pc
