// The PC on a Linux terminal: the cells drawn through curses, keys and the
// mouse decoded from the terminal's bytes, a steady clock, the bell, and the
// serial line the shell hands in.  Every wait blocks in poll().
//
// Curses only draws.  The terminal's bytes are read here, straight from
// standard input when poll() says so, and decoded by KeyDecoder: one table
// for every terminal, testable without one, and the wait stays one poll()
// over the terminal, the serial line and the resize signal.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "pc/keydecoder.h"
#include "pc/linux_curses_terminal.h"
#include "pc/pc.h"
#include "pc/renderer.h"

namespace pc {

class LinuxPc : public Pc {
public:
    ~LinuxPc() override;
    LinuxPc(const LinuxPc&) = delete;
    LinuxPc& operator=(const LinuxPc&) = delete;

    // Takes over the terminal.  Null, with the reason on standard error,
    // when there is no terminal to take.  Only one may exist at a time.
    friend std::unique_ptr<LinuxPc> make_linux_pc();

    // The serial line the radio is on.  Until one is given, every set-up
    // fails with "no serial line".
    void set_serial(std::unique_ptr<SerialLine> line);

    // Gives the terminal back as it was (also done by the destructor, at
    // exit() and on a fatal signal).  Safe to call more than once.
    void shutdown();

    // Asked at the message shown while the terminal is below 80x25: why Esc
    // may not end the program there (shown in place of the offer to quit),
    // or empty when it may.
    std::function<std::string()> small_terminal_hold;

    int32_t clock() override;
    Wake wait(int32_t deadline, bool serial, bool input = true, Watch also = Watch{-1, 0}) override;
    bool input_pending() override;
    bool read_input(Input& ev) override;
    void beep(int ms) override;
    SerialLine& serial() override { return *serial_; }
    void set_mode(int mode) override;
    void flush() override;
    int32_t time_of_day() override;

private:
    LinuxPc();
    bool start(std::string& error);
    int64_t now_ms() const;
    Wake wait_ms(int64_t deadline_ms, bool serial, bool input, Watch also = Watch{-1, 0});
    // One poll over the terminal, the wake pipe and (serial_fd >= 0) the serial
    // line, for up to `timeout` ms (negative: no limit); what the terminal
    // sent goes to `into`.  kSerialReady when the serial line is ready for its
    // reader, kWatchReady when `also` is, else kTimedOut.
    Wake poll_step(int64_t timeout, int serial_fd, KeyDecoder& into, Watch also = Watch{-1, 0});
    // Reads what the terminal has sent, without blocking.
    void pump_input();
    // Reads once from the terminal (poll said it is readable).
    void read_tty(KeyDecoder& into);
    void check_resize();
    void check_second();
    // The terminal is below 80x25: a message until it is big enough, or
    // Esc (unless small_terminal_hold gives a reason), which throws
    // QuitAtSmallTerminal.
    void wait_until_big_enough();
    void show_small_message(const std::string& hold);
    bool too_small() const;
    [[noreturn]] void hung_up();
    // The bell, once for a burst of rings.
    void ring_bell();

    CursesTerminal term_;
    Renderer renderer_{term_};
    KeyDecoder decoder_;
    std::unique_ptr<SerialLine> serial_;
    std::chrono::steady_clock::time_point start_;
    int64_t last_second_ = 0;
    int64_t last_bell_ms_ = -1000000;
    bool running_ = false;
    bool screen_shown_ = false;  // the cells have been on the terminal
};

std::unique_ptr<LinuxPc> make_linux_pc();

}  // namespace pc
