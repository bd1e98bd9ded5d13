// The DOS file services on POSIX: files, sizes and time stamps, directory
// search by pattern, the current directory.  A device-level failure (a
// read-only medium, a medium missing, a vanished device, an I/O error) is
// first handed to the registered critical-error handler, as DOS raised its
// critical error: Retry repeats the call, Cancel makes it fail.  Every other
// failure (a missing file, a full disk, no permission) fails at once.
//
// A name not found as written is looked up without regard to case, so
// LVHF_A.DEF finds lvhf_a.def; patterns match without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dosfs {

// DOS critical-error codes for the failures that raise the handler.
enum : int16_t {
    kWriteProtected = 0,
    kNoSuchDrive = 1,
    kNotReady = 2,
    kWriteFault = 10,
    kReadFault = 11,
    kGeneralFailure = 12,
};

// The handler: drive letter (0: none; Linux paths name no drive), the AX
// word (0x0100 set for a write), the DI word whose low byte is the error
// code.  It answers as DOS's were answered: retry (1) or fail (3).
// zCEHandler registers it here.
enum class CritAnswer : int16_t { kRetry = 1, kFail = 3 };
using CritHandler = CritAnswer (*)(int16_t drive, int16_t ax, int16_t di);
CritHandler set_crit_handler(CritHandler handler);  // returns the previous one
CritHandler crit_handler();

// The critical-error code for errno `err`, or -1 when it is an ordinary failure.
int crit_code(int err, bool writing);

// A file found by a directory search.
struct DirEntry {
    uint8_t attr = 0;     // 0x10 subdirectory
    uint16_t time = 0;    // hour bits 11-15, minute bits 5-10, seconds / 2 bits 0-4
    uint16_t date = 0;    // year - 1980 bits 9-15, month bits 5-8, day bits 0-4
    uint32_t size = 0;
    std::string name;
};
constexpr uint8_t kDirectory = 0x10;

// The name under which `name` exists: as written, else the first entry of
// its directory that equals it without regard to case, else as written.
std::string resolve(const std::string& name);

// Whether `name` matches the DOS pattern (`*`, `?`, without regard to case;
// "*.*" and "X.*" also match names without a dot).
bool matches(const std::string& pattern, const std::string& name);

// Open an ordinary file for reading; the descriptor, or -1 with errno set.
int open_read(const char* name);
// Read up to `len` bytes; -1 on failure.
long read(int fd, void* buf, unsigned long len);
// The file's bytes into `out`, at most `limit` of them; false on failure.
bool read_all(int fd, std::string& out, size_t limit = SIZE_MAX);
// Close; false on failure.
bool close(int fd);

// Size in bytes, or -1 when it cannot be determined (no such file).
long file_size(const char* name);

// Matches of `pattern` in the current directory: files, and with `attr`
// bit 0x10 subdirectories too (but "." and, in the root, ".."; names
// beginning with a dot are hidden).  False when the directory cannot be read.
bool find(const char* pattern, int attr, std::vector<DirEntry>& out);

// The current directory, or "" when it cannot be had.
std::string current_dir();
// Change the current directory.  kCancelled: the change raised a device
// error and the technician cancelled it at the critical-error box.
enum class ChangeDir { kDone, kFailed, kCancelled };
[[nodiscard]] ChangeDir change_dir(const char* path);

// Replace `name` with `bytes` so that the old contents survive any failure:
// a temporary file in the same directory is written, flushed to the disk and
// renamed over the target.  A symbolic link is followed: the file it points
// to is replaced and the link stays.  kCannotCreate when the file could not
// have been opened for writing (a read-only file, a directory of its name, a
// directory that takes no new file, a cancelled critical error); the old
// file is then as it was.  The temporary file (".<name>.XXXXXX") goes on
// every way out: a failure, and a program ended by a signal or a lost
// terminal in the middle of the save (from its last words).  With `ours`,
// the temporary files that a program killed outright left in the directory
// are removed first (see remove_left_temps).
enum class SaveResult { kOk, kCannotCreate, kWriteFailed };
SaveResult save_file(const char* name, const std::string& bytes, bool (*ours)(const std::string& left) = nullptr);

// Removes from `dir` the temporary files of saves that ended without their
// last words (SIGKILL, a crash, a power cut): a name of the temporary
// files' pattern, a plain file of this user that no running save holds, and
// bytes that `ours` takes for a file of this program's kind.  Nothing else.
void remove_left_temps(const std::string& dir, bool (*ours)(const std::string& bytes));

// The directory of the running program's file, or "" when it cannot be had.
std::string program_dir();

// Tests: the next `times` calls of an operation fail with `err` before they
// reach the system (and, for a device error, raise the handler like a real one).
enum class Op { Open, Read, Create, Write, Sync, Rename, Stat, Find, Chdir };
void inject_fault(Op op, int err, int times = 1);
void clear_faults();

}  // namespace dosfs
