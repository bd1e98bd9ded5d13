// A raw pseudo-terminal for a simulated device: the master end is the
// device's, the slave end the program's serial line.
#pragma once

#include <string>

namespace sim {

// Makes the pair, both ends non-blocking and close-on-exec, the slave raw at
// 9600 8N2 (an echoing slave would hand the device its own bytes).  The slave
// is kept open by the caller so that the master never sees a hang-up when the
// program closes its end.  False with `error` set (and nothing left open).
bool open_raw_pty(int& master, int& slave, std::string& path, std::string& error);

}  // namespace sim
