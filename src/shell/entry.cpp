// main() on a Linux terminal: the options, the serial line (traced when
// asked), the terminal PC, then the program.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "link/radio.h"
#include "link/radio_link.h"
#include "pc/linux_pc.h"
#include "pc/serial_termios.h"
#include "pc/serial_trace.h"
#include "shell/entry.h"
#include "shell/options.h"
#include "shell/talvo.h"
#include "state/globals.h"

std::unique_ptr<pc::SerialLine> radio_serial_line() {
    return std::make_unique<pc::TermiosSerial>([] { return radio_device(); });
}

int talvo_main(int argc, char** argv) {
    Options opt = parse_options(argc, argv);
    // A path where an option was expected is explained, a record printed and
    // a certificate written again, without the terminal or the port.
    if (opt.path || !opt.record.empty() || !opt.certificate.empty()) return talvo_run(opt);
    std::unique_ptr<pc::SerialLine> line = radio_serial_line();
    // A run that only shows a box talks to no radio: no trace file for it.
    if (!opt.trace.empty() && !opt.ends()) {
        auto traced = std::make_unique<pc::TracedSerial>(std::move(line));
        if (!traced->open(opt.trace)) {
            std::fprintf(stderr, "talvo: cannot open the trace file %s: %s\n", opt.trace.c_str(),
                         std::strerror(errno));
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
    // The link to the radio of this run.
    RadioLink link;
    set_link(&link);
    // A cycle ends with a quit at the too-small terminal as with any other
    // end; the usage box is the one wait outside a cycle, and a quit there
    // leaves unsaid what the box prints after it.
    int rc;
    bool quit_at_box = false;
    try {
        rc = talvo_run(opt);
    } catch (const pc::QuitAtSmallTerminal&) {
        rc = exit_status(Next::kEndAtSmallTerminal, 0);
        quit_at_box = true;
    }
    pc->shutdown();
    pc::set_pc(nullptr);
    set_link(nullptr);
    if (!quit_at_box) print_after_box(opt);
    return rc;
}
