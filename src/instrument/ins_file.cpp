/*
 * Keeps the list of instrument addresses in a small text file in the configuration folder. Reading
 * takes the whole file at once and treats one that is missing, unreadable or too long as if
 * nothing had been remembered. Writing replaces the whole list, so a caller must pass all
 * addresses it wants kept.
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
// An empty folder name means the current directory; "/TALVO.INS" would point at the root instead.
std::string path_in(const std::string& dir) { return dir.empty() ? std::string(kInsFile) : dir + "/" + kInsFile; }
}  // namespace

std::string read_remembered(const std::string& cfg_dir) {
    int fd = dosfs::open_read(path_in(cfg_dir).c_str());
    if (fd < 0) return {};
    std::string text;
    bool ok = dosfs::read_all(fd, text, kMaxLine + 1);
    // One byte more than allowed is asked for, so a text of 4097 bytes shows up as too long. The
    // limit holds for the whole file, not for one line.
    dosfs::close(fd);
    if (!ok || text.size() > kMaxLine) return {};
    return trim(lines_of(text).empty() ? std::string() : lines_of(text).front());
}

std::vector<std::string> read_remembered_all(const std::string& cfg_dir, size_t most) {
    std::vector<std::string> out;
    int fd = dosfs::open_read(path_in(cfg_dir).c_str());
    if (fd < 0) return out;
    std::string text;
    bool ok = dosfs::read_all(fd, text, kMaxLine + 1);
    dosfs::close(fd);
    if (!ok || text.size() > kMaxLine) return out;
    for (const std::string& line : lines_of(text)) {
        std::string a = trim(line);
        if (!a.empty() && out.size() < most) out.push_back(a);
    }
    return out;
}

bool remember(const std::string& cfg_dir, const std::string& address) {
    // The vector is spelled out to pick the overload below; a plain address would call this one
    // again without end.
    return remember(cfg_dir, std::vector<std::string>{address});
}

bool remember(const std::string& cfg_dir, const std::vector<std::string>& addresses) {
    std::string text;
    for (const std::string& a : addresses) text += a + "\n";
    return dosfs::save_file(path_in(cfg_dir).c_str(), text) == dosfs::SaveResult::kOk;
}

bool forget_remembered(const std::string& cfg_dir) {
    return std::remove(path_in(cfg_dir).c_str()) == 0 || errno == ENOENT;
}

}  // namespace instrument
