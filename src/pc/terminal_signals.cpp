#include "pc/terminal_signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace pc::terminal_signals {

namespace {

// What a handler needs, prepared beforehand: it may only write() and tcsetattr().
char g_reset[512];
size_t g_reset_len = 0;
char g_resume[256];
size_t g_resume_len = 0;
struct termios g_found_tty;    // as the terminal was found
struct termios g_running_tty;  // as the program runs it
volatile sig_atomic_t g_restore_armed = 0;
volatile sig_atomic_t g_resized = 0;
int g_wake[2] = {-1, -1};  // the resize handler wakes the poll through this pipe

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void (*g_last_words[4])(int) = {};
volatile sig_atomic_t g_last_words_count = 0;

void copy_prepared(const std::string& s, char* to, size_t room, size_t& len) {
    len = s.size() < room ? s.size() : room;
    std::memcpy(to, s.data(), len);
}

void restore_terminal_from_signal() {
    if (!g_restore_armed) return;
    g_restore_armed = 0;
    ssize_t r = ::write(STDOUT_FILENO, g_reset, g_reset_len);
    (void)r;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_found_tty);
}

void on_fatal_signal(int sig) {
    int saved_errno = errno;
    last_words(sig);
    restore_terminal_from_signal();
    // Die of the same signal, so the parent sees what happened.
    signal(sig, SIG_DFL);
    raise(sig);
    errno = saved_errno;
}

void wake_the_wait() {
    g_resized = 1;
    if (g_wake[1] >= 0) {
        ssize_t r = ::write(g_wake[1], "w", 1);
        (void)r;
    }
}

void on_resize_signal(int) {
    int saved_errno = errno;
    wake_the_wait();
    errno = saved_errno;
}

// Suspended by job control: the shell gets its terminal back as it was, and
// on continuing the program takes it over again and redraws everything.
void on_stop_signal(int sig) {
    int saved_errno = errno;
    bool armed = g_restore_armed;
    restore_terminal_from_signal();
    struct sigaction dfl, ours;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);  // stops here until SIGCONT (unless no shell is left to continue us)
    sigprocmask(SIG_BLOCK, &set, nullptr);
    sigaction(sig, &ours, nullptr);
    if (armed) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_running_tty);
        ssize_t r = ::write(STDOUT_FILENO, g_resume, g_resume_len);
        (void)r;
        g_restore_armed = 1;
    }
    wake_the_wait();  // the size may have changed meanwhile, and the screen is gone
    errno = saved_errno;
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

}  // namespace

void install(const std::string& reset, const std::string& resume, const termios* found, const termios* running) {
    copy_prepared(reset, g_reset, sizeof g_reset, g_reset_len);
    copy_prepared(resume, g_resume, sizeof g_resume, g_resume_len);
    if (found && running) {
        g_found_tty = *found;
        g_running_tty = *running;
    }
    g_restore_armed = found && running ? 1 : 0;
    g_resized = 0;
    if (g_wake[0] < 0 && pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
    for (int sig : kFatalSignals) set_handler(sig, on_fatal_signal);
    set_handler(SIGWINCH, on_resize_signal);
    set_handler(SIGTSTP, on_stop_signal);
}

void remove() {
    g_restore_armed = 0;
    for (int sig : kFatalSignals) signal(sig, SIG_DFL);
    signal(SIGWINCH, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    for (int& fd : g_wake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int wake_fd() { return g_wake[0]; }

void drain_wake() {
    if (g_wake[0] < 0) return;
    char drain[64];
    while (::read(g_wake[0], drain, sizeof drain) > 0) {
    }
}

bool take_resized() {
    if (!g_resized) return false;
    g_resized = 0;
    return true;
}

void add_last_words(void (*fn)(int)) {
    for (sig_atomic_t i = 0; i < g_last_words_count; ++i)
        if (g_last_words[i] == fn) return;
    if (g_last_words_count < static_cast<sig_atomic_t>(sizeof g_last_words / sizeof g_last_words[0])) {
        g_last_words[g_last_words_count] = fn;
        g_last_words_count = g_last_words_count + 1;
    }
}

void last_words(int why) {
    for (sig_atomic_t i = 0; i < g_last_words_count; ++i) g_last_words[i](why);
}

HoldEndingSignals::HoldEndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &before_);
}

HoldEndingSignals::~HoldEndingSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace pc::terminal_signals
