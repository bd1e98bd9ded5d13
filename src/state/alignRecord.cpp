#include "state/alignRecord.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "pc/serial_termios.h"
#include "pc/terminal_signals.h"
#include "state/globals.h"
#include "state/recordLine.h"

alignRecord alignrecord;

namespace fs = std::filesystem;

using record_line::copy;
using record_line::digits;
using record_line::kStampLength;
using record_line::kWhatWidth;
using record_line::line_head;
using record_line::signal_name;

namespace {

constexpr char kFolder[] = "records";

const char* const kChannelNames[] = {"High", "Mid", "Low"};

// The program is being ended by a signal or a lost terminal, or the
// technician quit at the message that the terminal is too small; an orderly
// end has written its own line.
void on_end_from_outside(int why) {
    if (why == pc::terminal_signals::kQuitTooSmall)
        alignrecord.end(alignRecord::kQuitTooSmall);
    else if (why != pc::terminal_signals::kShutDown)
        alignrecord.ended_from_outside(why);
}

// Band names such as "VHF A    " are padded to equal width; without the padding the record reads
// "VHF A, file ...". Null gives an empty string.
std::string trimmed(const char* s) {
    std::string t = s ? s : "";
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// Falls back to the path as given when it cannot be resolved, for instance when the device is not
// there, so there is always a name to print.
std::string real_path(const std::string& path) {
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

// The device as the start line names it: its real path, and the name of the
// serial/by-id link that leads to it where there is one (the lead's maker
// and serial number, the same on any USB socket).
std::string device_details(const std::string& device) {
    if (device.empty()) return device;
    const std::string real = real_path(device);
    const std::string by_id = pc::device_dir() + "/serial/by-id";
    std::string link;
    // A path directly inside by-id already is the link, so its last part is kept rather than
    // searched for: /dev/serial/by-id/usb-X gives "usb-X".
    if (device.compare(0, by_id.size() + 1, by_id + "/") == 0 && device.find('/', by_id.size() + 1) == std::string::npos) {
        link = device.substr(by_id.size() + 1);
    } else {
        std::error_code ec;
        std::vector<std::string> names;
        // With ec, a by-id folder that cannot be opened gives no names instead of an exception.
        for (const auto& e : fs::directory_iterator(by_id, ec)) names.push_back(e.path().filename().string());
        // Directory order is not fixed; sorting makes the same link win each time when several
        // lead to one device.
        std::sort(names.begin(), names.end());
        for (const std::string& n : names)
            if (real_path(by_id + "/" + n) == real) {
                link = n;
                break;
            }
    }
    return link.empty() ? real : real + ", by-id " + link;
}

// Retries only a write interrupted before its first byte. A short count is returned as it is, so
// callers must compare it with len.
ssize_t write_all(int fd, const char* data, size_t len) {
    for (;;) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

}  // namespace

std::string record_name(const char* serial) {
    std::string name = serial ? serial : "";
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    // No '/' or '.' survives, so the name stays inside the records folder: "QM 44/01 " becomes
    // "QM_44_01". The cast is needed because isalnum() is undefined for negative char values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return name.empty() ? "unknown" : name;
}

std::string record_folder() { return start_dir_path(kFolder); }

std::string record_path(const char* serial) {
    return start_dir_path(std::string(kFolder) + "/" + record_name(serial) + ".log");
}

alignRecord::~alignRecord() { close_file(); }

// Drops the session without writing an end line, unlike start(), which first ends a running one as
// "restarted".
void alignRecord::reset() {
    close_file();
    active_ = false;
    path_.clear();
    told_ = false;
    message_.clear();
    ended_ = false;
    changes_.clear();
    back_to_start_.clear();
    forget_steps();
    fixed_epoch_ = -1;
}

void alignRecord::set_clock(int64_t epoch, long gmtoff) {
    fixed_epoch_ = epoch;
    fixed_gmtoff_ = gmtoff;
}

void alignRecord::now(int64_t& epoch, long& gmtoff) {
    if (fixed_epoch_ >= 0) {
        epoch = fixed_epoch_;
        gmtoff = fixed_gmtoff_;
    } else {
        time_t t = std::time(nullptr);
        struct tm tm;
        localtime_r(&t, &tm);
        epoch = t;
        gmtoff = tm.tm_gmtoff;
    }
    gmtoff_ = gmtoff;  // the signal handler's offset follows daylight saving
}

// Setting both to -1 makes a second call do nothing, and tells ended_from_outside() that there is
// no file to write to.
void alignRecord::close_file() {
    if (fd_ >= 0) ::close(fd_);
    if (rewrite_fd_ >= 0) ::close(rewrite_fd_);
    fd_ = rewrite_fd_ = -1;
}

// Called for each line, so after a failure the next event tries again; told_ keeps the message
// from repeating.
bool alignRecord::open_file() {
    if (fd_ >= 0) return true;
    std::string folder = start_dir_path(kFolder);
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        fail(errno);
        return false;
    }
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        fail(errno);
        return false;
    }
    // A second descriptor is needed because on Linux pwrite() on an O_APPEND one ignores its
    // offset. If this open fails, value() appends instead of overwriting and remove_line() does
    // nothing.
    rewrite_fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    return true;
}

void alignRecord::fail(int err) {
    if (told_) return;
    told_ = true;
    // Said once on the message line; the alignment goes on without a record.
    message_ = std::string(" Cannot write the record: ") + std::strerror(err) + " (" + kFolder + "/" +
               fs::path(path_).filename().string() + ")";
    if (message_.size() > 80) message_.resize(80);
}

std::string alignRecord::take_message() {
    std::string m;
    m.swap(message_);
    return m;
}

long alignRecord::append(const std::string& line) {
    if (!open_file()) return -1;
    ssize_t n = write_all(fd_, line.data(), line.size());
    // After an appending write the position is the new end of the file, so subtracting n gives the
    // line's start: 60 bytes added to a 200-byte file leave 260 and return 200.
    if (n == static_cast<ssize_t>(line.size())) return static_cast<long>(::lseek(fd_, 0, SEEK_CUR)) - n;
    // A short write sets no errno, so a full disk is assumed.
    int err = n < 0 ? errno : ENOSPC;
    // A part of a line (a full disk) is taken back: the record holds whole lines only.
    if (n > 0) {
        off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (end >= n) (void)!::ftruncate(fd_, end - n);
    }
    fail(err);
    return -1;
}

std::string alignRecord::stamped(const char* what, const std::string& details) {
    int64_t epoch = 0;
    long gmtoff = 0;
    now(epoch, gmtoff);
    char head[kStampLength + 2 + kWhatWidth + 2 + 1];
    // Adding the offset turns UTC seconds into local wall-clock seconds.
    char* end = line_head(head, epoch + gmtoff, what);
    return std::string(head, end) + details + "\n";
}

// Steps are forgotten even with no session active. A value set after this event then gets a new
// line below it instead of changing one above it.
void alignRecord::event(const char* what, const std::string& details) {
    forget_steps();
    if (!active_) return;
    append(stamped(what, details));
}

void alignRecord::start(const char* serial, const char* band, const char* file, const char* device) {
    // Must come before path_ changes, so that "restarted" lands in the previous radio's record.
    if (active_ && !ended_) end(kRestart);
    close_file();
    active_ = true;
    ended_ = false;
    told_ = false;
    message_.clear();
    changes_.clear();
    back_to_start_.clear();
    forget_steps();
    path_ = record_path(serial);
    pc::terminal_signals::add_last_words(on_end_from_outside);
    event("start", record_name(serial) + ", band " + trimmed(band) + ", file " + (file ? file : "") + ", device " +
                       device_details(device ? device : ""));
}

std::string alignRecord::place_details(const recordChange& c) const {
    std::string s = c.screen + ", " + c.name;
    // Channel 0 and wide -1 leave their parts out; channel 2 with wide 0 adds ", Mid, Narrow".
    if (c.channel >= 1 && c.channel <= 3) s += std::string(", ") + kChannelNames[c.channel - 1];
    if (c.wide >= 0) s += c.wide ? ", Wide" : ", Narrow";
    return s;
}

void alignRecord::autoRun(const recordAuto& run) {
    std::string s = value_details(run.where);
    if (!run.reading.empty()) s += ", " + run.reading;
    s += ", target " + run.target + ", " + std::to_string(run.steps) + (run.steps == 1 ? " step" : " steps");
    if (run.readings >= 0) s += ", " + std::to_string(run.readings) + (run.readings == 1 ? " reading" : " readings");
    if (!run.by.empty()) s += ", by " + run.by;
    if (!run.result.empty()) s += ", " + run.result;
    event("auto", s);
}

void alignRecord::verified(const recordChange& where, const std::string& reading, const std::string& target,
                           const std::string& result, const std::string& by) {
    char value[16];
    std::snprintf(value, sizeof value, ", %3d", where.to);
    event("verify", place_details(where) + value + (reading.empty() ? "" : ", " + reading) + ", target " + target +
                        (by.empty() ? "" : ", by " + by) + ", " + result);
}

std::string alignRecord::value_details(const recordChange& c) const {
    std::string s = place_details(c);
    char numbers[32];
    // Three columns per number keep a folded line at its old length while values stay below 1000:
    // " 78 ->  99" and " 78 -> 100" are equally long, so value() can write over it.
    std::snprintf(numbers, sizeof numbers, ", %3d -> %3d", c.from, c.to);
    return s + numbers;
}

void alignRecord::forget_steps() {
    last_step_.clear();
    this_step_.clear();
    folding_ = false;
}

void alignRecord::next_step() {
    // An action that set no value leaves last_step_ as it was, so folding can carry on across it.
    if (!this_step_.empty()) last_step_ = std::move(this_step_);
    this_step_.clear();
    folding_ = !last_step_.empty();
}

void alignRecord::value(const recordChange& c) {
    size_t pos = this_step_.size();
    // Steps are matched by position: the second value is compared with the second of the last
    // step. One mismatch turns folding off for the rest of the step. As same_value() includes
    // taken, a refused value never folds onto an accepted one.
    if (folding_ && pos < last_step_.size() && changes_[last_step_[pos].index].same_value(c)) {
        Written w = last_step_[pos];
        recordChange& entry = changes_[w.index];
        // Only the end moves; from stays. 78 -> 79 followed by 79 -> 80 becomes 78 -> 80, and a
        // further step to 78 counts as no change.
        entry.to = c.to;
        back_to_start_[w.index] = entry.to == entry.from;
        if (active_ && back_to_start_[w.index]) {
            // The value is back where it started: its line goes, whole.
            if (w.offset >= 0) remove_line(w.offset, w.length);
            // With no line in the file, a later step that moves the value away again appends a new
            // one.
            w.offset = -1;
            w.length = 0;
        } else if (active_) {
            std::string line = stamped(entry.taken ? "taken" : "not taken", value_details(entry));
            // The line is as long as the one it replaces: it is written over in place.
            if (w.offset >= 0 && line.size() == w.length && rewrite_fd_ >= 0) {
                ssize_t n = ::pwrite(rewrite_fd_, line.data(), line.size(), w.offset);
                if (n != static_cast<ssize_t>(line.size())) fail(n < 0 ? errno : ENOSPC);
            } else {
                w.offset = append(line);
                w.length = line.size();
            }
        }
        this_step_.push_back(w);
        return;
    }
    folding_ = false;
    // Remembered even when no session is active or the line cannot be written; its offset is then
    // -1. changes_ and back_to_start_ must grow together, as one index serves both.
    changes_.push_back(c);
    back_to_start_.push_back(false);
    Written w{changes_.size() - 1, -1, 0};
    if (active_) {
        std::string line = stamped(c.taken ? "taken" : "not taken", value_details(c));
        w.offset = append(line);
        w.length = line.size();
    }
    this_step_.push_back(w);
}

void alignRecord::remove_line(long offset, size_t length) {
    if (rewrite_fd_ < 0 || fd_ < 0) return;
    off_t end = ::lseek(rewrite_fd_, 0, SEEK_END);
    off_t from = static_cast<off_t>(offset) + static_cast<off_t>(length);
    if (end < from) return;
    std::string tail(static_cast<size_t>(end - from), '\0');
    // The lines behind must be in memory before the cut. Removing 60 bytes at 100 from a 220-byte
    // file reads 160..219, cuts to 100 and appends them there.
    ssize_t got = tail.empty() ? 0 : ::pread(rewrite_fd_, tail.data(), tail.size(), from);
    if (got != static_cast<ssize_t>(tail.size())) {
        fail(got < 0 ? errno : EIO);
        return;
    }
    {
        // Cut at the line and append what followed it: a signal's end line
        // comes after both, never between.
        pc::terminal_signals::HoldEndingSignals hold;
        if (::ftruncate(rewrite_fd_, static_cast<off_t>(offset)) != 0) {
            fail(errno);
            return;
        }
        if (!tail.empty() && write_all(fd_, tail.data(), tail.size()) != static_cast<ssize_t>(tail.size())) {
            // Only whole lines stay: the tail goes rather than a part of it.
            int err = errno;
            (void)!::ftruncate(rewrite_fd_, static_cast<off_t>(offset));
            fail(err);
        }
    }
    // Lines that moved up need their remembered offsets lowered, or the next fold would write over
    // the wrong place: in that example 160 becomes 100.
    for (auto* step : {&last_step_, &this_step_})
        for (Written& w : *step)
            if (w.offset > offset) w.offset -= static_cast<long>(length);
}

// Values back at their start are skipped here and not erased from changes_, because the steps
// refer to entries by index.
std::vector<recordChange> alignRecord::changes() const {
    std::vector<recordChange> shown;
    for (size_t i = 0; i < changes_.size(); ++i)
        if (!back_to_start_[i]) shown.push_back(changes_[i]);
    return shown;
}

void alignRecord::saved(const std::string& file) { event("saved", file); }
void alignRecord::band(const char* band, const std::string& file) { event("band", trimmed(band) + ", file " + file); }
void alignRecord::opened(const std::string& file) { event("opened", file); }
void alignRecord::discarded(const std::string& what) { event("discarded", what); }

void alignRecord::end(End how, const std::string& detail) {
    if (!active_ || ended_) return;
    // Indexed by End, so the order must match the enum.
    static const char* const texts[] = {"stored in radio", "quit without the radio's confirmation",
                                        "quit, nothing to store", "restarted", "another radio on the line",
                                        "quit at the too-small terminal, nothing to store"};
    // Must run while active_ is still set, or event() writes nothing. It also forgets the steps,
    // whose indexes would otherwise outlive changes_.
    event("end", texts[how] + (detail.empty() ? std::string() : ", " + detail));
    ended_ = true;
    active_ = false;
    changes_.clear();
    back_to_start_.clear();
    close_file();
}

void alignRecord::ended_from_outside(int sig) {
    if (!active_ || ended_ || fd_ < 0) return;
    // Set before writing, so a second call adds no second end line.
    ended_ = true;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    char line[128];
    // localtime_r() is not async-signal-safe, so the offset last stored by now() is used.
    char* p = line_head(line, static_cast<int64_t>(ts.tv_sec) + gmtoff_, "end");
    if (sig == 0) {
        p = copy(p, "ended: the terminal was lost");
    } else {
        p = copy(p, "ended by signal ");
        if (const char* name = signal_name(sig)) {
            p = copy(p, name);
        } else {
            p = digits(p, sig, sig >= 10 ? 2 : 1);
        }
        if (sig == SIGHUP) p = copy(p, " (terminal lost)");
    }
    *p++ = '\n';
    // The signal may have interrupted code about to read errno, such as append() after a failed
    // write.
    int saved_errno = errno;
    write_all(fd_, line, static_cast<size_t>(p - line));
    errno = saved_errno;
}
