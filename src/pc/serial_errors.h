// What the technician reads when a serial device cannot be opened: the
// device, what is wrong and what to do about it.
#pragma once

#include <string>
#include <vector>

namespace pc {

// The words for an open error on `device` (errno `err`); `present` lists the
// serial devices that exist, for "no such device".
std::string serial_open_error(const std::string& device, int err, const std::vector<std::string>& present);

}  // namespace pc
