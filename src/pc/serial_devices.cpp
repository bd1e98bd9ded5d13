#include "pc/serial_devices.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pc {

namespace {

// ttyUSB2 before ttyUSB10.
bool natural_less(const std::string& a, const std::string& b) {
    size_t da = a.find_last_not_of("0123456789") + 1, db = b.find_last_not_of("0123456789") + 1;
    if (a.compare(0, da, b, 0, db) != 0 || da == a.size() || db == b.size()) return a < b;
    return std::stol(a.substr(da)) < std::stol(b.substr(db));
}

// A ttyS port without a UART behind it reports type 0 (unknown) in sysfs.
bool has_uart(const std::string& name) {
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int t = -1;
    if (!(type >> t)) return true;
    return t != 0;
}

// Names in `dir` for which `keep` holds, ttyUSB2 before ttyUSB10.
std::vector<std::string> names_in(const std::string& dir, bool (*keep)(const std::string&)) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (keep(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), natural_less);
    return names;
}
bool any_name(const std::string&) { return true; }
bool usb_name(const std::string& n) { return n.rfind("ttyUSB", 0) == 0 || n.rfind("ttyACM", 0) == 0; }
bool uart_name(const std::string& n) {
    return n.rfind("ttyS", 0) == 0 && n.size() > 4 && std::isdigit(static_cast<unsigned char>(n[4])) && has_uart(n);
}

}  // namespace

std::string device_dir() {
    const char* dir = std::getenv("TALVO_DEV_DIR");
    if (!dir || !*dir) return "/dev";
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

std::vector<std::string> usb_serial_leads() {
    namespace fs = std::filesystem;
    const std::string dev = device_dir(), by_id = dev + "/serial/by-id";
    std::vector<std::string> leads;
    std::vector<fs::path> named;  // the devices the links lead to
    for (const std::string& n : names_in(by_id, any_name)) {
        leads.push_back(by_id + "/" + n);
        std::error_code ec;
        named.push_back(fs::weakly_canonical(leads.back(), ec));
    }
    // A lead with a by-id link is offered by that name alone: it is found
    // again under it when it is plugged into another socket.
    for (const std::string& n : names_in(dev, usb_name)) {
        std::error_code ec;
        fs::path real = fs::weakly_canonical(dev + "/" + n, ec);
        if (std::find(named.begin(), named.end(), real) == named.end()) leads.push_back(dev + "/" + n);
    }
    return leads;
}

std::vector<std::string> existing_serial_devices() {
    std::vector<std::string> devices = usb_serial_leads();  // the USB leads first: that is what a bench uses
    const std::string dev = device_dir();
    for (const std::string& n : names_in(dev, uart_name)) devices.push_back(dev + "/" + n);
    return devices;
}

}  // namespace pc
