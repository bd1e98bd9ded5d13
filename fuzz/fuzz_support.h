// What the fuzz targets share: a failed invariant that libFuzzer reports as a
// crash, and a private directory that an input is written into.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

// An invariant: when it does not hold, say which and abort, so that libFuzzer
// keeps the input as a crash.
inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

// A directory of this process's own, removed when the process ends: in
// memory where /dev/shm is (the config writer syncs every file it writes).
class PrivateDir {
public:
    static const std::string& path() {
        static PrivateDir dir;
        return dir.path_;
    }

private:
    PrivateDir() {
        char shm[] = "/dev/shm/talvo-fuzz-XXXXXX";
        char tmp[] = "/tmp/talvo-fuzz-XXXXXX";
        const char* made = mkdtemp(shm);
        if (!made) made = mkdtemp(tmp);
        if (!made) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = made;
    }
    ~PrivateDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string path_;
};

// The private directory is the current one while this lives: the program reads
// its files from the current directory, while libFuzzer writes its corpus and
// crash files to paths relative to where it was started.
class InPrivateDir {
public:
    InPrivateDir() : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        check(back_ >= 0 && ::chdir(PrivateDir::path().c_str()) == 0, "cannot enter the private directory");
    }
    ~InPrivateDir() {
        if (::fchdir(back_) != 0) std::abort();
        ::close(back_);
    }
    InPrivateDir(const InPrivateDir&) = delete;
    InPrivateDir& operator=(const InPrivateDir&) = delete;

    // Writes `size` bytes as the file `name`, replacing it.
    static void write(const char* name, const uint8_t* data, size_t size) {
        FILE* f = std::fopen(name, "wb");
        check(f != nullptr, "cannot create the input file");
        check(size == 0 || std::fwrite(data, 1, size, f) == size, "cannot write the input file");
        std::fclose(f);
    }

private:
    int back_;
};

}  // namespace fuzz
