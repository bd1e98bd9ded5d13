/*
 * Copies a radio's record file byte for byte to the given stream. The exact path is tried first,
 * then the folder is searched without regard to case; whether any bytes were read decides between
 * success and "no record".
 */
#include "shell/record_print.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "state/alignRecord.h"

namespace fs = std::filesystem;

int print_record(const char* serial, std::FILE* out, std::FILE* err) {
    std::string name = record_name(serial);
    std::string path = record_path(serial);
    std::error_code ec;
    // With ec passed, a failed check or a folder that cannot be opened raises no exception; the
    // search then finds nothing and path stays as it was.
    if (!fs::exists(path, ec)) {
        // A serial number typed in lower case finds its record too.
        for (const auto& e : fs::directory_iterator(record_folder(), ec)) {
            std::string f = e.path().filename().string();
            // The 4 is the length of ".log".
            if (f.size() == name.size() + 4 && strcasecmp(f.c_str(), (name + ".log").c_str()) == 0) {
                path = e.path().string();
                break;
            }
        }
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file is not reported here: fd stays -1, the copy is skipped and the "no record"
    // message below covers it.
    if (fd < 0 && errno != ENOENT) {
        std::fprintf(err, "talvo: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    bool any = false;
    if (fd >= 0) {
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            std::fwrite(buf, 1, static_cast<size_t>(n), out);
            any = true;
        }
        ::close(fd);
    }
    // An empty file ends here too, as it gave no bytes.
    if (!any) {
        std::fprintf(err, "talvo: no record of radio %s in %s\n", name.c_str(), record_folder().c_str());
        return 1;
    }
    std::fflush(out);
    return 0;
}
