// What main() puts together besides the program itself.
#pragma once

#include <memory>

#include "pc/pc.h"

// The serial line of the program: the device of com_port or of -d, looked
// up again at every set-up, so that a changed configuration takes effect.
std::unique_ptr<pc::SerialLine> radio_serial_line();
