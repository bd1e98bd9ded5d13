// Who must hear that the program is being ended from outside: by a fatal
// signal, or because its terminal has gone.  The hook runs inside the signal
// handler, before the program dies of the signal, so it may do only what a
// signal handler may (write(), clock_gettime(), arithmetic).
#pragma once

namespace pc {

// sig: the signal's number, or 0 when the terminal has gone.
using EndHook = void (*)(int sig);

// Installs the hook (nullptr: none); returns the previous one.
EndHook set_end_hook(EndHook hook);
// Calls the hook, if any.  Async-signal-safe.
void call_end_hook(int sig);

}  // namespace pc
