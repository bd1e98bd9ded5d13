/*
 * Turns text files into lines, fields and checked numbers. read_text_file() fetches the whole text
 * under a size cap, lines_of() cuts it up, and the other functions each work on one line or field.
 * They keep no state between calls, and the parsers report bad input by returning false.
 */
#include "instrument/text_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pc/dosfs.h"

namespace instrument {

namespace {
// 1048576 bytes.
constexpr size_t kLimit = 1 << 20;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    // A final line end adds no empty line, but blank lines inside are kept, so that an index still
    // gives the line number: "a\n\nb\n" gives "a", "" and "b".
    while (from < text.size()) {
        size_t nl = text.find('\n', from);
        std::string line = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    return out;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Quotes mean nothing here, unlike in fields_of(). "A#1" stays whole, while "A #1" becomes "A "
// with its blank.
std::string strip_comment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

bool parse_whole(const std::string& s, long lo, long hi, int& out) {
    // `digits` is the index of the first digit. At most nine digits may follow, leading zeros
    // included, so the value stays within 999999999 and neither strtol nor the cast to int can
    // overflow. A lone "-" and "+5" are refused.
    size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
    if (s.size() == digits || s.size() > digits + 9 || s.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool parse_number(const std::string& s, double& out) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // An empty string needs its own test, since *end is 0 there too. isfinite() refuses "inf",
    // "nan" and an overflow such as "1e999"; `out` is then left as it was.
    if (s.empty() || *end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool read_text_file(const std::string& path, std::string& text, std::string& error) {
    int fd = dosfs::open_read(path.c_str());
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // One byte past the limit is asked for, so that the size test below can tell a file of exactly
    // kLimit bytes, which passes, from a longer one.
    bool ok = dosfs::read_all(fd, text, kLimit + 1);
    // Saved first, because closing may change errno.
    int err = errno;
    dosfs::close(fd);
    if (!ok) {
        error = path + ": " + std::strerror(err);
        return false;
    }
    if (text.size() > kLimit) {
        error = path + ": too long for a text file of this kind";
        return false;
    }
    return true;
}

// Appends to `out` and `quoted` in step without clearing them, so the caller passes them empty; on
// failure the fields before the fault remain.
bool fields_of(const std::string& line, std::vector<std::string>& out, std::vector<bool>& quoted, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        // Seen only where a field would start, so a#b is one field.
        if (c == '#') break;
        if (c == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "a '\"' without its closing '\"'";
                return false;
            }
            // "" gives an empty field, which only its `quoted` flag marks as written on purpose.
            out.push_back(line.substr(i + 1, close - i - 1));
            quoted.push_back(true);
            i = close + 1;
            if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                error = "a blank is needed after a quoted field";
                return false;
            }
            continue;
        }
        size_t end = line.find_first_of(" \t", i);
        out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        quoted.push_back(false);
        i = end == std::string::npos ? line.size() : end;
    }
    return true;
}

}  // namespace instrument
