#include "pc/end_hook.h"

#include <atomic>

namespace pc {

namespace {
std::atomic<EndHook> g_hook{nullptr};
static_assert(std::atomic<EndHook>::is_always_lock_free, "the hook is read from a signal handler");
}  // namespace

EndHook set_end_hook(EndHook hook) { return g_hook.exchange(hook); }

void call_end_hook(int sig) {
    EndHook hook = g_hook.exchange(nullptr);  // once, even when a second signal follows
    if (hook) hook(sig);
}

}  // namespace pc
