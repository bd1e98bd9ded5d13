/*
 * Holds the program-wide values and builds file and device paths from them.
 */
#include "state/globals.h"

#include "pc/serial_devices.h"
#include "state/session.h"

int16_t com_port = 0;
int32_t count_10ms = 0;
std::string serial_device;
std::string serial_lead;
std::string start_dir;

std::string start_dir_path(const std::string& name) {
    if (start_dir.empty() || name.empty() || name[0] == '/') return name;
    return start_dir + "/" + name;
}

std::string serial_device_path() {
    if (!serial_device.empty()) return serial_device;
    if (!serial_lead.empty()) return serial_lead;
    // The mask keeps the port number in 0..3: a com_port of 5 gives ttyS1.
    return pc::device_dir() + "/ttyS" + std::to_string(com_port & 3);
}

void reset_globals() {
    com_port = 0;
    count_10ms = 0;
    serial_device.clear();
    serial_lead.clear();
    start_dir.clear();
    // Assigned into the existing object, so the references to its members stay valid.
    the_session() = SessionValues{};
}
