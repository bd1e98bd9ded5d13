/*
 * Finds a radio's record by its serial number, reads it whole and either copies it to out or has
 * the certificate of one of its runs written again. Both public functions go through read_record,
 * which has already told err the reason when it returns false, so they just return 1 then.
 */
#include "shell/record_print.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "report/certificate.h"
#include "state/alignRecord.h"

namespace fs = std::filesystem;

namespace {
// The radio's record; a serial number typed in lower case finds its record too.
std::string found_record(const char* serial) {
    std::string name = record_name(serial);
    std::string path = record_path(serial);
    std::error_code ec;
    // The exact path is tried first; the folder is searched only when that does not exist. With no
    // match the path stays as it was, and opening it then fails with ENOENT.
    if (!fs::exists(path, ec)) {
        for (const auto& e : fs::directory_iterator(record_folder(), ec)) {
            std::string f = e.path().filename().string();
            // The 4 is the length of ".log".
            if (f.size() == name.size() + 4 && strcasecmp(f.c_str(), (name + ".log").c_str()) == 0) {
                path = e.path().string();
                break;
            }
        }
    }
    return path;
}


// The radio's record whole into `text`; false, said on err, when it has
// none or it cannot be read.
bool read_record(const char* serial, std::string& text, std::FILE* err) {
    std::string path = found_record(serial);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file is let through and leaves text empty, so that it gets the same message as an
    // empty record.
    if (fd < 0 && errno != ENOENT) {
        std::fprintf(err, "talvo: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    text.clear();
    if (fd >= 0) {
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
    }
    if (text.empty()) {
        std::fprintf(err, "talvo: no record of radio %s in %s\n", record_name(serial).c_str(), record_folder().c_str());
        return false;
    }
    return true;
}
}  // namespace

int print_record(const char* serial, std::FILE* out, std::FILE* err) {
    std::string text;
    if (!read_record(serial, text, err)) return 1;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
    return 0;
}

int print_certificate(const char* serial, int back, std::FILE* out, std::FILE* err) {
    std::string name = record_name(serial);
    std::string text;
    if (!read_record(serial, text, err)) return 1;
    std::vector<report::Run> runs = report::runs_in_record(text);
    // Has to come before the range message, where runs.size() - 1 would wrap round for an empty
    // list.
    if (runs.empty()) {
        std::fprintf(err, "talvo: the record of radio %s holds no procedure run (F6, F7)\n", name.c_str());
        return 1;
    }
    // A negative back is caught before the cast, which would turn it into a huge number.
    if (back < 0 || static_cast<size_t>(back) >= runs.size()) {
        std::fprintf(err, "talvo: the record of radio %s holds %zu procedure run%s: -p%s,0 (the last) to -p%s,%zu\n",
                     name.c_str(), runs.size(), runs.size() == 1 ? "" : "s", serial, serial, runs.size() - 1);
        return 1;
    }
    // Counted from the end: with 5 runs, back 0 takes index 4 and back 2 takes index 2.
    const report::Run& run = runs[runs.size() - 1 - static_cast<size_t>(back)];
    std::string json_path, html_path, error;
    if (!report::write_certificate(run, record_folder(), json_path, html_path, error)) {
        std::fprintf(err, "talvo: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(out, "%s\n", html_path.c_str());
    std::fflush(out);
    return 0;
}
