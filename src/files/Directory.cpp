#include "files/Directory.h"

#include <algorithm>

Directory::Directory(const char* pattern, int attr) {
    std::vector<dosfs::DirEntry> found;
    if (!dosfs::find("*.*", dosfs::kDirectory, found)) return;
    for (auto& e : found) {
        if (records_.size() >= kMaxRecords) break;
        if ((e.attr & dosfs::kDirectory) && e.name.size() <= kMaxName) records_.push_back(std::move(e));
    }
    std::sort(records_.begin(), records_.end(), compare);

    found.clear();
    if (!dosfs::find(pattern, attr, found)) return;
    size_t dirs = records_.size();
    for (auto& e : found) {
        if (records_.size() >= kMaxRecords) break;
        if (!(e.attr & dosfs::kDirectory) && e.name.size() <= kMaxName) records_.push_back(std::move(e));
    }
    std::sort(records_.begin() + static_cast<long>(dirs), records_.end(), compare);
    ok_ = true;
}

bool Directory::compare(const dosfs::DirEntry& a, const dosfs::DirEntry& b) { return a.name < b.name; }
