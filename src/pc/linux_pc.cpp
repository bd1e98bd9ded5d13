#include "pc/linux_pc.h"

#include "pc/terminal_signals.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace pc {

namespace {

LinuxPc* g_live = nullptr;
struct termios g_found_tty;  // as the terminal was found, before curses took it

void shutdown_at_exit() {
    if (g_live) g_live->shutdown();
}

// The line until the shell hands in the real one.
class NoSerialLine : public SerialLine {
public:
    bool setup() override { return false; }
    uint8_t status() override { return 0; }
    uint8_t receive(uint8_t& byte) override {
        byte = 0;
        return lsr::Timeout;
    }
    bool transmit(uint8_t) override { return false; }
    std::string error_text() const override { return "no serial line"; }
};

int64_t wall_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// poll() failing for another reason than a signal should not happen; sleep
// a little rather than spin.
void pause_after_poll_error() {
    struct timespec ts = {0, 10 * 1000 * 1000};
    nanosleep(&ts, nullptr);
}

// Bells closer together than this are one burst and ring once.
constexpr int64_t kBellGapMs = 200;

}  // namespace

LinuxPc::LinuxPc() : serial_(std::make_unique<NoSerialLine>()), start_(std::chrono::steady_clock::now()) {}

LinuxPc::~LinuxPc() { shutdown(); }

std::unique_ptr<LinuxPc> make_linux_pc() {
    if (g_live) {
        std::fprintf(stderr, "talvo: the terminal is already in use\n");
        return nullptr;
    }
    std::unique_ptr<LinuxPc> p(new LinuxPc());
    std::string error;
    if (!p->start(error)) {
        std::fprintf(stderr, "talvo: %s\n", error.c_str());
        return nullptr;
    }
    static bool at_exit_registered = false;
    if (!at_exit_registered) {
        // A program that ends with exit() gets the terminal back too.
        std::atexit(shutdown_at_exit);
        at_exit_registered = true;
    }
    return p;
}

bool LinuxPc::start(std::string& error) {
    bool have_tty = tcgetattr(STDIN_FILENO, &g_found_tty) == 0;
    if (!term_.open(error)) return false;
    struct termios running;
    if (have_tty && tcgetattr(STDIN_FILENO, &running) != 0) have_tty = false;
    terminal_signals::install(term_.reset_sequence(), term_.resume_sequence(), have_tty ? &g_found_tty : nullptr,
                              have_tty ? &running : nullptr);

    decoder_.set_utf8(term_.utf8());
    video.clear();
    renderer_.invalidate();
    last_second_ = wall_ms() / 1000;
    g_live = this;
    running_ = true;
    return true;
}

void LinuxPc::shutdown() {
    if (!running_) return;
    running_ = false;
    terminal_signals::last_words(terminal_signals::kShutDown);
    terminal_signals::remove();
    term_.close();
    tcsetattr(STDIN_FILENO, TCSANOW, &g_found_tty);
    if (g_live == this) g_live = nullptr;
}

void LinuxPc::set_serial(std::unique_ptr<SerialLine> line) {
    if (line) serial_ = std::move(line);
}

int64_t LinuxPc::now_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now() - start_).count();
}

int32_t LinuxPc::clock() { return static_cast<int32_t>(now_ms() / 10); }

int32_t LinuxPc::time_of_day() {
    // From the same clock as the second boundary the wait wakes at: time()
    // reads a coarser clock that can still be in the last second there.
    time_t t = static_cast<time_t>(wall_ms() / 1000);
    struct tm tm;
    localtime_r(&t, &tm);
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

bool LinuxPc::too_small() const { return term_.rows() < kRows || term_.cols() < kCols; }

void LinuxPc::flush() {
    if (!running_ || too_small()) return;
    renderer_.flush(video);
    screen_shown_ = true;
}

void LinuxPc::set_mode(int) {
    // A terminal has no video modes; what is left of a mode set is a clean screen.
    video.clear();
    video.cursor_row = video.cursor_col = 0;
    video.cursor_visible = true;
    video.cursor_shape = 0;
    renderer_.invalidate();
}

void LinuxPc::check_resize() {
    if (!terminal_signals::take_resized()) return;
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        term_.resize(ws.ws_row, ws.ws_col);
    renderer_.invalidate();
}

void LinuxPc::check_second() {
    int64_t s = wall_ms() / 1000;
    if (s == last_second_) return;
    last_second_ = s;
    if (on_second) on_second();
}

void LinuxPc::hung_up() {
    // Nobody is left to read the screen: end, rather than poll a dead terminal for ever.
    terminal_signals::last_words(terminal_signals::kTerminalGone);
    shutdown();
    std::exit(1);
}

void LinuxPc::read_tty(KeyDecoder& into) {
    uint8_t buf[512];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        into.feed(buf, static_cast<size_t>(n), now_ms());
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    hung_up();  // end of file or EIO: the terminal has gone
}

void LinuxPc::pump_input() {
    if (!running_) return;
    for (int i = 0; i < 8; ++i) {
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        int r = poll(&p, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if (p.revents & POLLIN) {
            read_tty(decoder_);
        } else {
            hung_up();
        }
    }
    decoder_.tick(now_ms());
}

bool LinuxPc::input_pending() {
    pump_input();
    return !decoder_.empty();
}

bool LinuxPc::read_input(Input& ev) {
    pump_input();
    return decoder_.pop(ev);
}

void LinuxPc::ring_bell() {
    int64_t now = now_ms();
    if (now - last_bell_ms_ >= kBellGapMs) term_.bell();
    last_bell_ms_ = now;
}

void LinuxPc::beep(int ms) {
    int64_t now = now_ms();
    ring_bell();
    if (ms > 0) wait_ms(now + ms, false, false);
    last_bell_ms_ = now_ms();
}

Pc::Wake LinuxPc::wait(int32_t deadline, bool serial, bool input, Watch also) {
    return wait_ms(deadline < 0 ? -1 : static_cast<int64_t>(deadline) * 10, serial, input, also);
}

Pc::Wake LinuxPc::wait_ms(int64_t deadline, bool serial, bool input, Watch also) {
    for (;;) {
        check_resize();
        if (running_ && too_small()) wait_until_big_enough();
        check_second();
        flush();
        int64_t now = now_ms();
        if (input) {
            decoder_.tick(now);
            if (!decoder_.empty()) return kInputReady;
        }
        if (deadline >= 0 && now >= deadline) return kTimedOut;

        int64_t timeout = deadline >= 0 ? deadline - now : -1;
        auto no_later_than = [&timeout](int64_t t) {
            if (t < 0) t = 0;
            if (timeout < 0 || t < timeout) timeout = t;
        };
        // A little past the second's boundary, so the clock has surely turned over.
        if (on_second) no_later_than(1000 - wall_ms() % 1000 + 2);
        int64_t esc = decoder_.deadline_ms();
        if (input && esc >= 0) no_later_than(esc - now);

        Wake woke = poll_step(timeout, serial ? serial_->poll_fd() : -1, decoder_, also);
        if (woke != kTimedOut) {
            // A hang-up or error on the line wakes the reader too, who then sees the failure.
            if (input) {
                decoder_.tick(now_ms());
                if (!decoder_.empty()) return kInputReady;
            }
            return woke;
        }
    }
}

Pc::Wake LinuxPc::poll_step(int64_t timeout, int serial_fd, KeyDecoder& into, Watch also) {
    struct pollfd fds[4];
    nfds_t n = 0;
    int tty_at = running_ ? static_cast<int>(n) : -1;
    if (tty_at >= 0) fds[n++] = {STDIN_FILENO, POLLIN, 0};
    int wake = terminal_signals::wake_fd();
    int wake_at = wake >= 0 ? static_cast<int>(n) : -1;
    if (wake_at >= 0) fds[n++] = {wake, POLLIN, 0};
    int serial_at = serial_fd >= 0 ? static_cast<int>(n) : -1;
    if (serial_at >= 0) fds[n++] = {serial_fd, POLLIN, 0};
    int also_at = also.fd >= 0 ? static_cast<int>(n) : -1;
    if (also_at >= 0) fds[n++] = {also.fd, also.events, 0};

    // The line's own work once it has been quiet (a trace's burst) comes due within this wait.
    int32_t idle_due = serial_->idle_due();
    if (idle_due >= 0) {
        int64_t until = static_cast<int64_t>(idle_due) * 10 - now_ms();
        if (until < 0) until = 0;
        if (timeout < 0 || until < timeout) timeout = until;
    }
    int ms = timeout < 0 ? -1 : timeout > 1000000 ? 1000000 : static_cast<int>(timeout);
    int r = poll(fds, n, ms);
    if (idle_due >= 0 && clock() >= idle_due) serial_->idle();
    if (r < 0) {
        if (errno != EINTR) pause_after_poll_error();
        return kTimedOut;
    }
    if (wake_at >= 0 && fds[wake_at].revents) terminal_signals::drain_wake();
    if (tty_at >= 0) {
        if (fds[tty_at].revents & POLLIN)
            read_tty(into);
        else if (fds[tty_at].revents & (POLLHUP | POLLERR | POLLNVAL))
            hung_up();
    }
    if (serial_at >= 0 && (fds[serial_at].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return kSerialReady;
    if (also_at >= 0 && fds[also_at].revents) return kWatchReady;
    return kTimedOut;
}

void LinuxPc::show_small_message(const std::string& hold) {
    char text[400];
    std::snprintf(text, sizeof text, "TALVO needs a terminal of at least %d x %d characters; this one is %dx%d.\n%s",
                  kCols, kRows, term_.cols(), term_.rows(),
                  hold.empty() ? "Enlarge it, or press Esc to quit." : hold.c_str());
    term_.show_message(text);
}

void LinuxPc::wait_until_big_enough() {
    // What the terminal sent before it shrank was typed on the screen then
    // shown and stays queued for it, an Esc too (one still waiting to be told
    // from a sequence as well).  Only what is typed at the message is its
    // answer, and that is not for the program.
    if (screen_shown_) pump_input();
    KeyDecoder answers;
    answers.set_utf8(term_.utf8());
    int shown_rows = -1, shown_cols = -1;
    std::string hold;
    for (;;) {
        check_resize();
        if (!too_small()) {
            renderer_.invalidate();
            return;
        }
        std::string now_hold = small_terminal_hold ? small_terminal_hold() : std::string();
        if (term_.rows() != shown_rows || term_.cols() != shown_cols || now_hold != hold) {
            shown_rows = term_.rows();
            shown_cols = term_.cols();
            hold = now_hold;
            show_small_message(hold);
        }
        int64_t esc = answers.deadline_ms();
        int64_t now = now_ms();
        poll_step(esc < 0 ? -1 : esc > now ? esc - now : 0, -1, answers);
        answers.tick(now_ms());
        Input ev;
        while (answers.pop(ev)) {
            if (ev.type != kKey || static_cast<uint16_t>(ev.code) != key::Esc) continue;
            if (small_terminal_hold && !small_terminal_hold().empty()) {
                // Ending now would lose what only the radio holds: the terminal must grow.
                ring_bell();
                continue;
            }
            terminal_signals::last_words(terminal_signals::kQuitTooSmall);
            shutdown();
            std::fprintf(stderr, "talvo: the terminal is smaller than %d x %d characters\n", kCols, kRows);
            // Back through the program's calls, so that the shell ends it as
            // it ends every cycle.
            throw QuitAtSmallTerminal{};
        }
    }
}

}  // namespace pc
