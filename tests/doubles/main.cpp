// instrument-double: a bench instrument of one family, on 127.0.0.1, for
// trying profiles and TALVO against that family's dialect.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Dialects.h"
#include "Radio.h"
#include "Server.h"

namespace {

// A signal handler may portably write little else than a volatile sig_atomic_t. The handler just
// sets it, and Server::run() is given its address so that the loop can end in the normal way and
// main() can close the log.
volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

// Printed to standard output for --help and to standard error after a usage error. The defaults
// and ranges are written out here by hand, so a change to the parsing in main() or to a default
// needs the same change here.
const char kUsage[] =
    "usage: instrument-double --dialect NAME [options]\n"
    "  --dialect NAME       hp8920, cma180, r8000, n1913a, n5181a, hp8903b\n"
    "  --port N             the port on 127.0.0.1 (default 0: a free one); the\n"
    "                       address is printed on standard output\n"
    "  --radio tcp:127.0.0.1:PORT\n"
    "                       take the readings from qm4400-sim's monitor (si\n"
    "                       dialect) and set its generators; else fixed values:\n"
    "  --power W            transmitted power (default 40)\n"
    "  --deviation HZ       peak deviation (default 4100)\n"
    "  --freq-error HZ      frequency error (default 120)\n"
    "  --sinad DB           the receiver's SINAD (default 12.5)\n"
    "  --audio V            its audio output, 0 with the squelch closed (default 0.5)\n"
    "  --carrier on|off     whether the radio transmits (default on)\n"
    "  --gpib-address N     hp8920, hp8903b: the instrument's address behind the\n"
    "                       adapter (default 14, 28)\n"
    "  --attenuator DB      n1913a: between the radio and the sensor (default 30)\n"
    "  --busy-ms MS         r8000: busy after a change of mode or frequency\n"
    "                       (default 5000)\n"
    "  --log FILE           every line received (>) and reply sent (<)\n"
    "It ends on SIGTERM or SIGINT, or when standard input, a pipe or terminal,\n"
    "reaches its end (standard input from /dev/null or a file is not watched).\n";

// Returns the exit status, so that main() can say `return usage_error(...)`. A bad command line
// ends with 2; a log or port that can't be opened ends with 1.
int usage_error(const std::string& what) {
    std::fprintf(stderr, "instrument-double: %s\n%s", what.c_str(), kUsage);
    return 2;
}

// Takes `s` only as a whole: the empty string fails on *s, and "40W" fails because `end` stops at
// the W. Infinities, NaN and values that overflow, such as 1e999, fail isfinite(). The bounds are
// inclusive. `out` is written even when the result is false, so callers must give up then, as
// main() does.
bool number(const char* s, double lo, double hi, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return *s && !*end && std::isfinite(out) && out >= lo && out <= hi;
}

// The log's lines: the bytes as they are, CR and LF written \r and \n.
void log_traffic(FILE* log, char direction, std::string_view bytes) {
    // Writing CR and LF as escapes keeps each call on one line of the log: a received *IDN? with
    // its LF becomes `> *IDN?\n`.
    std::string text;
    for (char c : bytes) text += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    std::fprintf(log, "%c %s\n", direction, text.c_str());
    // Flushed every time, so the log can be followed while the double runs and is complete up to
    // the last call if it is killed.
    std::fflush(log);
}

}  // namespace

// Reads the options, picks the radio, opens the log, blocks the signals, listens, prints the
// address and then stays in Server::run() until it is told to stop. The options and both radios
// are declared before the server because its instruments refer to them, and locals are destroyed
// in reverse order.
int main(int argc, char** argv) {
    doubles::DialectOptions options;
    doubles::FixedRadio fixed;
    std::unique_ptr<doubles::RelayedRadio> relayed;
    // A double because number() fills one; it is checked to be whole below and cast when
    // listening.
    double port = 0;
    std::string log_path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Looked at before a value is demanded, since help takes none. As the value of another
        // option it is not seen: `--log --help` names a log file.
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Every other option takes a value, so a last argument without one is wrong whether its
        // name is known or not.
        if (i + 1 >= argc) return usage_error("unknown option or missing value: " + a);
        const char* v = argv[++i];
        double d = 0;
        auto bad = [&](const char* what) { return usage_error(std::string("bad ") + what + ": " + v); };
        if (a == "--dialect") {
            options.dialect = v;
        } else if (a == "--port") {
            // The floor comparison refuses fractions: 5025.5 is within the range but is no port.
            if (!number(v, 0, 65535, port) || port != std::floor(port)) return bad("port");
        } else if (a == "--radio") {
            int p = doubles::parse_radio_address(v);
            if (p < 0) return usage_error(std::string("the radio is tcp:127.0.0.1:PORT, not ") + v);
            relayed = std::make_unique<doubles::RelayedRadio>(p);
        } else if (a == "--power") {
            if (!number(v, 0, 1000, fixed.power)) return bad("power (W)");
        } else if (a == "--deviation") {
            if (!number(v, 0, 100e3, fixed.deviation)) return bad("deviation (Hz)");
        } else if (a == "--freq-error") {
            if (!number(v, -1e6, 1e6, fixed.freq_error)) return bad("frequency error (Hz)");
        } else if (a == "--sinad") {
            if (!number(v, -20, 100, fixed.sinad)) return bad("SINAD (dB)");
        } else if (a == "--audio") {
            if (!number(v, 0, 100, fixed.audio)) return bad("audio level (V)");
        } else if (a == "--carrier") {
            if (std::string(v) != "on" && std::string(v) != "off") return bad("carrier (on or off)");
            fixed.keyed = std::string(v) == "on";
        } else if (a == "--gpib-address") {
            // Parsed into `d` first because the option is an int. Once it is known to be whole and
            // from 0 to 30, the cast loses nothing.
            if (!number(v, 0, 30, d) || d != std::floor(d)) return bad("GPIB address (0 to 30)");
            options.gpib_address = static_cast<int>(d);
        } else if (a == "--attenuator") {
            if (!number(v, 0, 80, options.attenuator_db)) return bad("attenuator (dB, 0 to 80)");
        } else if (a == "--busy-ms") {
            if (!number(v, 0, 600000, d) || d != std::floor(d)) return bad("busy time (ms)");
            options.busy_ms = static_cast<int>(d);
        } else if (a == "--log") {
            log_path = v;
        } else {
            return usage_error("unknown option: " + a);
        }
    }
    // With --radio the relayed radio is used wherever the option stood, and figures such as
    // --power are checked but have no effect. The cast gives both branches one type, so the
    // reference binds to the object itself.
    doubles::Radio& radio = relayed ? static_cast<doubles::Radio&>(*relayed) : fixed;
    if (options.dialect.empty()) return usage_error("--dialect is needed");
    if (!doubles::known_dialect(options.dialect))
        return usage_error("unknown dialect: " + options.dialect + " (one of " + doubles::kDialectNames + ")");

    FILE* log = nullptr;
    // An existing log is emptied. It is opened before listening, so a bad path ends the program
    // before an address is printed.
    if (!log_path.empty() && !(log = std::fopen(log_path.c_str(), "w"))) {
        std::fprintf(stderr, "instrument-double: cannot write %s: %s\n", log_path.c_str(), std::strerror(errno));
        return 1;
    }

    // The signals are let in only inside ppoll(), so that none is missed.
    sigset_t handled, before;
    sigemptyset(&handled);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&handled, s);
    // `before` keeps the earlier mask for run() to wait with. A signal that comes during the
    // set-up or between two waits stays pending until then, instead of slipping in after the flag
    // was checked.
    sigprocmask(SIG_BLOCK, &handled, &before);
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_signal;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
    // Without this, writing to a client that has hung up would kill the process; ignored, the
    // write fails with EPIPE.
    signal(SIGPIPE, SIG_IGN);

    // The lambda refers to `options` and `radio`, so every instrument it makes shares the one
    // radio.
    doubles::Server server([&] { return doubles::make_instrument(options, radio); });
    if (log) server.on_traffic = [log](char d, std::string_view bytes) { log_traffic(log, d, bytes); };
    std::string error;
    if (!server.listen(static_cast<int>(port), error)) {
        std::fprintf(stderr, "instrument-double: %s\n", error.c_str());
        return 1;
    }
    // The port is asked of the server, since with --port 0 the system picks it. The flush matters
    // when the output is a pipe: a program waiting there for the address would otherwise see
    // nothing while run() goes on.
    std::printf("tcp:127.0.0.1:%d\n", server.port());
    std::fflush(stdout);

    // Standard input is watched when it can end: a pipe, a socket or a
    // terminal.  /dev/null or a file is at its end from the start.
    struct stat st;
    // -1 stands for nothing to watch; then just a signal ends the run.
    int stop_fd = -1;
    if (fstat(STDIN_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(STDIN_FILENO)))
        stop_fd = STDIN_FILENO;
    server.run(stop_fd, &before, &stop_requested);
    if (log) std::fclose(log);
    return 0;
}
