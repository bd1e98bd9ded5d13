/*
 * Turns the errno of a failed open into the words for the technician, adding the devices present
 * only when the one asked for is missing.
 */
#include "pc/serial_errors.h"

#include <cerrno>
#include <cstring>

namespace pc {

namespace {
constexpr size_t kListedDevices = 6;
}  // namespace

std::string serial_open_error(const std::string& device, int err, const std::vector<std::string>& present) {
    switch (err) {
        case EACCES:
        case EPERM:
            return device + ": permission denied. Add your user to the dialout group "
                            "(sudo usermod -aG dialout $USER), then log in again.";
        case EBUSY:
        // A refused non-blocking flock() reports EWOULDBLOCK, not EBUSY, so both get the same
        // words.
        case EWOULDBLOCK:
            return device + ": busy. Another program, such as a modem manager, is using it.";
        case ENOENT:
        case ENXIO:
        case ENODEV: {
            std::string s = device + ": no such device.";
            if (present.empty()) return s + " No serial device is present.";
            s += " Serial devices here:";
            for (size_t i = 0; i < present.size() && i < kListedDevices; ++i)
                s += (i ? ", " : " ") + present[i];
            // With eight devices present the loop has named six, and this adds "and 2 more".
            if (present.size() > kListedDevices)
                s += " and " + std::to_string(present.size() - kListedDevices) + " more";
            return s + ".";
        }
        default:
            return device + ": " + std::strerror(err) + ".";
    }
}

}  // namespace pc
