/*
 * Checks the wording of the message for a serial port that cannot be opened, chosen by the errno
 * value and, for a missing device, completed with the devices that are present.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "pc/serial_errors.h"

TEST(PortErrors, SayWhatTheTechnicianCanDoAboutThem) {
    EXPECT_EQ(pc::serial_open_error("/dev/ttyUSB0", EACCES, {}),
              "/dev/ttyUSB0: permission denied. Add your user to the dialout group "
              "(sudo usermod -aG dialout $USER), then log in again.");
    EXPECT_EQ(pc::serial_open_error("/dev/ttyS0", EBUSY, {}),
              "/dev/ttyS0: busy. Another program, such as a modem manager, is using it.");
    EXPECT_EQ(pc::serial_open_error("/dev/ttyUSB1", ENOENT, {"/dev/ttyUSB0", "/dev/ttyS0"}),
              "/dev/ttyUSB1: no such device. Serial devices here: /dev/ttyUSB0, /dev/ttyS0.");
    EXPECT_EQ(pc::serial_open_error("/dev/ttyUSB1", ENODEV, {}),
              "/dev/ttyUSB1: no such device. No serial device is present.");
    // Nine devices with three left over as a count means that six are named.
    std::vector<std::string> many(9, "/dev/ttyS1");
    EXPECT_NE(pc::serial_open_error("/dev/x", ENOENT, many).find(" and 3 more."), std::string::npos);
}
