#include "link/radio.h"

#include <cctype>
#include <cstdint>
#include <filesystem>

#include "pc/pc.h"
#include "pc/serial_devices.h"
#include "link/linkUi.h"
#include "link/radio_link.h"
#include "state/globals.h"

namespace {

// The BIOS gives up receiving after about a second.
constexpr int32_t kReceiveTimeout = 100;
// A byte must leave the transmitter within half a second.
constexpr int32_t kSendTimeout = 50;
constexpr uint8_t kReceiveErrors = pc::lsr::Timeout | pc::lsr::Framing | pc::lsr::Parity | pc::lsr::Overrun;
constexpr uint8_t kSetupErrors = kReceiveErrors | pc::lsr::Break;

}  // namespace

Line RadioLink::setup_line() {
    pc::SerialLine& line = pc::the_pc().serial();
    if (!line.setup()) return Line::kGone;
    // A device opened anew may have another radio behind it.
    bool anew = line.opens() != opens_;
    opens_ = line.opens();
    delay(110);
    if (line.status() & kSetupErrors) return Line::kGone;
    return anew ? Line::kAnew : Line::kOk;
}

int RadioLink::setup_port() { return setup_line() == Line::kGone ? -1 : 1; }

Line send_line_byte(uint8_t b) {
    pc::Pc& pc = pc::the_pc();
    pc::SerialLine& line = pc.serial();
    int32_t t0 = pc.clock();
    bool written = false;
    for (;;) {
        if (pc.clock() - t0 >= kSendTimeout) return Line::kFailed;
        uint8_t st = line.status();
        if (st & pc::lsr::Timeout) return Line::kGone;
        if (st & (pc::lsr::THRE | pc::lsr::TEMT)) {
            if (written) return Line::kOk;
            if (!line.transmit(b)) return Line::kFailed;
            written = true;
            continue;
        }
        pc.wait(pc.clock() + 1, false, false);
    }
}

int send_byte(uint8_t b) { return send_line_byte(b) == Line::kOk ? 1 : 0; }

int wait_byte(uint8_t& out) {
    switch (await_byte(out, pc::the_pc().clock())) {
        case Line::kOk: return 0;
        case Line::kEsc: return 2;
        default: return -1;
    }
}

namespace {
// The no-answer message, from the moment it is due to the end of the wait.
struct NoAnswer {
    bool shown = false;
    void show() {
        link_ui().no_answer(true);
        shown = true;
    }
    ~NoAnswer() {
        if (shown) link_ui().no_answer(false);
    }
};
}  // namespace

Line await_byte(uint8_t& out, int32_t start) {
    out = 0;
    pc::Pc& pc = pc::the_pc();
    pc::SerialLine& line = pc.serial();
    NoAnswer notice;
    for (;;) {
        if (chk_ESC_Key()) return Line::kEsc;
        uint8_t st = line.status();
        if (st & pc::lsr::DataReady) break;
        if (st & pc::lsr::Timeout) return Line::kGone;  // the device has gone: nothing will come
        if (!notice.shown && pc.clock() - start >= kNoAnswerAfter) notice.show();
        pc.wait(notice.shown ? -1 : start + kNoAnswerAfter, true, true);
    }
    uint8_t b = 0;
    if (line.receive(b) & kReceiveErrors) return Line::kFailed;
    out = b;
    return Line::kOk;
}

int poll_byte(uint8_t& out) {
    out = 0;
    pc::Pc& pc = pc::the_pc();
    pc::SerialLine& line = pc.serial();
    if (chk_ESC_Key()) return 2;
    // The transmitter is idle here, so the BIOS goes straight on to receive,
    // which waits for a byte up to its time-out.
    int32_t deadline = pc.clock() + kReceiveTimeout;
    for (;;) {
        uint8_t st = line.status();
        if (st & pc::lsr::DataReady) break;
        bool gone = st & pc::lsr::Timeout;
        if (pc.clock() >= deadline) {
            // A lead plugged in again while the radio is awaited is taken up.
            if (gone) line.setup();
            return 1;
        }
        // A key ends the receive early so that the caller sees it at once.
        if (pc.wait(deadline, !gone, true) == pc::Pc::kInputReady) return 1;
    }
    uint8_t b = 0;
    if (line.receive(b) & kReceiveErrors) return 1;
    out = b;
    return 0;
}

void busy_pause(int n) {
    int64_t passes = static_cast<int64_t>(n) * count_10ms;
    int32_t count = passes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(passes);
    // The empty asm keeps the count-down from being optimised away while the
    // counter stays in a register: a pass is a cycle, not a trip to memory.
    while (count > 0) {
        --count;
        asm volatile("" : "+r"(count));
    }
}

void delay(int16_t ms) {
    pc::Pc& pc = pc::the_pc();
    int32_t ticks = ms / 10;
    int32_t t0 = pc.clock();
    while (pc.clock() - t0 < ticks) pc.wait(t0 + ticks, false, false);
}

int chk_ESC_Key() {
    // Keys other than Esc and clicks read here are dropped, as the keyboard
    // service dropped them.  Ctrl-Break never went through the keyboard
    // buffer: it is kept for later.
    pc::Pc& pc = pc::the_pc();
    pc::Input ev;
    while (pc.read_input(ev)) {
        if (ev.type == pc::kBreak) link_ui().kept_break();
        if (ev.type == pc::kKey && static_cast<uint16_t>(ev.code) == pc::key::Esc) return 1;
    }
    return 0;
}

void chirp() {
    // Two bursts of 300 periods, the second a quarter higher and so shorter.
    pc::Pc& pc = pc::the_pc();
    pc.beep(300);
    pc.beep(240);
}

std::string resolve_serial_device(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty() || name[0] == '/') return name;
    const std::string dev = pc::device_dir();
    std::error_code ec;
    auto exists = [&ec](const std::string& p) { return fs::exists(fs::symlink_status(p, ec)); };
    if (name.find('/') == std::string::npos) {
        if (!exists(dev + "/" + name) && exists(dev + "/serial/by-id/" + name)) return dev + "/serial/by-id/" + name;
        return dev + "/" + name;
    }
    if (name.rfind("serial/", 0) == 0 && exists(dev + "/" + name)) return dev + "/" + name;
    // Any other relative path is taken from where the program was started:
    // the file dialog may change the directory later.
    fs::path abs = fs::absolute(name, ec);
    return ec ? name : abs.lexically_normal().string();
}

std::string radio_device() { return resolve_serial_device(serial_device_path()); }

std::string short_device_name(const std::string& path) {
    const std::string dev = pc::device_dir();
    for (int n = 0; n < 4; ++n)
        if (path == dev + "/ttyS" + std::to_string(n)) return "COM" + std::to_string(n + 1);
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A pseudo-terminal's bare number would read as a COM port: "pts/5".
    if (path.compare(0, slash + 1, dev + "/pts/") == 0) name = "pts/" + name;
    if (path.compare(0, slash + 1, dev + "/serial/by-id/") == 0) {
        // usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0: the bus and the
        // interface are the same for every lead.
        if (name.rfind("usb-", 0) == 0) name.erase(0, 4);
        size_t ifc = name.rfind("-if");
        if (ifc != std::string::npos && ifc > 0 && ifc + 3 < name.size() &&
            std::isdigit(static_cast<unsigned char>(name[ifc + 3])))
            name.erase(ifc);
    }
    if (name.size() <= kPortNameWidth) return name;
    constexpr size_t kHead = 5, kTail = kPortNameWidth - kHead - 1;
    return name.substr(0, kHead) + "~" + name.substr(name.size() - kTail);
}

std::string port_name() {
    if (serial_device.empty() && serial_lead.empty()) return "COM" + std::to_string((com_port & 3) + 1);
    return short_device_name(radio_device());
}
