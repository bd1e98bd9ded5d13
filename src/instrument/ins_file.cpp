/*
 * Carries one instrument address from one run to the next in a small file in the configuration
 * folder, or in the current folder when none is given. Trouble in reading counts as nothing
 * remembered.
 */
#include "instrument/ins_file.h"

#include <cerrno>
#include <cstdio>

#include "instrument/text_file.h"
#include "pc/dosfs.h"

namespace instrument {

const char kInsFile[] = "TALVO.INS";

namespace {
constexpr size_t kMaxLine = 4096;
std::string path_in(const std::string& dir) { return dir.empty() ? std::string(kInsFile) : dir + "/" + kInsFile; }
}  // namespace

std::string read_remembered(const std::string& cfg_dir) {
    int fd = dosfs::open_read(path_in(cfg_dir).c_str());
    if (fd < 0) return {};
    std::string text;
    // The extra byte lets the size test tell 4096 bytes from more; the limit holds for the whole
    // text, not just its first line.
    bool ok = dosfs::read_all(fd, text, kMaxLine + 1);
    dosfs::close(fd);
    if (!ok || text.size() > kMaxLine) return {};
    return trim(lines_of(text).empty() ? std::string() : lines_of(text).front());
}

bool remember(const std::string& cfg_dir, const std::string& address) {
    return dosfs::save_file(path_in(cfg_dir).c_str(), address + "\n") == dosfs::SaveResult::kOk;
}

bool forget_remembered(const std::string& cfg_dir) {
    return std::remove(path_in(cfg_dir).c_str()) == 0 || errno == ENOENT;
}

}  // namespace instrument
