// TALVO.CFG as anyone may have left it: the reader must end with a video type
// of 0 or 1 and a port of COM1..COM4, leave the file alone, and read back
// what it writes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "pc/headless.h"
#include "shell/config.h"
#include "state/globals.h"
#include "toolkit/colours.h"

namespace {

struct Settings {
    int16_t type, port;
    uint8_t sets[12][6];
    bool operator==(const Settings& o) const {
        return type == o.type && port == o.port && std::memcmp(sets, o.sets, sizeof sets) == 0;
    }
};

Settings now() {
    Settings s{vdu_type, com_port, {}};
    for (int i = 0; i < 12; ++i) std::memcpy(s.sets[i], colour_sets[i], 6);
    return s;
}

std::vector<uint8_t> file_bytes() {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen("TALVO.CFG", "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pc::HeadlessPc pc;
    pc::set_pc(&pc);
    fuzz::InPrivateDir dir;
    fuzz::InPrivateDir::write("TALVO.CFG", data, size);
    reset_globals();
    vdu_type = 1;
    set_colors(1);
    Settings mono = now();
    for (auto* set : colour_sets) std::memset(set, 0x5A, 6);  // what a reader that forgets a set would leave

    read_config();

    fuzz::check(com_port >= 0 && com_port <= 3, "com_port outside 0..3");
    fuzz::check(vdu_type == 0 || vdu_type == 1, "vdu_type neither 0 nor 1");
    for (int i = 0; i < 12; ++i) fuzz::check(colour_sets[i][5] == 0, "colour set without its closing 0");
    // A whole file of a known video type is taken with its colours; anything
    // else gets the monochrome defaults.
    int16_t type = size == 64 ? static_cast<int16_t>(data[0] | data[1] << 8) : -1;
    int16_t port = size == 64 ? static_cast<int16_t>(data[62] | data[63] << 8) : -1;
    if (type == 0 || type == 1) {
        fuzz::check(vdu_type == type, "a good video type not taken");
        for (int i = 0; i < 12; ++i)
            fuzz::check(std::memcmp(colour_sets[i], data + 2 + 5 * i, 5) == 0, "colour set not taken from the file");
    } else {
        fuzz::check(vdu_type == 1 && std::memcmp(mono.sets, now().sets, sizeof mono.sets) == 0,
                    "a bad file did not give the monochrome defaults");
    }
    fuzz::check(com_port == (port >= 0 && port <= 3 ? port : 0), "COM port neither the file's nor COM1");
    fuzz::check(file_bytes() == std::vector<uint8_t>(data, data + size), "reading changed TALVO.CFG");

    // What is written reads back as the same settings.
    Settings read = now();
    fuzz::check(write_config(), "write_config failed");
    fuzz::check(file_bytes().size() == 64, "TALVO.CFG written with a length other than 64");
    for (auto* set : colour_sets) std::memset(set, 0x5A, 6);
    read_config();
    fuzz::check(now() == read, "TALVO.CFG does not read back as written");

    pc::set_pc(nullptr);
    return 0;
}
