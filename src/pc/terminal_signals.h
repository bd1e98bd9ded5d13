// The signals a full-screen terminal program has to answer itself.  A fatal
// one gives the terminal back as it was found and the program dies of it; a
// stop gives the terminal back until the program is continued; a resize (or a
// continue) wakes the wait through a pipe.  The handlers may only write() and
// tcsetattr(), so everything they need is prepared when they are installed.
#pragma once

#include <csignal>
#include <string>

struct termios;

namespace pc::terminal_signals {

// Installs the handlers.  `reset` undoes every mode the program set on the
// terminal and `resume` sets them again; `found` are the terminal's settings
// as found and `running` as the program runs it (both null when standard
// input is no terminal: then nothing is restored).
void install(const std::string& reset, const std::string& resume, const termios* found, const termios* running);

// The default handlers again; the handlers restore nothing from now on.
void remove();

// Readable after a resize or a continue; -1 when there is no pipe.
int wake_fd();
// Empties the wake pipe.
void drain_wake();
// Whether the terminal may have changed its size since the last call.
bool take_resized();

// Why the program is ending, as the last words hear it: a fatal signal's
// number, kTerminalGone, kQuitTooSmall when the technician quit at the
// message that the terminal is too small, or kShutDown for an orderly
// shut-down of the PC.
constexpr int kTerminalGone = 0, kShutDown = -1, kQuitTooSmall = -2;

// Registers a function that writes out what would otherwise be lost when the
// program ends: it is called with why it ends, from a fatal signal's handler
// (so it may use only async-signal-safe calls), when the terminal has gone,
// and at every shut-down of the PC.
void add_last_words(void (*fn)(int why));
// Runs the registered functions.
void last_words(int why);

// Holds off the signals that end a program from outside (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT) for as long as it lives, so that what it guards is done
// whole before the last words run.
class HoldEndingSignals {
public:
    HoldEndingSignals();
    ~HoldEndingSignals();
    HoldEndingSignals(const HoldEndingSignals&) = delete;
    HoldEndingSignals& operator=(const HoldEndingSignals&) = delete;

private:
    sigset_t before_;
};

}  // namespace pc::terminal_signals
