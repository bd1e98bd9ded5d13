// The signals a full-screen terminal program has to answer itself.  A fatal
// one gives the terminal back as it was found and the program dies of it; a
// stop gives the terminal back until the program is continued; a resize (or a
// continue) wakes the wait through a pipe.  The handlers may only write() and
// tcsetattr(), so everything they need is prepared when they are installed.
#pragma once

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

// Registers a function that writes out what would otherwise be lost when the
// program ends abruptly.  It runs in a fatal signal's handler, so it may use
// only async-signal-safe calls, and again at every shut-down of the PC.
void add_last_words(void (*fn)());
// Runs the registered functions.
void last_words();

}  // namespace pc::terminal_signals
