// The certificate's files beside the records, and the workshop's names.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/dosfs.h"
#include "report/certificate.h"
#include "state/alignRecord.h"
#include "state/recordLine.h"

namespace report {

// The epoch is shifted by the offset first, so the stamp comes out in local clock time; the offset
// is then appended as text. The stamp's blank at index 10 becomes the T, and the 8 spare
// characters of the buffer cover the six of "+01:00".
std::string local_iso_time(int64_t epoch, long gmtoff) {
    char buf[record_line::kStampLength + 8];
    char* p = record_line::stamp(buf, epoch + gmtoff);
    buf[10] = 'T';
    // The sign is written on its own, so hours and minutes come from the absolute offset: -12600
    // gives "-03:30". Seconds of an offset are dropped.
    long off = gmtoff < 0 ? -gmtoff : gmtoff;
    *p++ = gmtoff < 0 ? '-' : '+';
    p = record_line::digits(p, off / 3600 % 100, 2);
    *p++ = ':';
    p = record_line::digits(p, off / 60 % 60, 2);
    return std::string(buf, p);
}

std::string certificate_stem(const Run& run) {
    // 2027-01-05T10:00:00+01:00 -> 20270105-100000
    std::string when;
    // The first 19 characters end before the offset, whose digits would otherwise be counted too.
    for (char c : run.started.substr(0, 19))
        if (std::isdigit(static_cast<unsigned char>(c))) when += c;
    // A start that does not give 14 digits, such as an empty one, still yields a well-formed name
    // with zeros for its time.
    if (when.size() != 14) when = "00000000000000";
    return record_name(run.serial.c_str()) + "-" + when.substr(0, 8) + "-" + when.substr(8);
}

namespace {
bool save(const std::string& path, const std::string& bytes, std::string& error) {
    if (dosfs::save_file(path.c_str(), bytes) == dosfs::SaveResult::kOk) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}
}  // namespace

bool write_certificate(const Run& run, const std::string& folder, std::string& json_path, std::string& html_path,
                       std::string& error) {
    std::string stem = folder + "/" + certificate_stem(run);
    json_path = stem + ".json";
    html_path = stem + ".html";
    struct stat st {};
    // Asked before the save, after which the file exists in any case: only a JSON that this call
    // created is removed when the page fails.
    bool had_json = ::stat(json_path.c_str(), &st) == 0;
    if (!save(json_path, to_json(run), error)) return false;
    if (save(html_path, to_html(run), error)) return true;
    // Both or neither: a JSON without its page would be taken for the whole certificate.
    if (!had_json) ::unlink(json_path.c_str());
    return false;
}

namespace {
std::string trimmed(std::string s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
}  // namespace

Workshop read_workshop(const std::string& path) {
    Workshop w;
    int fd = dosfs::open_read(path.c_str());
    if (fd < 0) return w;
    std::string text;
    // A name is a line: a file far larger is no workshop.txt.
    bool read = dosfs::read_all(fd, text, 1 << 20);
    dosfs::close(fd);
    if (!read) return w;
    size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline is taken to the end of the text, and at then ends the
        // loop.
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? text.size() : nl + 1;
        std::string t = trimmed(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        // The first '=' divides the line, so a value may hold further ones.
        std::string key = trimmed(t.substr(0, eq)), value = trimmed(t.substr(eq + 1));
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::optional<std::string> named;
        // An empty value counts as none, and a later line with the same key replaces the earlier
        // one, even with none.
        if (!value.empty()) named = value;
        if (key == "workshop")
            w.workshop = named;
        else if (key == "technician")
            w.technician = named;
    }
    return w;
}

}  // namespace report
