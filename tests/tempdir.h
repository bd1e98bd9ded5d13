// A fresh directory that a test works in: made and entered on construction,
// left and removed with everything in it on destruction.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/talvo-test-XXXXXX";
        path_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

    static std::vector<uint8_t> read(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream f(name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static void write(const std::string& name, const std::string& text) {
        std::ofstream f(name, std::ios::binary);
        f << text;
    }

private:
    std::string path_;
    std::filesystem::path old_;
};

// A directory standing in for /dev (TALVO_DEV_DIR names it while this
// lives): devices are empty files, by-id names links to them.
class DevDir {
public:
    explicit DevDir(const std::string& path) : path_(path) {
        std::filesystem::create_directories(path_ + "/serial/by-id");
        setenv("TALVO_DEV_DIR", path_.c_str(), 1);
    }
    ~DevDir() { unsetenv("TALVO_DEV_DIR"); }
    DevDir(const DevDir&) = delete;
    DevDir& operator=(const DevDir&) = delete;
    // A device file such as "ttyUSB0"; its path.
    std::string device(const std::string& name) const {
        std::ofstream(path_ + "/" + name).put('\0');
        return path_ + "/" + name;
    }
    // A serial/by-id link to the device `name`; its path.
    std::string by_id(const std::string& link, const std::string& name) const {
        std::string p = path_ + "/serial/by-id/" + link;
        std::filesystem::create_symlink("../../" + name, p);
        return p;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
