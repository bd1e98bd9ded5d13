/*
 * Draws a live text panel of the simulated bench on a terminal and turns key presses into changes
 * of the bench model. The simulator's wait drives it: fds offers the input descriptor, ready reads
 * the keys and then redraws, and next_deadline asks for one more pass when a reading settles.
 * Bytes pass from ready through keys, which splits them, to key, which acts on the model; panel
 * then builds the rows from model and engine, and draw sends those that changed. The terminal is
 * altered between open and close, and a copy of its settings in globals lets a fatal signal
 * restore it too.
 */
#include "BenchView.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace sim {

namespace {

// The radio's sub-tone numbering: CTCSS tones in Hz and DCS codes (octal digits).
const double kCtcssHz[] = {67.0,  69.3,  71.9,  74.4,  77.0,  79.7,  82.5,  85.4,  88.5,  91.5,
                           94.8,  97.4,  100.0, 103.5, 107.2, 110.9, 114.8, 118.8, 123.0, 127.3,
                           131.8, 136.5, 141.3, 146.2, 151.4, 156.7, 162.2, 167.9, 173.8, 179.9,
                           186.2, 192.8, 203.5, 210.7, 218.1, 225.7, 233.6, 241.8, 250.3};
// The octal digits are stored as a decimal number, without the leading zero that would make C++
// read the literal as octal: code 023 is held as 23 and printed with %03d.
const int kDcsCodes[] = {23,  25,  26,  31,  32,  36,  43,  47,  51,  53,  54,  65,  71,  72,  73,  74,  114, 115,
                         116, 122, 125, 131, 132, 134, 143, 145, 152, 155, 156, 162, 165, 172, 174, 205, 212, 223,
                         225, 226, 243, 244, 245, 246, 251, 252, 255, 261, 263, 265, 266, 271, 274, 306, 311, 315,
                         325, 331, 332, 343, 346, 351, 356, 364, 365, 371, 411, 412, 413, 423, 431, 432, 445, 446,
                         452, 454, 455, 462, 464, 465, 466, 503, 506, 516, 523, 526, 532, 546, 565, 606, 612, 624,
                         627, 631, 632, 654, 662, 664, 703, 712, 723, 731, 732, 734, 743, 754};

constexpr double kLevelMin = -140, kLevelMax = -10;  // the generator's range
constexpr int kWidth = 44;

// What a fatal signal's handler writes: the screen and cursor back.
const char kRestore[] = "\033[0m\033[?25h\033[?1049l";
// A signal handler receives no object, so what it needs to restore the terminal is kept here.
// There is one set, which serves one open view at a time.
termios g_saved;
int g_in = -1, g_out = -1;
bool g_active = false;

// Makes only calls that POSIX allows in a signal handler. The signal stays blocked while its
// handler runs, so the raised one is delivered on return and, with the default action back, ends
// the process in the usual way.
void on_fatal(int sig) {
    if (g_active) {
        ssize_t r = write(g_out, kRestore, sizeof kRestore - 1);
        (void)r;
        tcsetattr(g_in, TCSANOW, &g_saved);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The result is cut at 127 characters, the buffer less its terminator.
std::string format(const char* fmt, ...) {
    char buf[128];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// The label takes 12 columns, so values line up. The longest power row just fits: 12 for the
// label, 20 for "  5.0 W   High level" and 12 for "  (settling)" make 44.
std::string row(const char* label, const std::string& value) {
    std::string s = format(" %-11s", label) + value;
    if (s.size() > static_cast<size_t>(kWidth)) s.resize(kWidth);
    return s;
}

std::string with_stale(std::string text, const Reading& r) { return r.stale ? text + "  (settling)" : text; }

}  // namespace

BenchView::BenchView(BenchModel& model, const RadioEngine& engine, std::string line, std::function<void()> quit)
    : model_(model), engine_(engine), line_(std::move(line)), quit_(std::move(quit)) {}

BenchView::~BenchView() { close(); }

// On failure it returns false with the reason in `error`, before any member or global marks the
// terminal as taken, so close then does nothing.
bool BenchView::open(int in, int out, std::string& error) {
    if (!isatty(in) || !isatty(out)) {
        error = "the bench view needs a terminal on standard input and output";
        return false;
    }
    if (tcgetattr(in, &saved_) != 0) {
        error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        return false;
    }
    termios t = saved_;
    // Keys one at a time, no echo; Ctrl-C still ends the simulator, Ctrl-Z
    // would leave the terminal raw behind a stopped process: it is off.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // A read returns as soon as one byte is there, with no timer.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (tcsetattr(in, TCSANOW, &t) != 0) {
        error = std::string("cannot set the terminal up: ") + std::strerror(errno);
        return false;
    }
    in_ = in;
    out_ = out;
    have_tty_ = true;
    // The copies are filled before g_active is set and the handlers are installed, so a handler
    // that finds g_active true has valid settings to restore.
    g_saved = saved_;
    g_in = in;
    g_out = out;
    g_active = true;
    struct sigaction sa {};
    sa.sa_handler = on_fatal;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) sigaction(s, &sa, nullptr);
    static const char kEnter[] = "\033[?1049h\033[?25l\033[2J";
    ssize_t r = write(out_, kEnter, sizeof kEnter - 1);
    (void)r;
    redraw_all();
    return true;
}

// May be called repeatedly: have_tty_ lets only the first call after an open act. g_active falls
// last, so a fatal signal during the restoring still restores the terminal.
void BenchView::close() {
    if (!have_tty_) return;
    ssize_t r = write(out_, kRestore, sizeof kRestore - 1);
    (void)r;
    tcsetattr(in_, TCSANOW, &saved_);
    g_active = false;
    have_tty_ = false;
    in_ = out_ = -1;
}

void BenchView::fds(std::vector<pollfd>& out) {
    if (in_ >= 0) out.push_back(pollfd{in_, POLLIN, 0});
}

void BenchView::ready(const pollfd* fds, size_t n, int64_t now) {
    // fds adds at most one entry, so the keyboard can only be fds[0]. A hang-up or error without
    // POLLIN counts as end of input, the same as a read of 0 bytes.
    if (n && in_ >= 0 && fds[0].revents) {
        char buf[64];
        ssize_t got = (fds[0].revents & POLLIN) ? ::read(in_, buf, sizeof buf) : 0;
        if (got > 0)
            keys(std::string(buf, static_cast<size_t>(got)));
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            in_ = -1;  // the terminal has gone: no more keys, and no spinning on it
    }
    // Drawn after every wait, keys or not, because the radio's frames may have changed the state.
    // It is tested after the keys, which may have run quit_.
    if (have_tty_) draw(now);
}

int64_t BenchView::next_deadline(int64_t now) {
    // A reading that is still settling is drawn again once it has settled.
    return model_.settling_until(now);
}

// Unknown keys are ignored. The microphone key compares with 35 mV, midway between its two levels,
// so it needs no exact match of doubles: 50 mV goes to 20, and 20 to 50.
void BenchView::key(const std::string& k) {
    auto level = [this](double step) {
        // Steps stop at the ends of the range: 10 dB down from -135 gives -140.
        model_.set_rf_level_dbm(std::clamp(model_.rf_level_dbm() + step, kLevelMin, kLevelMax));
    };
    if (k == " " || k == "p" || k == "P")
        model_.set_ptt(!model_.ptt());
    else if (k == "t" || k == "T")
        model_.set_af_on(!model_.af_on());
    else if (k == "m" || k == "M")
        model_.set_af_level_v(model_.af_level_v() > 0.035 ? 0.020 : 0.050);
    else if (k == "g" || k == "G")
        model_.set_rf_on(!model_.rf_on());
    else if (k == "\033[A" || k == "\033OA" || k == "+")
        level(1);
    else if (k == "\033[B" || k == "\033OB" || k == "-")
        level(-1);
    else if (k == "\033[5~")
        level(10);
    else if (k == "\033[6~")
        level(-10);
    else if (k == "q" || k == "Q")
        quit_();
}

void BenchView::keys(const std::string& bytes) {
    // One key a character, or an escape sequence: ESC [ or ESC O, parameters,
    // and a final byte.
    size_t i = 0;
    // For ESC [ 5 ~ t, `end` passes the bracket and the 5, stops at ~ (0x7E) and takes it in, so
    // key gets the four-byte sequence first and then "t".
    while (i < bytes.size()) {
        size_t end = i + 1;
        if (bytes[i] == '\033' && end < bytes.size() && (bytes[end] == '[' || bytes[end] == 'O')) {
            ++end;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
            if (end < bytes.size()) ++end;
        }
        key(bytes.substr(i, end - i));
        i = end;
    }
}

// Signalling details come from the engine's state but their kind from the model, so both must be
// looking at the same radio.
std::vector<std::string> BenchView::panel(int64_t now) {
    static const char* const kChannel[] = {"High", "Mid", "Low"};
    static const char* const kLevel[] = {"High", "Mid", "Low"};
    const RadioState& r = engine_.state;
    std::vector<std::string> p;
    int ch = std::clamp(r.channel, 1, 3);
    p.push_back(format(" QM-4400 bench   %-8s  %s", engine_.serial().c_str(), model_.unit().band().name));
    // A link and the line it leads to, on two rows.
    size_t arrow = line_.find(" -> ");
    // Without an arrow `arrow` is npos, and substr then gives the whole line.
    p.push_back(row("Line", line_.substr(0, arrow)));
    if (arrow != std::string::npos) p.push_back(row("", "-> " + line_.substr(arrow + 4)));
    p.push_back(row("Radio", r.ended                ? "alignment ended"
                             : engine_.in_session() ? "in alignment mode"
                                                    : "waiting for the program"));
    p.push_back(row("PTT", model_.ptt() ? "KEYED" : "released"));
    p.push_back(row("Channel", format("%d %-4s %9.4f MHz", ch, kChannel[ch - 1], model_.channel_hz() / 1e6)));
    p.push_back(row("Bandwidth", r.wide ? "wide" : "narrow"));
    p.push_back(" -- Transmitter ---------------------------");
    Reading w = model_.tx_power_w(now);
    p.push_back(row("RF power", with_stale(format("%5.1f W   %s level", w.value, kLevel[std::clamp(r.tx_level, 1, 3) - 1]), w)));
    Reading d = model_.tx_deviation_hz(now);
    p.push_back(row("Deviation", with_stale(format("%5.2f kHz", d.value / 1000), d)));
    std::string sig = "none";
    switch (model_.signal()) {
        case Signal::kCtcss: {
            // signal() reports a sub-tone only when tone_encoder has at least two entries, so
            // index 1 exists. Numbers past the table's 39 tones are shown as they are.
            int i = r.tone_encoder[1];
            sig = i < 39 ? format("CTCSS %.1f Hz", kCtcssHz[i]) : format("CTCSS tone %d", i);
            break;
        }
        case Signal::kDcs: {
            int i = r.tone_encoder[1];
            sig = i < 104 ? format("DCS %03d", kDcsCodes[i]) : format("DCS code %d", i);
            break;
        }
        case Signal::kDtmf:
        case Signal::kFiveTone: sig = signalling_code(r.signalling, r.code); break;
        case Signal::kFsk: sig = r.fsk_rate == 0 ? "FSK 1200" : "FSK 2400"; break;
        case Signal::kNone: break;
    }
    p.push_back(row("Signalling", sig));
    p.push_back(row("AF tone", format("%.0f Hz %.0f mV %s", model_.af_hz(), model_.af_level_v() * 1000,
                                      model_.af_on() ? "on" : "off")));
    p.push_back(" -- Receiver ------------------------------");
    p.push_back(row("Generator", format("%6.1f dBm %s", model_.rf_level_dbm(), model_.rf_on() ? "on" : "off")));
    Reading s = model_.rx_sinad_db(now);
    p.push_back(row("SINAD", with_stale(format("%5.1f dB", s.value), s)));
    Reading q = model_.rx_squelch_open(now);
    p.push_back(row("Squelch", with_stale(q.value > 0 ? "open" : "closed", q)));
    Reading a = model_.rx_af_level_v(now);
    p.push_back(row("Audio", with_stale(format("%5.2f V rms", a.value), a)));
    p.push_back("");
    p.push_back(" Space PTT  t tone  m 50/20 mV  g generator");
    p.push_back(" Up/Down 1 dB  PgUp/PgDn 10 dB  q quit");
    return p;
}

void BenchView::draw(int64_t now) {
    std::vector<std::string> p = panel(now);
    std::string out;
    if (full_) out += "\033[2J";
    for (size_t i = 0; i < p.size(); ++i) {
        // An unchanged row is already on the screen and is skipped; if none changed, `out` stays
        // empty and nothing is written.
        if (!full_ && i < drawn_.size() && drawn_[i] == p[i]) continue;
        // Terminal rows count from 1. The closing erase removes the tail of a longer old row, such
        // as a "(settling)" that no longer applies.
        out += format("\033[%zu;1H", i + 1) + p[i] + "\033[K";
    }
    full_ = false;
    drawn_ = std::move(p);
    size_t done = 0;
    while (done < out.size()) {
        // A write may take only part of the text, so the loop goes on from `done`.
        ssize_t w = ::write(out_, out.data() + done, out.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;  // a terminal that has gone takes nothing; never wait on it
        done += static_cast<size_t>(w);
    }
}

}  // namespace sim
