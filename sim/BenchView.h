// The bench at a glance, on the simulator's own terminal: PTT, channel and
// frequency, bandwidth, what the meters read, and keys for PTT and the
// generators.  Plain ANSI escapes; only the lines that changed are written.
#pragma once

#include <termios.h>

#include <functional>
#include <string>
#include <vector>

#include "BenchModel.h"
#include "RadioEngine.h"

namespace sim {

class BenchView : public PollSource {
public:
    // `line` names the radio's line as the panel shows it; `quit` is called
    // for the q key.
    BenchView(BenchModel& model, const RadioEngine& engine, std::string line, std::function<void()> quit);
    ~BenchView() override;
    BenchView(const BenchView&) = delete;
    BenchView& operator=(const BenchView&) = delete;

    // Takes the terminal on `in` and `out` (raw keys, the alternate screen);
    // false with `error` set when they are not a terminal.
    bool open(int in, int out, std::string& error);
    // Gives the terminal back as it was (also done on destruction).
    void close();
    // The terminal was resized: everything is drawn again.
    void redraw_all() { drawn_.clear(); full_ = true; }

    void fds(std::vector<pollfd>& out) override;
    void ready(const pollfd* fds, size_t n, int64_t now_ms) override;
    int64_t next_deadline(int64_t now_ms) override;

    // The panel's lines as they stand at `now` (what the terminal shows).
    std::vector<std::string> panel(int64_t now_ms);
    // Keys as the terminal sends them ("p", "\x1b[A"), several at once.
    void keys(const std::string& bytes);

private:
    void key(const std::string& one);
    void draw(int64_t now);

    BenchModel& model_;
    const RadioEngine& engine_;
    std::string line_;
    std::function<void()> quit_;
    int in_ = -1, out_ = -1;
    bool have_tty_ = false, full_ = true;
    termios saved_{};
    std::vector<std::string> drawn_;
};

}  // namespace sim
