// The kernel's USB-TMC driver controls (/dev/usbtmcN): the device's own
// clear and the driver's reply time-out.
#pragma once

#include <cstdint>

namespace pc {

// Clears the instrument's input and output (a device clear); false when the driver refuses.
bool usbtmc_clear(int fd);
// How long the driver's next read() waits for the reply.
bool usbtmc_set_timeout(int fd, uint32_t ms);

}  // namespace pc
