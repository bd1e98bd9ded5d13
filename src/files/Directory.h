// One listing of the current directory for the file dialog: subdirectories
// first, then the files that match a pattern, each group in name order.
#pragma once

#include <string>
#include <vector>

#include "pc/dosfs.h"

// The mark that ends a name shortened to fit its columns: 0xAF, a "»".
constexpr char kMoreMark = '\xAF';

// `name` as it shows in `columns` cells: whole when it fits, otherwise its
// first columns - 1 characters and the mark.
std::string shown_name(const std::string& name, size_t columns);

class Directory {
public:
    static constexpr int kMaxRecords = 250;
    // The longest name listed: what the dialog hands back and the current
    // file's name can hold.  A longer one is shortened in the list's column.
    static constexpr size_t kMaxName = 80;
    static constexpr size_t kColumns = 12;  // the list's and the Name field's width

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
