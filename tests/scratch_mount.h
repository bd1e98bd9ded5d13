// A small tmpfs mounted for one test (read-only, or tiny to fill it up), where
// the machine lets the test mount; unmounted and removed afterwards.
#pragma once

#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class ScratchMount {
public:
    // `options` as for mount -o (for example "size=8k"); `read_only` remounts
    // it read-only after `fill` has had a chance to put files in it.
    template <class Fill>
    ScratchMount(const std::string& dir, const std::string& options, bool read_only, Fill fill) : dir_(dir) {
        mkdir(dir.c_str(), 0755);
        if (mount("talvo-test", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return;
        mounted_ = true;
        fill(dir);
        if (read_only && mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options.c_str()) != 0) {
            umount(dir.c_str());
            mounted_ = false;
        }
    }
    ~ScratchMount() {
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
        rmdir(dir_.c_str());
    }
    bool mounted() const { return mounted_; }

private:
    std::string dir_;
    bool mounted_ = false;
};
