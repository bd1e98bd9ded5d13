// qm4400-sim: a simulated QM-4400 in alignment mode on a pseudo-terminal.
// Prints the path of the line's end for TALVO, answers it, and writes a
// frame log.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "BenchModel.h"
#include "MonitorServer.h"
#include "PtyRadio.h"
#include "RadioEngine.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

const char kUsage[] =
    "usage: qm4400-sim [options]\n"
    "  --link PATH          make PATH a symbolic link to the line (for talvo -dPATH)\n"
    "  --serial XXXXXXXX    the radio's serial number, 8 characters (default QM440001)\n"
    "  --announce-delay MS  from start to the radio's first announcement (default 1500)\n"
    "  --log FILE           write the frame log to FILE\n"
    "  --fault NAME         noack, late=MS, noise, badsum, minus1, silent, hangup-after=N,\n"
    "                       mute-after=N (may be given more than once)\n"
    "The path of the line is printed on standard output.  The frame log has one\n"
    "line per frame: time in ms, > to the radio, < from it, = the program set the\n"
    "line up, ? noise; the bytes in hex; what the radio made of them.\n";

int usage_error(const std::string& what) {
    std::fprintf(stderr, "qm4400-sim: %s\n%s%s", what.c_str(), kUsage, sim::kMonitorUsage);
    return 2;
}

bool number(const char* s, long max, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s, &end, 10);
    return *s && !*end && errno == 0 && out >= 0 && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    std::string link, log_path, serial = "QM440001";
    long announce = 1500;
    sim::Faults faults;
    sim::MonitorOptions monitor;
    std::string monitor_error;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            std::fputs(sim::kMonitorUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) return usage_error("unknown option or missing value: " + a);
        const char* v = argv[++i];
        if (a == "--link") {
            link = v;
        } else if (a == "--log") {
            log_path = v;
        } else if (a == "--serial") {
            serial = v;
            if (serial.size() != 8) return usage_error("the serial number must be 8 characters: " + serial);
        } else if (a == "--announce-delay") {
            if (!number(v, 3600000, announce)) return usage_error(std::string("bad delay: ") + v);
        } else if (a == "--fault") {
            if (!sim::parse_fault(v, faults)) return usage_error(std::string("unknown fault: ") + v);
        } else if (int taken = sim::monitor_option(a, v, monitor, monitor_error)) {
            if (taken < 0) return usage_error(monitor_error);
        } else {
            return usage_error("unknown option: " + a);
        }
    }

    FILE* log = nullptr;
    if (!log_path.empty() && !(log = std::fopen(log_path.c_str(), "w"))) {
        std::fprintf(stderr, "qm4400-sim: cannot write %s: %s\n", log_path.c_str(), std::strerror(errno));
        return 1;
    }

    sim::RadioEngine engine(serial);
    engine.faults = faults;
    engine.announce_delay_ms = announce;
    if (log) {
        engine.on_log = [log](const sim::LogEntry& e) {
            std::fprintf(log, "%s\n", sim::RadioEngine::format(e).c_str());
            std::fflush(log);
        };
    }

    // The signals that end the simulator are let through only inside ppoll().
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, s);
    sigprocmask(SIG_BLOCK, &ending, &before);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    sim::PtyRadio radio(engine);
    std::string error;
    if (!radio.open(error)) {
        std::fprintf(stderr, "qm4400-sim: %s\n", error.c_str());
        return 1;
    }
    sim::BenchModel bench(engine.state, sim::seed_from_serial(serial), sim::default_band(),
                          [&radio] { return radio.now_ms(); });
    std::unique_ptr<sim::MonitorServer> monitor_server;
    if (monitor.wanted()) {
        monitor_server = std::make_unique<sim::MonitorServer>(bench, serial, monitor);
        if (!monitor_server->open(error)) {
            std::fprintf(stderr, "qm4400-sim: %s\n", error.c_str());
            return 1;
        }
    }
    if (!link.empty()) {
        struct stat st;
        if (lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(link.c_str());
        if (symlink(radio.path().c_str(), link.c_str()) != 0) {
            std::fprintf(stderr, "qm4400-sim: cannot make the link %s: %s\n", link.c_str(), std::strerror(errno));
            return 1;
        }
    }
    if (log) {
        std::fprintf(log, "# qm4400-sim on %s, serial %s, announcing after %ld ms\n", radio.path().c_str(),
                     serial.c_str(), announce);
        std::fflush(log);
    }
    std::printf("%s\n", radio.path().c_str());
    if (monitor.tcp) std::printf("%s\n", monitor_server->tcp_address().c_str());
    if (!monitor.link.empty()) std::printf("%s\n", monitor_server->pty_path().c_str());
    std::fflush(stdout);

    std::vector<sim::PollSource*> sources = {&bench};
    if (monitor_server) sources.push_back(monitor_server.get());
    radio.run(stop_requested, &before, sources);

    if (!link.empty()) unlink(link.c_str());
    if (log) std::fclose(log);
    return 0;
}
