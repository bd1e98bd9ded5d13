// liblxi (VXI-11), loaded when a vxi11: address is first used.  Debian's
// liblxi1 brings avahi, Kerberos, ICU, D-Bus and systemd with it, some 30
// libraries that a start without a LAN instrument has no use for, and it is
// not linked to the libtirpc it calls, so that goes first.
#pragma once

#include <lxi.h>

#include <string>

namespace instrument {

// Its calls, as <lxi.h> declares them (only the declarations are used).
struct LxiCalls {
    decltype(&lxi_init) init;
    decltype(&lxi_connect) connect;
    decltype(&lxi_send) send;
    decltype(&lxi_receive) receive;
    decltype(&lxi_disconnect) disconnect;
};

// The calls, loaded and lxi_init() called the first time; null with the
// words for the technician in `error` when the library is not there.
const LxiCalls* lxi_calls(std::string& error);

// The same from other library names, not kept (to show the words for a
// missing library).
bool load_lxi(const char* tirpc, const char* lxi, LxiCalls& out, std::string& error);

}  // namespace instrument
