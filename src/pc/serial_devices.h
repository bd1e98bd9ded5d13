// Finding the serial devices: where they are looked for, the USB leads a
// bench plugs in, and every serial device present for a "no such device".
#pragma once

#include <string>
#include <vector>

namespace pc {

// The directory the serial devices are looked for in: /dev, or the one that
// TALVO_DEV_DIR names (a directory of links, to try TALVO without a lead).
std::string device_dir();

// The USB serial leads present: every serial/by-id link, then each ttyUSB*
// and ttyACM* device that no such link names; full paths.
std::vector<std::string> usb_serial_leads();

// Serial devices on this machine: the USB serial leads, then the ttyS*
// ports that have a UART behind them.
std::vector<std::string> existing_serial_devices();

}  // namespace pc
