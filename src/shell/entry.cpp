// main() on a Linux terminal: the terminal PC, the serial line (traced when
// asked), then the program.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "link/radio.h"
#include "pc/linux_pc.h"
#include "pc/serial_trace.h"
#include "shell/talvo.h"
#include "state/globals.h"

namespace {
// The file named by -t<file> (also /t<file>); empty when none.
std::string trace_file(int argc, char** argv) {
    std::string path;
    for (int i = 1; i < argc && argv[i]; ++i) {
        const char* a = argv[i];
        if ((a[0] == '-' || a[0] == '/') && std::tolower(static_cast<unsigned char>(a[1])) == 't' && a[2])
            path = a + 2;
    }
    return path;
}
}  // namespace

int talvo_main(int argc, char** argv) {
    std::unique_ptr<pc::SerialLine> line = radio_serial_line();
    std::string trace = trace_file(argc, argv);
    if (!trace.empty()) {
        auto traced = std::make_unique<pc::TracedSerial>(std::move(line));
        if (!traced->open(trace)) {
            std::fprintf(stderr, "talvo: cannot open the trace file %s: %s\n", trace.c_str(), std::strerror(errno));
            return 1;
        }
        line = std::move(traced);
    }
    auto pc = pc::make_linux_pc();
    if (!pc) return 1;
    pc->set_serial(std::move(line));
    // Ending at the too-small message would lose what only the radio holds.
    pc->small_terminal_hold = [] {
        return std::string(data_edited ? "The radio holds changes not yet stored: enlarge the terminal to go on." : "");
    };
    pc::set_pc(pc.get());
    int rc = talvo_run(argc, argv);
    pc->shutdown();
    pc::set_pc(nullptr);
    return rc;
}
