#include "shell/lead.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "pc/dosfs.h"
#include "state/globals.h"

const char kLeadFile[] = "TALVO.DEV";

namespace {
// A path and its line end; anything longer is not a device path.
constexpr size_t kMaxLine = 4096;
}  // namespace

void read_lead() {
    serial_lead.clear();
    int fd = dosfs::open_read(start_dir_path(kLeadFile).c_str());
    if (fd < 0) return;
    std::string text;
    bool ok = dosfs::read_all(fd, text, kMaxLine + 1);
    dosfs::close(fd);
    if (!ok || text.size() > kMaxLine) return;
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    // Only a full path names a device wherever TALVO is started from.
    if (!line.empty() && line[0] == '/') serial_lead = line;
}

bool remember_lead() {
    const std::string path = start_dir_path(kLeadFile);
    if (serial_lead.empty()) return std::remove(path.c_str()) == 0 || errno == ENOENT;
    return dosfs::save_file(path.c_str(), serial_lead + "\n") == dosfs::SaveResult::kOk;
}
