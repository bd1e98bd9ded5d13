#include "shell/config.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "link/radio.h"
#include "pc/dosfs.h"
#include "pc/serial_devices.h"
#include "shell/lead.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/zMenu.h"
#include "toolkit/zScreenArea.h"

int16_t vdu_type = 1;

namespace {
const char kFile[] = "TALVO.CFG";
constexpr int kSize = 64;

char config_items[2][32];
const char* const config_item_ptrs[2] = {config_items[0], config_items[1]};
// The COM Port comment says what the item does with the devices present.
const char* config_comments[2] = {"Configure Screen Colors", "Set COM port to COM1 to COM4"};
const zMenuData config_menu = {2, config_item_ptrs, config_comments, nullptr};
const zBitVec16 config_act(0x0003);

int16_t le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
void put_le16(uint8_t* p, int16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// TALVO.CFG stays in the directory TALVO was started in, wherever the file
// dialog has gone since.
std::string config_path() { return start_dir_path(kFile); }

// Reads the whole file; -1 when there is none, -2 when it cannot be read,
// else the bytes read (at most kSize + 1, so a longer file shows as too long).
int read_file(uint8_t* buf) {
    int fd = dosfs::open_read(config_path().c_str());
    if (fd < 0) return errno == ENOENT ? -1 : -2;
    std::string bytes;
    bool ok = dosfs::read_all(fd, bytes, kSize + 1);
    dosfs::close(fd);
    if (!ok) return -2;
    std::memcpy(buf, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

// What the COM Port item steps through after COM4, read when the dialog
// opens: the USB leads present, and the remembered one even when it is not.
std::vector<std::string> port_leads;
// The width of the item's value: all values are padded to the widest, so
// that the dialog's box fits each of them.
int port_width = 4;
std::string port_comment;

void read_port_leads() {
    port_leads = pc::usb_serial_leads();
    if (!serial_lead.empty() && std::find(port_leads.begin(), port_leads.end(), serial_lead) == port_leads.end())
        port_leads.insert(port_leads.begin(), serial_lead);
    port_width = 4;
    if (serial_device.empty())
        for (const std::string& lead : port_leads)
            port_width = std::max(port_width, static_cast<int>(short_device_name(lead).size()));
    else
        port_width = std::max(port_width, static_cast<int>(port_name().size()));
    if (!serial_device.empty())
        port_comment = "Set by -d: " + radio_device();
    else if (!port_leads.empty())
        port_comment = "Set COM port to COM1 to COM4 or a USB lead";
    else
        port_comment = "Set COM port to COM1 to COM4";
    port_comment.resize(std::min(port_comment.size(), static_cast<size_t>(msg_spec.width)));
    config_comments[1] = port_comment.c_str();
}

// COM1, COM2, COM3, COM4, each lead, COM1 ...  A device given with -d holds
// for the run: the item shows it and does not step.
void next_port() {
    if (!serial_device.empty()) return;
    if (serial_lead.empty()) {
        if (com_port < 3)
            com_port = static_cast<int16_t>(com_port + 1);
        else if (!port_leads.empty())
            serial_lead = port_leads.front();
        else
            com_port = 0;
        return;
    }
    auto it = std::find(port_leads.begin(), port_leads.end(), serial_lead);
    if (it != port_leads.end() && it + 1 != port_leads.end()) {
        serial_lead = *(it + 1);
    } else {
        serial_lead.clear();
        com_port = 0;
    }
}
}  // namespace

void read_config() {
    uint8_t buf[kSize + 1];
    int n = read_file(buf);
    if (n == -1) {
        // First start: monochrome colours and COM1, written at once.
        com_port = 0;
        set_colors(vdu_type);
        write_config();
        return;
    }
    // A file that cannot be read or is of another length, a video type other
    // than 0 or 1 or a COM port outside COM1-COM4 is not trusted: its bad
    // values fall back to the defaults for this run, and the file is left as
    // it is.
    if (n != kSize) {
        vdu_type = 1;
        com_port = 0;
        set_colors(vdu_type);
        return;
    }
    int16_t type = le16(buf);
    if (type == 0 || type == 1) {
        vdu_type = type;
        for (int i = 0; i < 12; ++i) {
            std::memcpy(colour_sets[i], buf + 2 + 5 * i, 5);
            colour_sets[i][5] = 0;
        }
    } else {
        vdu_type = 1;
        set_colors(vdu_type);
    }
    int16_t port = le16(buf + 62);
    com_port = (port >= 0 && port <= 3) ? port : 0;
}

bool write_config() {
    uint8_t buf[kSize];
    put_le16(buf, vdu_type);
    for (int i = 0; i < 12; ++i) std::memcpy(buf + 2 + 5 * i, colour_sets[i], 5);
    put_le16(buf + 62, com_port);
    // A failed write never leaves a half-written configuration.
    std::string bytes(reinterpret_cast<const char*>(buf), kSize);
    return dosfs::save_file(config_path().c_str(), bytes) == dosfs::SaveResult::kOk;
}

void gen_menu(int16_t item) {
    static const char* const types[] = {"Color", "Mono"};
    if (item == 1)
        std::snprintf(config_items[0], sizeof config_items[0], "VDU Type  %-6s", types[vdu_type ? 1 : 0]);
    else if (item == 2)
        std::snprintf(config_items[1], sizeof config_items[1], "COM Port  %-*.*s", port_width,
                      static_cast<int>(kPortNameWidth), port_name().c_str());
}

int16_t configure(bool (*confirm)()) {
    // The dialog keeps the colours it opened in: a new video type shows only
    // when the whole screen is rebuilt.
    uint8_t shown_msg[6], shown_menu[6];
    std::memcpy(shown_msg, msg_atr, sizeof shown_msg);
    std::memcpy(shown_menu, menu1_atr, sizeof shown_menu);
    zScreenArea msg(msg_spec.row, msg_spec.col, msg_spec.height, msg_spec.width, shown_msg);
    int16_t old_type = vdu_type, old_port = com_port;
    uint8_t old_sets[12][6];
    for (int i = 0; i < 12; ++i) std::memcpy(old_sets[i], colour_sets[i], 6);
    const std::string old_lead = serial_lead, old_device = serial_device_path();
    read_port_leads();
    gen_menu(1);
    gen_menu(2);
    {
        zMenu menu(8, 20, shown_menu, config_act, config_menu, &msg);
        menu.title("Configuration");
        for (;;) {
            int r = menu.select(0);
            if (r == zMenu::kCancel || r == zMenu::kTimerOrBreak) break;
            if (r <= 0) continue;
            // The Space, PgUp, PgDn and F1 variants (n + 20 ...) change nothing.
            if (r == 1) {
                vdu_type = vdu_type == 0 ? 1 : 0;
                set_colors(vdu_type);
            } else if (r == 2) {
                next_port();
            }
            gen_menu(static_cast<int16_t>(r));
            menu.refresh();
        }
    }
    // A lead leaves the COM port in TALVO.CFG as it was; choosing a COM
    // port again forgets the lead.
    if (!serial_lead.empty()) com_port = old_port;
    bool port_changed = com_port != old_port;
    // The cycle starts again only when the screen or the line is to change.
    bool restart = vdu_type != old_type || serial_device_path() != old_device;
    if (restart && confirm) {
        // Asked in the colours on the screen; declined, all is as it was.
        uint8_t new_sets[12][6];
        for (int i = 0; i < 12; ++i) {
            std::memcpy(new_sets[i], colour_sets[i], 6);
            std::memcpy(colour_sets[i], old_sets[i], 6);
        }
        if (!confirm()) {
            vdu_type = old_type;
            com_port = old_port;
            serial_lead = old_lead;
            return 0;
        }
        for (int i = 0; i < 12; ++i) std::memcpy(colour_sets[i], new_sets[i], 6);
    }
    if (vdu_type != old_type || port_changed) write_config();
    if (serial_lead != old_lead || (serial_lead.empty() && port_changed)) remember_lead();
    return restart;
}
