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
#include <vector>

#include "BenchModel.h"
#include "BenchView.h"
#include "MonitorServer.h"
#include "PtyRadio.h"
#include "RadioEngine.h"

namespace {

// Written by the signal handler and by the bench view's quit callback, and handed to radio.run(),
// whose return leads to the cleanup at the end of main(). A handler may portably write little else
// than a volatile sig_atomic_t, so the handlers here just set flags and leave the work to
// SignalRequests.
volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

// SIGUSR1 keys the radio, SIGUSR2 releases it (the last one counts);
// SIGWINCH: the bench view's terminal was resized.
volatile std::sig_atomic_t ptt_request = 0;  // 1 key, 2 release
volatile std::sig_atomic_t resized = 0;
void on_ptt(int sig) { ptt_request = sig == SIGUSR1 ? 1 : 2; }
void on_winch(int) { resized = 1; }

// The signals' requests, taken up after each wait (they arrive only inside it).
class SignalRequests : public sim::PollSource {
public:
    // `view` is null without --bench; a resize is then simply forgotten.
    SignalRequests(sim::BenchModel& model, sim::BenchView* view) : model_(model), view_(view) {}
    // Adds no descriptors: ready() goes by the flags alone and ignores its arguments.
    void fds(std::vector<pollfd>&) override {}
    void ready(const pollfd*, size_t, int64_t) override {
        // 1 keys and 2 releases, while 0 means nothing was asked, so a PTT state set by other
        // means stays as it is. Testing and then clearing the flag loses no request because main()
        // keeps these signals blocked outside the wait.
        if (ptt_request) model_.set_ptt(ptt_request == 1);
        ptt_request = 0;
        if (resized && view_) view_->redraw_all();
        resized = 0;
    }

private:
    sim::BenchModel& model_;
    sim::BenchView* view_;
};

const char kUsage[] =
    "usage: qm4400-sim [options]\n"
    "  --link PATH          make PATH a symbolic link to the line (for talvo -dPATH)\n"
    "  --serial XXXXXXXX    the radio's 8-character serial number (default QM440001)\n"
    "  --announce-delay MS  from start to its first announcement (default 1500)\n"
    "  --log FILE           write the frame log to FILE\n"
    "  --fault NAME         noack, late=MS, noise, badsum, minus1, silent,\n"
    "                       hangup-after=N, mute-after=N (may be given more than\n"
    "                       once)\n"
    "  --reannounce MS|off  in alignment mode, the program's line set up and then\n"
    "                       this long silent (its connection prompt): the radio is\n"
    "                       switched off and on and announces itself again\n"
    "                       (default 2000)\n"
    "  --band NAME          the unit's band: LVHF_A, LVHF_B, VHF_A, VHF_C, UHF_A,\n"
    "                       UHF_D, UHF_F (default UHF_D)\n"
    "  --unit-seed N        draws the unit's curves (default: from the serial number)\n"
    "  --settle MS          a reading this soon after a change is stale (default 250)\n"
    "  --ptt held|released  PTT at the start (default released); SIGUSR1 keys,\n"
    "                       SIGUSR2 releases\n"
    "  --bench              draw the bench view on this terminal (keys: Space PTT,\n"
    "                       t tone, m 50/20 mV, g generator, Up/Down/PgUp/PgDn\n"
    "                       level, q quit)\n"
    "The path of the line is printed on standard output (with --bench, on the view\n"
    "instead).  The frame log has one line per frame: time in ms, > to the radio,\n"
    "< from it, = the program set the line up, ? noise; the bytes in hex; what the\n"
    "radio made of them.\n";

// Returns the exit status, so that main() can report and leave in one statement.
int usage_error(const std::string& what) {
    std::fprintf(stderr, "qm4400-sim: %s\n%s%s", what.c_str(), kUsage, sim::kMonitorUsage);
    return 2;
}

// Takes a whole decimal number from 0 to `max`. "250ms" fails because parsing stops at the m, an
// empty string fails on *s, and a value too big for long fails through errno, which strtol sets
// but never clears, hence the reset before the call. `out` is overwritten even on failure, so a
// caller must not go on with it after false.
bool number(const char* s, long max, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s, &end, 10);
    return *s && !*end && errno == 0 && out >= 0 && out <= max;
}

// The first character must be a digit because strtoull accepts a minus sign and wraps: "-1" would
// otherwise become 18446744073709551615. The full 64-bit range is allowed.
bool seed_number(const char* s, uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(s, &end, 10);
    return *s >= '0' && *s <= '9' && !*end && errno == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string link, log_path, serial = "QM440001";
    long announce = 1500, settle = 250, reannounce = 2000;
    sim::Faults faults;
    sim::MonitorOptions monitor;
    std::string monitor_error;
    const sim::Band* band = &sim::default_band();
    uint64_t seed = 0;
    bool seed_given = false, ptt_held = false, bench = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            std::fputs(sim::kMonitorUsage, stdout);
            return 0;
        }
        // Takes no value, so it has to be dealt with before the next argument is consumed below.
        if (a == "--bench") {
            bench = true;
            continue;
        }
        // A last argument reaches this point whether it is misspelt or merely lacks its value, so
        // the message names both.
        if (i + 1 >= argc) return usage_error("unknown option or missing value: " + a);
        // The next argument is the value whatever it looks like: "--link --bench" makes a link
        // called --bench.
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
        } else if (a == "--reannounce") {
            // -1 stands for off. number() lets 0 through, so it is refused separately.
            if (std::string(v) == "off")
                reannounce = -1;
            else if (!number(v, 3600000, reannounce) || reannounce == 0)
                return usage_error(std::string("bad silence for --reannounce (MS from 1, or off): ") + v);
        } else if (a == "--band") {
            // A failed lookup leaves `band` null, but main() returns at once, so the dereference
            // further down always has a band.
            if (!(band = sim::find_band(v)))
                return usage_error(std::string("unknown band: ") + v + " (one of " + sim::band_names() + ")");
        } else if (a == "--unit-seed") {
            // The separate flag keeps 0 usable as a seed; without it, 0 could not be told from no
            // seed given.
            if (!seed_number(v, seed)) return usage_error(std::string("bad unit seed: ") + v);
            seed_given = true;
        } else if (a == "--settle") {
            if (!number(v, 60000, settle)) return usage_error(std::string("bad settling time: ") + v);
        } else if (a == "--ptt") {
            if (std::string(v) != "held" && std::string(v) != "released")
                return usage_error(std::string("--ptt takes held or released: ") + v);
            ptt_held = std::string(v) == "held";
        } else if (int taken = sim::monitor_option(a, v, monitor, monitor_error)) {
            // Negative is a bad value, with the text in monitor_error; positive means the option
            // was taken; 0 falls through to the unknown option below.
            if (taken < 0) return usage_error(monitor_error);
        } else {
            return usage_error("unknown option: " + a);
        }
    }

    FILE* log = nullptr;
    // Opened only after every option has parsed, since "w" truncates: a mistyped command line
    // leaves the previous log intact.
    if (!log_path.empty() && !(log = std::fopen(log_path.c_str(), "w"))) {
        std::fprintf(stderr, "qm4400-sim: cannot write %s: %s\n", log_path.c_str(), std::strerror(errno));
        return 1;
    }

    sim::RadioEngine engine(serial);
    engine.faults = faults;
    engine.announce_delay_ms = announce;
    engine.reannounce_after_ms = reannounce;
    if (log) {
        engine.on_log = [log](const sim::LogEntry& e) {
            std::fprintf(log, "%s\n", sim::RadioEngine::format(e).c_str());
            // Flushed per entry, so the log can be followed live and survives a kill.
            std::fflush(log);
        };
    }

    // The signals are let through only inside ppoll(), so that none is missed
    // and none interrupts anything else.
    sigset_t handled, before;
    sigemptyset(&handled);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2, SIGWINCH}) sigaddset(&handled, s);
    // `before` keeps the mask from before the blocking; radio.run() receives it for its wait.
    sigprocmask(SIG_BLOCK, &handled, &before);
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_signal;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
    sa.sa_handler = on_ptt;
    for (int s : {SIGUSR1, SIGUSR2}) sigaction(s, &sa, nullptr);
    sa.sa_handler = on_winch;
    sigaction(SIGWINCH, &sa, nullptr);
    // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    // Declared ahead of the model, whose clock callback holds a reference to it; locals are
    // destroyed in reverse order, so the radio outlives the model.
    sim::PtyRadio radio(engine);
    sim::BenchModel model(engine.state, seed_given ? seed : sim::seed_from_serial(serial), *band,
                          [&radio] { return radio.now_ms(); });
    model.settle_ms = settle;
    if (ptt_held) model.set_ptt(true);
    std::string error;
    if (!radio.open(error)) {
        std::fprintf(stderr, "qm4400-sim: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<sim::MonitorServer> monitor_server;
    if (monitor.wanted()) {
        monitor_server = std::make_unique<sim::MonitorServer>(model, serial, monitor);
        if (!monitor_server->open(error)) {
            std::fprintf(stderr, "qm4400-sim: %s\n", error.c_str());
            return 1;
        }
    }
    if (!link.empty()) {
        struct stat st;
        // lstat looks at the link itself, so one left dangling by an earlier run is replaced too.
        // Anything else at that path is kept, and symlink() then fails with EEXIST.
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
    // Everything served in the one wait besides the radio's line, in order:
    // the signals' requests, the unit (it takes note of the frames' changes
    // before anyone reads it), the service monitor, the bench view.
    std::unique_ptr<sim::BenchView> view;
    if (bench) {
        std::string line = link.empty() ? radio.path() : link + " -> " + radio.path();
        // Quitting from the view raises the same flag as SIGTERM, so both end through the same
        // cleanup.
        view = std::make_unique<sim::BenchView>(model, engine, line, [] { stop_requested = 1; });
        if (!view->open(STDIN_FILENO, STDOUT_FILENO, error)) {
            std::fprintf(stderr, "qm4400-sim: %s\n", error.c_str());
            // The link already exists by now, so this early exit has to remove it itself.
            if (!link.empty()) unlink(link.c_str());
            return 2;
        }
    } else {
        // One path or address per line, in a fixed order: radio, monitor TCP, monitor
        // pseudo-terminal. The flush matters when stdout is a pipe: it is then fully buffered, and
        // a script waiting for the path would see nothing while the simulator runs.
        std::printf("%s\n", radio.path().c_str());
        if (monitor.tcp) std::printf("%s\n", monitor_server->tcp_address().c_str());
        if (!monitor.link.empty()) std::printf("%s\n", monitor_server->pty_path().c_str());
        std::fflush(stdout);
    }
    SignalRequests requests(model, view.get());
    std::vector<sim::PollSource*> sources = {&requests, &model};
    if (monitor_server) sources.push_back(monitor_server.get());
    if (view) sources.push_back(view.get());

    radio.run(stop_requested, &before, sources);
    if (view) view->close();

    if (!link.empty()) unlink(link.c_str());
    if (log) std::fclose(log);
    return 0;
}
