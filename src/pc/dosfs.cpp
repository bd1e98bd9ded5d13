#include "pc/dosfs.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <csignal>
#include <cstring>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/terminal_signals.h"

namespace dosfs {

namespace {

CritHandler g_handler = nullptr;

struct Fault {
    Op op;
    int err;
    int times;
};
std::deque<Fault>& faults() {
    static std::deque<Fault> f;
    return f;
}

// The injected errno for this call of `op`, or 0.
int take_fault(Op op) {
    for (auto it = faults().begin(); it != faults().end(); ++it) {
        if (it->op != op) continue;
        int err = it->err;
        if (--it->times <= 0) faults().erase(it);
        return err;
    }
    return 0;
}

// Runs `call` (which returns a negative number on failure with errno set)
// until it succeeds, fails in an ordinary way, or the technician cancels the
// critical-error box (then `cancelled`, when given, is set).  errno is that
// of the failure when it returns one.
template <class F>
long attempt(Op op, bool writing, F call, bool* cancelled = nullptr) {
    for (;;) {
        long r;
        if (int injected = take_fault(op)) {
            errno = injected;
            r = -1;
        } else {
            errno = 0;
            r = call();
        }
        if (r >= 0) return r;
        int err = errno;
        if (err == EINTR) continue;
        int code = crit_code(err, writing);
        CritHandler handler = g_handler;
        if (code < 0 || handler == nullptr) {
            errno = err;
            return r;
        }
        if (handler(0, static_cast<int16_t>(writing ? 0x0100 : 0), static_cast<int16_t>(code)) != CritAnswer::kRetry) {
            if (cancelled) *cancelled = true;
            errno = err;
            return r;
        }
    }
}

std::string dir_part(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_part(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a name stands for once its symbolic links are followed, so that
// a save through a link replaces the file it points to and the link stays.
// A chain too long (or a loop) is left at a link, which a save refuses.
std::string follow_links(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        char to[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), to, sizeof to);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof to)) return path;
        std::string next(to, static_cast<size_t>(n));
        path = next[0] == '/' ? next : dir_part(path) + "/" + next;
    }
    return path;
}

// DOS time and date words of a time stamp, in local time.  Years outside
// 1980..2107 are held at the nearest end.
void dos_stamp(time_t t, uint16_t& time_word, uint16_t& date_word) {
    struct tm tm {};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        time_word = 0;
        date_word = (1 << 5) | 1;
        return;
    }
    if (year > 2107) year = 2107;
    time_word = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    date_word = static_cast<uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

// The temporary file of the save in progress, kept where the last words of a
// program ended in the middle of it can unlink() it (a signal handler may do
// nothing more).
char g_save_temp[PATH_MAX];
volatile sig_atomic_t g_save_temp_named = 0;

void remove_save_temp(int) {
    if (!g_save_temp_named) return;
    int saved_errno = errno;
    ::unlink(g_save_temp);
    g_save_temp_named = 0;
    errno = saved_errno;
}

constexpr char kTempTail[] = ".XXXXXX";
constexpr size_t kTempTailLength = sizeof kTempTail - 1;

// A save's temporary file beside `target`, made, locked against the clearing
// of left temporary files by another save, and named for the last words; the
// descriptor or -1.  The signals that end the program are held while it is
// made and named, as while it is renamed and forgotten: the last words find
// it not there yet, or named, or gone.
int make_save_temp(const std::string& target, std::string& tmp) {
    for (int tries = 0; tries < 8; ++tries) {
        tmp = dir_part(target) + "/." + base_part(target) + kTempTail;
        pc::terminal_signals::HoldEndingSignals hold;
        int fd = mkstemp(tmp.data());
        if (fd < 0) return -1;
        // A file system without locks saves all the same.  Another save may
        // have taken the file for a left one before the lock: then it is gone.
        (void)flock(fd, LOCK_EX);
        struct stat st {};
        if (fstat(fd, &st) != 0 || st.st_nlink > 0) {
            if (tmp.size() < sizeof g_save_temp) {
                std::memcpy(g_save_temp, tmp.c_str(), tmp.size() + 1);
                g_save_temp_named = 1;
            }
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Whether `name` is that of a save's temporary file: "." + a target's name
// + "." + the six letters and digits that mkstemp chose.
bool temp_name(const std::string& name) {
    if (name.size() < 2 + kTempTailLength || name[0] != '.') return false;
    size_t tail = name.size() - kTempTailLength;
    if (name[tail] != '.') return false;
    for (size_t i = tail + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace

void remove_left_temps(const std::string& dir, bool (*ours)(const std::string& bytes)) {
    constexpr size_t limit = 64 * 1024;  // more than any file of the program
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (!temp_name(name)) continue;
        std::string path = dir + "/" + name;
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        std::string bytes;
        // A save still running holds its lock; only a plain file of this
        // user, small enough and holding what `ours` takes for its own, goes.
        bool left = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid() &&
                    static_cast<size_t>(st.st_size) <= limit && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                    read_all(fd, bytes, limit + 1) && bytes.size() <= limit && ours(bytes);
        if (left) {
            // Still the file that was looked at, under the same name.
            struct stat now {};
            if (::lstat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
                ::unlink(path.c_str());
        }
        ::close(fd);
    }
    closedir(d);
}

CritHandler set_crit_handler(CritHandler handler) {
    CritHandler previous = g_handler;
    g_handler = handler;
    return previous;
}

CritHandler crit_handler() { return g_handler; }

int crit_code(int err, bool writing) {
    switch (err) {
        case EROFS: return kWriteProtected;
        case ENOMEDIUM: return kNotReady;
        case ENXIO:
        case ENODEV: return kNoSuchDrive;
        case EIO: return writing ? kWriteFault : kReadFault;
        default: return -1;
    }
}

std::string resolve(const std::string& name) {
    struct stat st {};
    if (name.empty() || lstat(name.c_str(), &st) == 0 || errno != ENOENT) return name;
    std::string dir = dir_part(name), base = base_part(name);
    if (base.empty()) return name;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return name;
    std::string found = name;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, base.c_str()) == 0) {
            found = name.substr(0, name.size() - base.size()) + e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

bool matches(const std::string& pattern, const std::string& name) {
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    // DOS lets "NAME.*" match a name that has no extension at all.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos) {
        std::string stem = pattern.substr(0, pattern.size() - 2);
        return fnmatch(stem.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    }
    return false;
}

int open_read(const char* name) {
    std::string wanted = name;
    return static_cast<int>(attempt(Op::Open, false, [&]() -> long {
        // Without blocking, so that a pipe or device named here cannot hang the program.
        int fd = ::open(resolve(wanted).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return -1;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            ::close(fd);
            errno = err;
            return -1;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }));
}

long read(int fd, void* buf, unsigned long len) {
    return attempt(Op::Read, false, [&]() -> long { return ::read(fd, buf, len); });
}

bool read_all(int fd, std::string& out, size_t limit) {
    out.clear();
    char buf[4096];
    while (out.size() < limit) {
        size_t want = limit - out.size() < sizeof buf ? limit - out.size() : sizeof buf;
        long n = read(fd, buf, want);
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
    }
    return true;
}

bool close(int fd) { return ::close(fd) == 0; }

long file_size(const char* name) {
    std::string wanted = name;
    struct stat st {};
    long r = attempt(Op::Stat, false, [&]() -> long { return ::stat(resolve(wanted).c_str(), &st); });
    if (r < 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<long>(st.st_size);
}

bool find(const char* pattern, int attr, std::vector<DirEntry>& out) {
    DIR* d = nullptr;
    long r = attempt(Op::Find, false, [&]() -> long {
        d = opendir(".");
        return d ? 0 : -1;
    });
    if (r < 0) return false;
    bool root = current_dir() == "/";
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || (name == ".." && root)) continue;
        if (name[0] == '.' && name != "..") continue;
        if (!matches(pattern, name)) continue;
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) continue;  // a dangling link
        bool is_dir = S_ISDIR(st.st_mode);
        if (is_dir ? !(attr & kDirectory) : !S_ISREG(st.st_mode)) continue;
        DirEntry entry;
        entry.attr = is_dir ? kDirectory : 0;
        dos_stamp(st.st_mtime, entry.time, entry.date);
        entry.size = st.st_size > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(st.st_size);
        entry.name = name;
        out.push_back(std::move(entry));
    }
    closedir(d);
    return true;
}

std::string current_dir() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

ChangeDir change_dir(const char* path) {
    std::string wanted = path;
    bool cancelled = false;
    long r = attempt(Op::Chdir, false, [&]() -> long { return ::chdir(resolve(wanted).c_str()); }, &cancelled);
    if (r == 0) return ChangeDir::kDone;
    return cancelled ? ChangeDir::kCancelled : ChangeDir::kFailed;
}

SaveResult save_file(const char* name, const std::string& bytes, bool (*ours)(const std::string& left)) {
    std::string target = follow_links(resolve(name));
    if (ours) remove_left_temps(dir_part(target), ours);

    // A file already there is replaced only when this user could have
    // written it: a read-only file, a directory or a device of its name is
    // refused, and a read-only medium raises the critical error as writing
    // to it would.
    struct stat st {};
    bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return SaveResult::kCannotCreate;
    }
    if (exists) {
        long probe = attempt(Op::Create, true, [&]() -> long {
            return ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        });
        if (probe < 0) return SaveResult::kCannotCreate;
        ::close(static_cast<int>(probe));
    }

    // The new contents go into a file of their own beside the target; a
    // directory that takes no new file cannot be saved into.
    // A program ended from outside removes the temporary file as its last words.
    pc::terminal_signals::add_last_words(remove_save_temp);
    std::string tmp;
    int fd = static_cast<int>(attempt(Op::Create, true, [&]() -> long { return make_save_temp(target, tmp); }));
    if (fd < 0) return SaveResult::kCannotCreate;

    // The new file gets the old one's permissions and, where this user may
    // give them, its owner and group; else the usual permissions.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
        // Where they are not this user's to give, the file becomes this user's.
        if (st.st_uid != geteuid() || st.st_gid != getegid()) (void)!fchown(fd, st.st_uid, st.st_gid);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);

    size_t done = 0;
    bool ok = attempt(Op::Write, true, [&]() -> long {
                  while (done < bytes.size()) {
                      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                      if (n < 0) return -1;
                      done += static_cast<size_t>(n);
                  }
                  return 0;
              }) == 0;
    ok = ok && attempt(Op::Sync, true, [&]() -> long { return fsync(fd); }) == 0;
    ok = ok && attempt(Op::Rename, true, [&]() -> long {
                   pc::terminal_signals::HoldEndingSignals hold;
                   if (::rename(tmp.c_str(), target.c_str()) != 0) return -1;
                   g_save_temp_named = 0;
                   return 0;
               }) == 0;
    if (!ok) {
        int err = errno;
        pc::terminal_signals::HoldEndingSignals hold;
        ::unlink(tmp.c_str());
        g_save_temp_named = 0;
        ::close(fd);
        errno = err;
        return SaveResult::kWriteFailed;
    }
    // fsync has brought the bytes to the disk: closing cannot lose them.
    ::close(fd);  // the lock goes with it
    // The new name in the directory should reach the disk too.
    int dir_fd = ::open(dir_part(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        fsync(dir_fd);
        ::close(dir_fd);
    }
    return SaveResult::kOk;
}

std::string program_dir() {
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof exe)) return {};
    std::string path(exe, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

void inject_fault(Op op, int err, int times) { faults().push_back(Fault{op, err, times}); }

void clear_faults() { faults().clear(); }

}  // namespace dosfs
