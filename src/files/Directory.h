// One listing of the current directory for the file dialog: subdirectories
// first, then the files that match a pattern, each group in name order.
#pragma once

#include <vector>

#include "pc/dosfs.h"

class Directory {
public:
    static constexpr int kMaxRecords = 250;
    static constexpr size_t kMaxName = 12;  // what the dialog can show and hand back

    // Reads the listing; ok() is false when the directory cannot be read.
    Directory(const char* pattern, int attr);
    bool ok() const { return ok_; }
    int count() const { return static_cast<int>(records_.size()); }
    const dosfs::DirEntry& operator[](int i) const { return records_[static_cast<size_t>(i)]; }

    // Orders records by name, plain character codes.
    static bool compare(const dosfs::DirEntry& a, const dosfs::DirEntry& b);

private:
    std::vector<dosfs::DirEntry> records_;
    bool ok_ = false;
};
