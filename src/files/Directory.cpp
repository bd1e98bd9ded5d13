/*
 * Builds the listing in two searches, subdirectories and then matching files, and sorts each part
 * by itself so that the directories stay in front.
 */
#include "files/Directory.h"

#include <algorithm>

std::string shown_name(const std::string& name, size_t columns) {
    if (name.size() <= columns) return name;
    // Zero is handled first because columns - 1 would wrap round. With 12 columns, a name of 15
    // characters keeps 11 and the mark.
    if (columns == 0) return std::string();
    return name.substr(0, columns - 1) + kMoreMark;
}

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
    // Reached only when both searches succeeded.
    ok_ = true;
}

bool Directory::compare(const dosfs::DirEntry& a, const dosfs::DirEntry& b) { return a.name < b.name; }
