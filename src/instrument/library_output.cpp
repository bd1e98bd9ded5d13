/*
 * Runs a callback with descriptor 2 pointed at a memory file and SIGPIPE blocked, then undoes both
 * and returns the caught text as one line. When the redirection cannot be set up, the callback
 * still runs and the result is empty.
 */
#include "instrument/library_output.h"

#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace instrument {

std::string quietly(const std::function<void()>& call) {
    // A memory file takes what the library writes; it is read back after.
    int sink = memfd_create("talvo-library-output", MFD_CLOEXEC);
    std::fflush(stderr);
    int saved = sink >= 0 ? dup(2) : -1;
    if (saved >= 0) dup2(sink, 2);

    sigset_t pipe_set, old;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigset_t pending_before;
    sigpending(&pending_before);
    // A SIGPIPE already pending before the call is not the library's, so it is left to be
    // delivered.
    bool was_pending = sigismember(&pending_before, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_set, &old);

    call();

    // A SIGPIPE raised by the call is taken here, before it is unblocked.
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending && sigismember(&pending, SIGPIPE)) {
        timespec zero{0, 0};
        while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);

    std::string text;
    if (saved >= 0) {
        std::fflush(stderr);
        dup2(saved, 2);
        ::close(saved);
        char buf[512];
        ssize_t n;
        // Writing through descriptor 2 moved the offset both descriptors share, so reading starts
        // with a rewind.
        lseek(sink, 0, SEEK_SET);
        while ((n = ::read(sink, buf, sizeof buf)) > 0 && text.size() < 4096) text.append(buf, static_cast<size_t>(n));
    }
    if (sink >= 0) ::close(sink);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace instrument
