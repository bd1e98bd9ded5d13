#include "state/globals.h"

#include <cstring>

#include "pc/serial_devices.h"

int16_t data_edited = 0;
int16_t re_display = 0;
int16_t com_port = 0;
int32_t count_10ms = 0;
char curr_file[81] = "uhf_d.def";
int16_t curr_band = 0;
int16_t crit_err_flag = 0;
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
    return pc::device_dir() + "/ttyS" + std::to_string(com_port & 3);
}

void reset_globals() {
    data_edited = 0;
    re_display = 0;
    com_port = 0;
    count_10ms = 0;
    std::strcpy(curr_file, "uhf_d.def");
    curr_band = 0;
    crit_err_flag = 0;
    serial_device.clear();
    serial_lead.clear();
    start_dir.clear();
}
