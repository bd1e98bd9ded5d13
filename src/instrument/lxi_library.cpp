/*
 * Loads liblxi at run time and hands out its five calls as function pointers. lxi_calls() does
 * this on first use through load_lxi() and keeps the outcome, good or bad, for the rest of the
 * program.
 */
#include "instrument/lxi_library.h"

#include <dlfcn.h>

#include "instrument/library_output.h"

namespace instrument {

namespace {

const char kTirpc[] = "libtirpc.so.3";
const char kLxi[] = "liblxi.so.1";

// F is deduced from the member of LxiCalls, so the cast takes the type that <lxi.h> declares.
template <typename F>
bool find(void* lib, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    if (!out) error = std::string(kLxi) + " has no " + name;
    return out != nullptr;
}

}  // namespace

bool load_lxi(const char* tirpc, const char* lxi, LxiCalls& out, std::string& error) {
    // Global, so that liblxi's calls into it are found.
    void* rpc = dlopen(tirpc, RTLD_NOW | RTLD_GLOBAL);
    void* lib = rpc ? dlopen(lxi, RTLD_NOW) : nullptr;
    if (!lib) {
        // Read at once, before dlclose() can replace the message. It tells of whichever of the two
        // libraries failed, since the second is not tried without the first.
        const char* why = dlerror();
        error = std::string("VXI-11 needs liblxi (Debian's liblxi1 and libtirpc3): ") + (why ? why : "not found");
        if (rpc) dlclose(rpc);
        return false;
    }
    LxiCalls c{};
    bool ok = find(lib, "lxi_init", c.init, error) && find(lib, "lxi_connect", c.connect, error) &&
              find(lib, "lxi_send", c.send, error) && find(lib, "lxi_receive", c.receive, error) &&
              find(lib, "lxi_disconnect", c.disconnect, error);
    if (!ok) {
        dlclose(lib);
        dlclose(rpc);
        return false;
    }
    // Reached only with all five calls found, so `out` is never half filled. The handles stay open
    // on purpose: closing them would leave the pointers dangling.
    out = c;
    return true;
}

const LxiCalls* lxi_calls(std::string& error) {
    // Loaded once and kept: the library keeps state of its own after lxi_init().
    static LxiCalls calls;
    static bool loaded = false;
    static std::string failed;
    // A failure is kept too: later calls return the same words without trying the libraries again.
    if (!loaded && failed.empty()) {
        if (load_lxi(kTirpc, kLxi, calls, failed)) {
            loaded = true;
            quietly([] { calls.init(); });
        }
    }
    if (!loaded) error = failed;
    return loaded ? &calls : nullptr;
}

}  // namespace instrument
