// Finding the serial devices in a directory standing in for /dev.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/serial_devices.h"
#include "tempdir.h"

TEST(SerialDevices, LeadsByTheirLinkThenTheRestInNumberOrderThenTheUartPorts) {
    TempDir dir;
    DevDir dev(dir.path() + "/dev");
    for (const char* n : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS9000", "ttySx", "console", "null"}) dev.device(n);
    std::string lead = dev.by_id("usb-TALVO_Lead_42-if00-port0", "ttyACM0");
    const std::string& d = dev.path();
    std::vector<std::string> leads = {lead, d + "/ttyUSB2", d + "/ttyUSB10"};
    EXPECT_EQ(pc::usb_serial_leads(), leads) << "ttyACM0 is offered by its link alone";
    leads.push_back(d + "/ttyS9000");
    EXPECT_EQ(pc::existing_serial_devices(), leads);

    // The directory named with a slash at its end is the same directory.
    setenv("TALVO_DEV_DIR", (d + "//").c_str(), 1);
    EXPECT_EQ(pc::device_dir(), d);
    EXPECT_EQ(pc::existing_serial_devices(), leads);
}

TEST(SerialDevices, WithoutADeviceDirectoryTheyAreLookedForInDev) {
    unsetenv("TALVO_DEV_DIR");
    EXPECT_EQ(pc::device_dir(), "/dev");
    setenv("TALVO_DEV_DIR", "", 1);
    EXPECT_EQ(pc::device_dir(), "/dev");
    unsetenv("TALVO_DEV_DIR");
}
