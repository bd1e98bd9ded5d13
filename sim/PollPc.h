// A PC without a screen or keyboard of its own, on real time: its wait
// blocks in poll() on the serial line.  For running the program's link
// against the simulated radio on a pseudo-terminal (tests, benchmarks).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include "pc/pc.h"

namespace sim {

class PollPc : public pc::Pc {
public:
    explicit PollPc(pc::SerialLine& line);

    int32_t clock() override;
    Wake wait(int32_t deadline, bool serial, bool input = true, pc::Watch also = pc::Watch{-1, 0}) override;
    bool input_pending() override;
    bool read_input(pc::Input& ev) override;
    void beep(int ms) override { beeps.push_back(ms); }
    pc::SerialLine& serial() override { return line_; }
    void set_mode(int) override {}
    void flush() override {}
    int32_t time_of_day() override;

    // A key that arrives `after_ms` from now.
    void key(uint16_t word, int32_t after_ms);
    // Milliseconds since construction.
    int64_t now_ms() const;

    std::vector<int> beeps;
    int waits = 0;
    // Called as each wait begins (tests look at the screen then).
    std::function<void()> on_wait;

private:
    struct Timed {
        pc::Input ev;
        int64_t at_ms;
    };
    pc::SerialLine& line_;
    std::chrono::steady_clock::time_point start_;
    std::deque<Timed> input_;
};

}  // namespace sim
