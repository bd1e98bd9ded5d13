#include "files/dataFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "state/bands.h"
#include "state/radioValues.h"

namespace {

constexpr size_t kMaxLine = 14;  // with its line feed

// ---- The lines ----------------------------------------------------------

// Lines 1 to 4 come before the values: the test frequencies and setting
// 0x20, always written.  Lines 5 to 37 are the values of the table of radio
// values, in its order, each under its adjusted flag.
constexpr const char* kFrequencyKeys[3] = {"b411,", "b412,", "b413,"};
constexpr const char* kSetting20Key = "b420,";

// How a stored value becomes the radio's byte.
enum class Code : uint8_t { Plain, MaxDev, ToneDev };
Code code_of(const radioValue& v) {
    return v.mode == kModeMaxDev ? Code::MaxDev : v.mode == kModeToneDev ? Code::ToneDev : Code::Plain;
}

// The reference values of the General screens that a line sets, recorded or not.
using Reference = int16_t (DataFileState::*)[3];
Reference reference_of(const radioValue& v) {
    switch (v.id) {
        case valueId::txPwrHigh: return &DataFileState::pwrDef;
        case valueId::maxWide: return &DataFileState::maxDef;
        case valueId::ctcssWide: return &DataFileState::ctcssDef;
        case valueId::dcsWide: return &DataFileState::dcsDef;
        default: return nullptr;
    }
}

// The values that have a line, in the file's order.
template <class Each>
void for_each_line(Each&& each) {
    for (const radioValue& v : radio_values())
        if (v.fileLine != 0) each(v);
}

struct Table {
    const uint8_t* bytes;
    int size;
    int16_t unknown;  // the index a code missing from the table gives
};
Table table_of(Code code) {
    return code == Code::MaxDev ? Table{MaxDevData, 181, 100} : Table{ToneDevData, 46, 18};
}

// ---- Writing ------------------------------------------------------------

// The radio's byte for a stored value; an index outside its table is held
// at the nearest end.
int radio_byte(Code code, int16_t v) {
    if (code == Code::Plain) return v;
    Table t = table_of(code);
    return t.bytes[v < 0 ? 0 : v >= t.size ? t.size - 1 : v];
}

void put_value(std::string& out, int value, bool recorded, char end) {
    char field[4];
    if (recorded)
        std::snprintf(field, sizeof field, "%2.2x%c", value & 0xFF, end);
    else
        std::snprintf(field, sizeof field, "  %c", end);
    out += field;
}

// ---- Reading ------------------------------------------------------------

// Any character is a digit: up to "9" by its code, else by its upper-case form.
int digit(char c) {
    int u = static_cast<unsigned char>(c);
    return u <= '9' ? u - 48 : std::toupper(u) - 55;
}

int16_t byte_value(int v) { return static_cast<int16_t>((v % 256 + 256) % 256); }
int16_t byte_of(char hi, char lo) { return byte_value(16 * digit(hi) + digit(lo)); }

// One line as read: at most 14 characters, up to and with its line feed.
struct Line {
    std::string text;
    // Its length without the line feed.
    size_t content() const { return text.size() - (!text.empty() && text.back() == '\n' ? 1 : 0); }
    // Character at a column; past the line's content it reads as a blank.
    char at(size_t col) const { return col < content() ? text[col] : ' '; }
};

int16_t index_of(Code code, int16_t byte) {
    Table t = table_of(code);
    for (int i = 0; i < t.size; ++i)
        if (t.bytes[i] == byte) return static_cast<int16_t>(i);
    return t.unknown;
}

// The value of the field at `col`, into `v`, unless the field is blank.
void read_field(const Line& l, size_t col, Code code, int16_t& v) {
    if (l.at(col) == ' ') return;
    int16_t byte = byte_of(l.at(col), l.at(col + 1));
    v = code == Code::Plain ? byte : index_of(code, byte);
}

bool read_frequency(int channel, const Line& l, DataFileState& state) {
    allRadioData& d = state.data;
    size_t col = std::strlen(kFrequencyKeys[channel]);
    if (l.content() < col + 8) return false;  // the eight digits are not all there
    uint32_t hz = 0;
    for (size_t c = col; c < col + 8; ++c) hz = hz * 16 + static_cast<uint32_t>(digit(l.text[c]));
    d.chFreq[channel] = hz / 1000000.0;
    // The middle test frequency names the band; one in no band's range leaves it.
    if (channel == 2) {
        int band = band_of_frequency(d.chFreq[1]);
        if (band >= 0) state.band = static_cast<int16_t>(band);
    }
    return true;
}

bool read_setting20(const Line& l, allRadioData& d) {
    // One or two digits, hexadecimal.
    size_t col = std::strlen(kSetting20Key);
    if (l.content() <= col) return false;
    d.setting20 = l.content() == col + 1 ? byte_value(digit(l.text[col])) : byte_of(l.text[col], l.text[col + 1]);
    return true;
}

// Takes one value line into `state`.
void read_values(const radioValue& v, const Line& l, DataFileState& state) {
    allRadioData& d = state.data;
    size_t col = std::strlen(v.fileKey);
    if (!v.perChannel) {
        read_field(l, col, code_of(v), *v.field(d, 0));
        return;
    }
    for (int k = 0; k < 3; ++k) read_field(l, col + 3 * static_cast<size_t>(k), code_of(v), *v.field(d, k));
    if (Reference ref = reference_of(v)) std::memcpy(state.*ref, d.*v.three, sizeof(state.*ref));
}

}  // namespace

std::string data_file_text(const allRadioData& d) {
    std::string out;
    char digits[16];
    for (int k = 0; k < 3; ++k) {
        out += kFrequencyKeys[k];
        double mhz = d.chFreq[k];
        // Whole hertz: the fraction is dropped.
        uint32_t hz = mhz <= 0                           ? 0
                      : mhz * 1000000.0 >= 4294967295.0 ? 0xFFFFFFFFu
                                                        : static_cast<uint32_t>(mhz * 1000000.0);
        std::snprintf(digits, sizeof digits, "%4.4x%4.4x\n", hz >> 16, hz & 0xFFFF);
        out += digits;
    }
    // Two hexadecimal digits, the notation the reader takes.
    out += kSetting20Key;
    std::snprintf(digits, sizeof digits, "%2.2x\n", d.setting20 & 0xFF);
    out += digits;
    for_each_line([&](const radioValue& v) {
        out += v.fileKey;
        int n = v.perChannel ? 3 : 1;
        for (int k = 0; k < n; ++k)
            put_value(out, radio_byte(code_of(v), *v.field(d, k)), v.adjusted(d, k), k < n - 1 ? ',' : '\n');
    });
    return out;
}

bool data_file_start(const std::string& bytes) {
    constexpr size_t kLongest = 37 * 14;
    static const std::string kFirstKey = "b411,";
    if (bytes.size() > kLongest) return false;
    if (bytes.compare(0, kFirstKey.size(), kFirstKey, 0, std::min(bytes.size(), kFirstKey.size())) != 0) return false;
    return bytes.find_first_not_of("0123456789abcdef, \n") == std::string::npos;
}

bool read_data_file(const std::string& raw, DataFileState& state) {
    // Read as text: a carriage return before a line feed is dropped.
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text += raw[i];

    size_t pos = 0;
    // The next line, at most 14 characters; false when it is missing or bad.
    auto next = [&](Line& l) {
        if (pos >= text.size()) return false;
        size_t lf = text.find('\n', pos);
        size_t len = lf == std::string::npos ? text.size() - pos : lf - pos + 1;
        l.text = text.substr(pos, len < kMaxLine ? len : kMaxLine);
        pos += l.text.size();
        return l.text.size() >= 2 && l.text[1] == '4';
    };
    Line l;
    for (int k = 0; k < 3; ++k)
        if (!next(l) || !read_frequency(k, l, state)) return false;
    if (!next(l) || !read_setting20(l, state.data)) return false;
    bool good = true;
    for_each_line([&](const radioValue& v) {
        if (good && (good = next(l))) read_values(v, l, state);
    });
    return good;
}
