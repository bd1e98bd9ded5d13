/*
 * Runs a program against a scripted keyboard and mouse, a virtual clock and an in-process serial
 * peer. One millisecond counter drives all three: reading the clock nudges it and a wait moves it
 * on, while script steps, peer bytes and deadlines are compared with it in hundredths. The serial
 * line reads that same clock, so polling it also lets time pass. Tests queue steps first; the
 * program then alternates between waiting and taking what the wait reported.
 */
#include "pc/headless.h"

#include "pc/terminal_signals.h"

#include <poll.h>
#include <time.h>

#include <algorithm>

namespace pc {

bool HeadlessSerial::setup() {
    ++setups;
    if (!peer_ || !peer_->present()) {
        error_ = "no such device";
        open_ = nullptr;
        return false;
    }
    // Setting up the same present peer twice counts one open. A failed set-up clears open_, so
    // that peer counts again when it returns.
    if (open_ != peer_) ++opens_;
    open_ = peer_;
    error_.clear();
    after_setup_ = peer_->setup_status();
    return true;
}

uint8_t HeadlessSerial::status() {
    uint8_t s = lsr::THRE | lsr::TEMT;
    // A line whose device has gone reports what the real one does: nothing
    // will come.
    if (peer_ && !peer_->present()) return s | lsr::Timeout;
    if (peer_) {
        int32_t now = pc_.clock();
        int32_t t = peer_->next_ready(now);
        if (t >= 0 && t <= now) s |= lsr::DataReady;
        // Set-up error bits are reported by one status read and then cleared.
        s |= after_setup_;
        after_setup_ = 0;
    }
    return s;
}

uint8_t HeadlessSerial::receive(uint8_t& byte) {
    byte = 0;
    if (!peer_) return lsr::Timeout;
    uint8_t st = 0;
    if (!peer_->take(byte, st, pc_.clock())) return lsr::Timeout;
    return st;
}

bool HeadlessSerial::transmit(uint8_t byte) {
    // Recorded even when no peer is there to get the byte.
    sent.push_back(byte);
    if (!peer_ || !peer_->present()) return false;
    peer_->from_pc(byte, pc_.clock());
    return true;
}

HeadlessPc::HeadlessPc() { video.clear(); }

int32_t HeadlessPc::clock() {
    ms_ += read_step_ms;
    tick_seconds();
    return ms_ / 10;
}

void HeadlessPc::tick_seconds() {
    int32_t s = ms_ / 1000;
    if (s != last_second_) {
        // Stored before the callback, which may read the clock and so come back here. A jump over
        // several seconds, say from 900 to 3500 ms, gives one call.
        last_second_ = s;
        if (on_second) on_second();
    }
}

// Only the front step counts: one queued with time 0 behind a step for 500 waits until that one is
// taken.
bool HeadlessPc::input_pending() { return !script_.empty() && script_.front().at <= ms_ / 10; }

bool HeadlessPc::read_input(Input& ev) {
    if (!input_pending()) return false;
    if (keep_frames) frames.push_back(video);
    ev = script_.front().ev;
    script_.pop_front();
    return true;
}

// Whatever is due is returned before the clock moves, input ahead of serial and both ahead of the
// deadline, so a deadline already past still reports waiting input.
Pc::Wake HeadlessPc::wait(int32_t deadline, bool serial, bool input, Watch also) {
    ++waits;
    flush();
    for (;;) {
        int32_t now = ms_ / 10;
        if (small_quit_at_ >= 0 && now >= small_quit_at_) {
            // Disarmed before the throw, so a later wait does not quit again.
            small_quit_at_ = -1;
            terminal_signals::last_words(terminal_signals::kQuitTooSmall);
            throw QuitAtSmallTerminal{};
        }
        if (input && input_pending()) return kInputReady;
        int32_t next_serial = -1;
        if (serial && serial_line.peer()) {
            next_serial = serial_line.peer()->next_ready(now);
            if (next_serial >= 0 && next_serial <= now) return kSerialReady;
        }
        if (deadline >= 0 && now >= deadline) return kTimedOut;
        if (also.fd >= 0) {
            // A real descriptor (an instrument on 127.0.0.1) is waited for in
            // real time, up to the next thing of the script; the clock then
            // moves on by the time waited.
            int32_t next = deadline;
            if (input && !script_.empty() && (next < 0 || script_.front().at < next)) next = script_.front().at;
            if (small_quit_at_ >= 0 && (next < 0 || small_quit_at_ < next)) next = small_quit_at_;
            int ms = next < 0 ? 60000 : std::max(0, next * 10 - ms_);
            pollfd p{also.fd, also.events, 0};
            timespec t0, t1;
            clock_gettime(CLOCK_MONOTONIC, &t0);
            int r = ::poll(&p, 1, ms);
            clock_gettime(CLOCK_MONOTONIC, &t1);
            int32_t took = static_cast<int32_t>((t1.tv_sec - t0.tv_sec) * 1000 + (t1.tv_nsec - t0.tv_nsec) / 1000000);
            if (r > 0) {
                ms_ += took;
                tick_seconds();
                return kWatchReady;
            }
            // Poll counts whole milliseconds and may measure short: from 470 ms towards 50
            // hundredths, 29 ms would leave the clock at 49, so it is raised to 500.
            ms_ = next < 0 ? ms_ + took : std::max(ms_ + took, next * 10);
            tick_seconds();
            continue;
        }
        // Jump to the earliest thing that can happen.
        int32_t next = deadline;
        if (input && !script_.empty() && (next < 0 || script_.front().at < next)) next = script_.front().at;
        if (next_serial >= 0 && (next < 0 || next_serial < next)) next = next_serial;
        if (small_quit_at_ >= 0 && (next < 0 || small_quit_at_ < next)) next = small_quit_at_;
        if (next < 0) {
            if (strict)
                throw ScriptExhausted("the program waits for input the script does not have; screen:\n" +
                                      video.dump());
            return kTimedOut;
        }
        if (next > now) ms_ = next * 10;
        tick_seconds();
    }
}

void HeadlessPc::push(const Input& ev, int32_t at) { script_.push_back(Step{ev, at}); }

void HeadlessPc::key(uint16_t word, int32_t at) {
    Input ev;
    ev.type = kKey;
    // Words from 0x8000 up turn negative here but keep their bits.
    ev.code = static_cast<int16_t>(word);
    push(ev, at);
}

void HeadlessPc::keys(const std::string& text) {
    for (unsigned char c : text) key(key::of_char(c));
}

void HeadlessPc::mouse(int16_t code, int col, int row, int16_t buttons, int32_t at) {
    Input ev;
    ev.type = kMouse;
    ev.code = code;
    ev.col = static_cast<int16_t>(col);
    ev.row = static_cast<int16_t>(row);
    ev.buttons = buttons;
    push(ev, at);
}

void HeadlessPc::ctrl_break(int32_t at) {
    Input ev;
    ev.type = kBreak;
    push(ev, at);
}

}  // namespace pc
