#include "files/files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <strings.h>

#include "state/allRadioData.h"
#include "state/BandSelect.h"
#include "files/FileSelect.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "pc/dosfs.h"
#include "state/globals.h"
#include "state/colours.h"
#include "toolkit/display.h"
#include "toolkit/zEventQueue.h"
#include "toolkit/zNotice.h"

char save_pattern[kPatternRoom + 1] = "*.adj";
char open_pattern[kPatternRoom + 1] = "*.def";

namespace {

constexpr int kLines = 37;
constexpr size_t kMaxLine = 14;  // with its line feed
constexpr size_t kReadLimit = 8192;  // far more than 37 lines can take

void notice(int row, int col, const char* text) {
    zNotice n(row, col, warning_atr, text, 0);
    n.wait();
}

// ---- Writing ----------------------------------------------------------

void put_value(std::string& out, int value, bool recorded, char end) {
    char field[4];
    if (recorded)
        std::snprintf(field, sizeof field, "%2.2x%c", value & 0xFF, end);
    else
        std::snprintf(field, sizeof field, "  %c", end);
    out += field;
}

void put_three(std::string& out, const char* key, const int16_t v[3], uint8_t valid) {
    out += key;
    for (int k = 0; k < 3; ++k) put_value(out, v[k], valid >> k & 1, k < 2 ? ',' : '\n');
}

void put_one(std::string& out, const char* key, int16_t v, uint8_t valid, int bit) {
    out += key;
    put_value(out, v, valid >> bit & 1, '\n');
}

int16_t clamp_index(int16_t i, int n) { return static_cast<int16_t>(i < 0 ? 0 : i >= n ? n - 1 : i); }

// The code bytes that the stored deviation indexes select.
void codes(const int16_t idx[3], const uint8_t* table, int n, int16_t out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = table[clamp_index(idx[k], n)];
}

// ---- Reading ----------------------------------------------------------

// Any character is a digit: up to "9" by its code, else by its upper-case form.
int digit(char c) {
    int u = static_cast<unsigned char>(c);
    return u <= '9' ? u - 48 : std::toupper(u) - 55;
}

int16_t byte_of(char hi, char lo) { return static_cast<int16_t>(((16 * digit(hi) + digit(lo)) % 256 + 256) % 256); }

// One line as read: at most 14 characters, up to and with its line feed.
struct Line {
    std::string text;
    // Its length without the line feed.
    size_t content() const { return text.size() - (!text.empty() && text.back() == '\n' ? 1 : 0); }
    // Character at a column; past the line's content it reads as a blank.
    char at(size_t col) const { return col < content() ? text[col] : ' '; }
};

struct Band {
    double lo, hi;
    int16_t band;
};
const Band band_ranges[] = {{29, 37, 0},   {37, 50, 1},   {134, 150, 2}, {146, 174, 3},
                            {400, 460, 4}, {450, 490, 5}, {480, 512, 6}};

// What a read changes, taken together so that it changes all or nothing.
struct ReadResult {
    allRadioData data;
    int16_t band;
    int16_t pwrDef[3], maxDef[3], ctcssDef[3], dcsDef[3];
};

void read_three(const Line& l, int16_t v[3]) {
    for (int k = 0; k < 3; ++k) {
        size_t col = 5 + 3 * static_cast<size_t>(k);
        if (l.at(col) != ' ') v[k] = byte_of(l.at(col), l.at(col + 1));
    }
}

int16_t index_of(int16_t code, const uint8_t* table, int n, int16_t unknown) {
    for (int i = 0; i < n; ++i)
        if (table[i] == code) return static_cast<int16_t>(i);
    return unknown;
}

void read_deviation(const Line& l, int16_t idx[3], const uint8_t* table, int n, int16_t unknown) {
    int16_t code[3] = {-1, -1, -1};
    read_three(l, code);
    for (int k = 0; k < 3; ++k)
        if (code[k] >= 0) idx[k] = index_of(code[k], table, n, unknown);
}

void read_one(const Line& l, int16_t& v, size_t col = 5) {
    if (l.at(col) != ' ') v = byte_of(l.at(col), l.at(col + 1));
}

// Takes the 37 lines of `text` into `r`; false at the first bad or missing line.
bool parse(const std::string& raw, ReadResult& r) {
    // Read as text: a carriage return before a line feed is dropped.
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text += raw[i];

    allRadioData& d = r.data;
    size_t pos = 0;
    for (int n = 1; n <= kLines; ++n) {
        if (pos >= text.size()) return false;
        size_t lf = text.find('\n', pos);
        size_t len = lf == std::string::npos ? text.size() - pos : lf - pos + 1;
        Line l{text.substr(pos, len < kMaxLine ? len : kMaxLine)};
        pos += l.text.size();
        if (l.text.size() < 2 || l.text[1] != '4') return false;

        if (n <= 3) {
            if (l.content() < 13) return false;  // the eight digits are not all there
            uint32_t hz = 0;
            for (size_t c = 5; c <= 12; ++c) hz = hz * 16 + static_cast<uint32_t>(digit(l.text[c]));
            d.chFreq[n - 1] = hz / 1000000.0;
            if (n == 3)
                for (const Band& b : band_ranges)
                    if (d.chFreq[1] >= b.lo && d.chFreq[1] <= b.hi) {
                        r.band = b.band;
                        break;
                    }
            continue;
        }
        switch (n) {
            case 4:
                if (l.content() < 6) return false;
                d.setting20 = l.content() == 6 ? static_cast<int16_t>((digit(l.text[5]) % 256 + 256) % 256)
                                               : byte_of(l.text[5], l.text[6]);
                break;
            case 5:
                read_three(l, d.txPwrHigh);
                std::memcpy(r.pwrDef, d.txPwrHigh, sizeof r.pwrDef);
                break;
            case 6: read_three(l, d.txPwrMid); break;
            case 7: read_three(l, d.txPwrLow); break;
            case 8: read_three(l, d.micHigh); break;
            case 9: read_three(l, d.micLow); break;
            case 10:
                read_deviation(l, d.maxWide, MaxDevData, 181, 100);
                std::memcpy(r.maxDef, d.maxWide, sizeof r.maxDef);
                break;
            case 11:
                read_deviation(l, d.ctcssWide, ToneDevData, 46, 18);
                std::memcpy(r.ctcssDef, d.ctcssWide, sizeof r.ctcssDef);
                break;
            case 12:
                read_deviation(l, d.dcsWide, ToneDevData, 46, 18);
                std::memcpy(r.dcsDef, d.dcsWide, sizeof r.dcsDef);
                break;
            case 13: read_three(l, d.dtmfWide); break;
            case 14: read_three(l, d.toneWide); break;
            case 15: read_three(l, d.fskWide); break;
            case 16: read_deviation(l, d.maxNarrow, MaxDevData, 181, 100); break;
            case 17: read_deviation(l, d.ctcssNarrow, ToneDevData, 46, 18); break;
            case 18: read_deviation(l, d.dcsNarrow, ToneDevData, 46, 18); break;
            case 19: read_three(l, d.dtmfNarrow); break;
            case 20: read_three(l, d.toneNarrow); break;
            case 21: read_three(l, d.fskNarrow); break;
            case 22: read_three(l, d.rxTune); break;
            case 23: read_one(l, d.lineOutWide); break;
            case 24: read_one(l, d.sqlWide); break;
            case 25: read_one(l, d.lineOutNarrow); break;
            case 26: read_one(l, d.sqlNarrow); break;
            case 27: read_one(l, d.setting5F); break;
            case 28: read_one(l, d.setting5E); break;
            case 29: read_one(l, d.setting50); break;
            case 30: case 31: case 32: read_one(l, d.setting4F[n - 30], 8); break;
            case 33: read_one(l, d.setting55); break;
            case 34: read_one(l, d.setting75); break;
            case 35: read_one(l, d.setting4B); break;
            case 36: read_one(l, d.setting58); break;
            case 37: read_one(l, d.setting59); break;
        }
    }
    return true;
}

// share/talvo beside the bin/ the running program was installed in, so that
// an installation under any prefix finds its own band files.
std::string installed_data_dir() {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    std::string path(exe, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash) + "/../share/talvo";
}

// A band's default file that is not in the current directory is taken from
// share/talvo beside the program (an installation, or the build tree, which
// is laid out the same way), else from the configured installation.
int open_data_file(const char* name) {
    int fd = dosfs::open_read(name);
    if (fd >= 0 || errno != ENOENT || std::strchr(name, '/')) return fd;
    bool band_default = false;
    for (const char* stem : def_str) {
        std::string def = std::string(stem) + ".DEF";
        if (strcasecmp(def.c_str(), name) == 0) band_default = true;
    }
    if (!band_default) return fd;
    for (const std::string& dir : {installed_data_dir(), std::string(TALVO_DATA_INSTALL_DIR)}) {
        if (dir.empty()) continue;
        int other = dosfs::open_read((dir + "/" + name).c_str());
        if (other >= 0) return other;
    }
    errno = ENOENT;
    return -1;
}

}  // namespace

std::string data_file_text(const allRadioData& d) {
    std::string out;
    char line[32];
    for (int k = 0; k < 3; ++k) {
        double mhz = d.chFreq[k];
        uint32_t hz = mhz <= 0 ? 0 : mhz * 1000000.0 >= 4294967295.0 ? 0xFFFFFFFFu
                                                                    : static_cast<uint32_t>(mhz * 1000000.0);
        std::snprintf(line, sizeof line, "%4x,%4.4x%4.4x\n", 0xb411 + k, hz >> 16, hz & 0xFFFF);
        out += line;
    }
    // Two hexadecimal digits, the notation the reader takes.
    std::snprintf(line, sizeof line, "b420,%2.2x\n", d.setting20 & 0xFF);
    out += line;

    const uint8_t* v = d.valid;
    int16_t code[3];
    put_three(out, "c401,", d.txPwrHigh, v[0]);
    put_three(out, "c402,", d.txPwrMid, v[1]);
    put_three(out, "c403,", d.txPwrLow, v[2]);
    put_three(out, "b447,", d.micHigh, v[3]);
    put_three(out, "b448,", d.micLow, v[4]);
    codes(d.maxWide, MaxDevData, 181, code);
    put_three(out, "b44d,", code, v[5]);
    codes(d.ctcssWide, ToneDevData, 46, code);
    put_three(out, "b454,", code, v[7]);
    codes(d.dcsWide, ToneDevData, 46, code);
    put_three(out, "b443,", code, v[9]);
    put_three(out, "b444,", d.dtmfWide, v[11]);
    put_three(out, "b457,", d.toneWide, v[13]);
    put_three(out, "b446,", d.fskWide, v[15]);
    codes(d.maxNarrow, MaxDevData, 181, code);
    put_three(out, "b44d,", code, v[6]);
    codes(d.ctcssNarrow, ToneDevData, 46, code);
    put_three(out, "b454,", code, v[8]);
    codes(d.dcsNarrow, ToneDevData, 46, code);
    put_three(out, "b443,", code, v[10]);
    put_three(out, "b444,", d.dtmfNarrow, v[12]);
    put_three(out, "b457,", d.toneNarrow, v[14]);
    put_three(out, "b446,", d.fskNarrow, v[16]);
    put_three(out, "b451,", d.rxTune, v[17]);
    put_one(out, "b44c,", d.lineOutWide, v[18], 1);
    put_one(out, "b453,", d.sqlWide, v[19], 1);
    put_one(out, "b46c,", d.lineOutNarrow, v[18], 0);
    put_one(out, "b473,", d.sqlNarrow, v[19], 0);
    put_one(out, "b45f,", d.setting5F, v[20], 0);
    put_one(out, "b45e,", d.setting5E, v[20], 1);
    put_one(out, "b450,", d.setting50, v[20], 2);
    put_one(out, "b44f,01,", d.setting4F[0], v[21], 0);
    put_one(out, "b44f,02,", d.setting4F[1], v[21], 1);
    put_one(out, "b44f,03,", d.setting4F[2], v[21], 2);
    put_one(out, "b455,", d.setting55, v[22], 0);
    put_one(out, "b475,", d.setting75, v[22], 1);
    put_one(out, "b44b,", d.setting4B, v[22], 2);
    put_one(out, "b458,", d.setting58, v[22], 3);
    put_one(out, "b459,", d.setting59, v[22], 4);
    return out;
}

int discRead(char* name) {
    int fd = open_data_file(name);
    if (fd < 0) {
        char text[160];
        std::snprintf(text, sizeof text, "Problem opening file\n    %s\n\n   Press any key", name);
        notice(8, 20, text);
        return 0;
    }
    std::string bytes;
    bool read_ok = dosfs::read_all(fd, bytes, kReadLimit);
    dosfs::close(fd);

    // Read into a copy; nothing changes unless every line is good.
    ReadResult r{allradiodata, bandSelect.band, {}, {}, {}, {}};
    std::memcpy(r.pwrDef, txPwrHighDef, sizeof r.pwrDef);
    std::memcpy(r.maxDef, maxWideDef, sizeof r.maxDef);
    std::memcpy(r.ctcssDef, ctcssWideDef, sizeof r.ctcssDef);
    std::memcpy(r.dcsDef, dcsWideDef, sizeof r.dcsDef);
    if (!read_ok || !parse(bytes, r)) {
        notice(8, 20, "Problem reading from file");
        return 0;
    }
    allradiodata = r.data;
    bandSelect.band = r.band;
    std::memcpy(txPwrHighDef, r.pwrDef, sizeof r.pwrDef);
    std::memcpy(maxWideDef, r.maxDef, sizeof r.maxDef);
    std::memcpy(ctcssWideDef, r.ctcssDef, sizeof r.ctcssDef);
    std::memcpy(dcsWideDef, r.dcsDef, sizeof r.dcsDef);
    allradiodata.init();
    data_edited = 0;
    return 1;
}

void discSave() {
    char name[81] = "";
    display::cursor_show(true);
    int chosen;
    {
        FileSelect dialog(5, 10, save_atr, warning_atr, 0, save_pattern, 16, kPatternRoom);
        chosen = dialog.select(name);
    }
    display::cursor_show(false);
    if (!chosen || name[0] == '\0') return;
    if (!std::strchr(name, '.')) std::strcat(name, ".adj");

    // A wildcard in a name makes no file that a pattern could tell apart.
    if (std::strpbrk(name, "*?")) {
        notice(8, 20, "Problem opening file");
        return;
    }
    if (dosfs::file_size(name) >= 0) {
        char question[128];
        std::snprintf(question, sizeof question, "***   WARNING   ***\n<%s> exists! Overwrite?", name);
        zDecision ask(8, 20, question, warning_atr, 0);
        if (!ask.choice()) return;
    }

    dosfs::SaveResult result = dosfs::save_file(name, data_file_text(allradiodata));
    if (result == dosfs::SaveResult::kCannotCreate) {
        notice(8, 20, "Problem opening file");
        return;
    }
    if (result == dosfs::SaveResult::kWriteFailed) {
        notice(8, 20, "Problem writing file");
        return;
    }
    zNotice saved(10, 25, warning_atr, "Saved OK", 0);
    zEQ.set_timer(18);
    wait();
    zEQ.set_timer(0);
    std::snprintf(curr_file, sizeof curr_file, "%s", name);
}

void discLoad() {
    char name[81] = "";
    display::cursor_show(true);
    int chosen;
    {
        FileSelect dialog(5, 10, retrieve_atr, warning_atr, 1, open_pattern, 16, kPatternRoom);
        chosen = dialog.select(name);
    }
    display::cursor_show(false);
    if (chosen && name[0] != '\0' && discRead(name) == 1) std::snprintf(curr_file, sizeof curr_file, "%s", name);
    if (bandSelect.band == 3 || bandSelect.band == 5) tuneData.setFreq(bandSelect.band);
}
