#include "files/dataFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxLine = 14;  // with its line feed

// ---- The lines ----------------------------------------------------------

enum class Kind : uint8_t {
    Frequency,  // a test frequency in hertz, eight hexadecimal digits
    Setting20,  // setting 0x20, always written
    Three,      // one value per test channel, each under its channel's flag bit
    One,        // one value under one flag bit
};

// How a stored value becomes the radio's byte.
enum class Code : uint8_t { Plain, MaxDev, ToneDev };

using Values = int16_t (allRadioData::*)[3];
using Value = int16_t allRadioData::*;
using Reference = int16_t (DataFileState::*)[3];

struct LineSpec {
    const char* key;     // the values follow it, from the column of its length
    Kind kind;
    Values values;       // Three; One when the value is an element of an array
    Value value;         // One, a value of its own
    int element;         // Frequency: the channel; One on an array: the element
    int flag_byte;       // the adjusted-flag byte
    int flag_bit;        // One: its bit; Three uses bits 0-2
    Code code;
    Reference reference; // reference values taken from the line, recorded or not
};

constexpr LineSpec frequency(const char* key, int channel) {
    return {key, Kind::Frequency, nullptr, nullptr, channel, 0, 0, Code::Plain, nullptr};
}
constexpr LineSpec three(const char* key, Values v, int byte, Code code = Code::Plain, Reference ref = nullptr) {
    return {key, Kind::Three, v, nullptr, 0, byte, 0, code, ref};
}
constexpr LineSpec one(const char* key, Value v, int byte, int bit) {
    return {key, Kind::One, nullptr, v, 0, byte, bit, Code::Plain, nullptr};
}
constexpr LineSpec one_of(const char* key, Values v, int element, int byte, int bit) {
    return {key, Kind::One, v, nullptr, element, byte, bit, Code::Plain, nullptr};
}

using D = allRadioData;
using S = DataFileState;
constexpr LineSpec kLines[] = {
    frequency("b411,", 0),
    frequency("b412,", 1),
    frequency("b413,", 2),
    {"b420,", Kind::Setting20, nullptr, nullptr, 0, 0, 0, Code::Plain, nullptr},
    three("c401,", &D::txPwrHigh, 0, Code::Plain, &S::pwrDef),
    three("c402,", &D::txPwrMid, 1),
    three("c403,", &D::txPwrLow, 2),
    three("b447,", &D::micHigh, 3),
    three("b448,", &D::micLow, 4),
    three("b44d,", &D::maxWide, 5, Code::MaxDev, &S::maxDef),
    three("b454,", &D::ctcssWide, 7, Code::ToneDev, &S::ctcssDef),
    three("b443,", &D::dcsWide, 9, Code::ToneDev, &S::dcsDef),
    three("b444,", &D::dtmfWide, 11),
    three("b457,", &D::toneWide, 13),
    three("b446,", &D::fskWide, 15),
    three("b44d,", &D::maxNarrow, 6, Code::MaxDev),
    three("b454,", &D::ctcssNarrow, 8, Code::ToneDev),
    three("b443,", &D::dcsNarrow, 10, Code::ToneDev),
    three("b444,", &D::dtmfNarrow, 12),
    three("b457,", &D::toneNarrow, 14),
    three("b446,", &D::fskNarrow, 16),
    three("b451,", &D::rxTune, 17),
    one("b44c,", &D::lineOutWide, 18, 1),
    one("b453,", &D::sqlWide, 19, 1),
    one("b46c,", &D::lineOutNarrow, 18, 0),
    one("b473,", &D::sqlNarrow, 19, 0),
    one("b45f,", &D::setting5F, 20, 0),
    one("b45e,", &D::setting5E, 20, 1),
    one("b450,", &D::setting50, 20, 2),
    one_of("b44f,01,", &D::setting4F, 0, 21, 0),
    one_of("b44f,02,", &D::setting4F, 1, 21, 1),
    one_of("b44f,03,", &D::setting4F, 2, 21, 2),
    one("b455,", &D::setting55, 22, 0),
    one("b475,", &D::setting75, 22, 1),
    one("b44b,", &D::setting4B, 22, 2),
    one("b458,", &D::setting58, 22, 3),
    one("b459,", &D::setting59, 22, 4),
};
static_assert(sizeof kLines / sizeof kLines[0] == 37);

template <class Data>
auto& single(Data& d, const LineSpec& s) {
    return s.value ? d.*s.value : (d.*s.values)[s.element];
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

struct Band {
    double lo, hi;
    int16_t band;
};
// Inclusive and tested in this order: the first match wins.
const Band band_ranges[] = {{29, 37, 0},   {37, 50, 1},   {134, 150, 2}, {146, 174, 3},
                            {400, 460, 4}, {450, 490, 5}, {480, 512, 6}};

// Takes one line into `state`; false when its value is not all there.
bool read_line(const LineSpec& s, const Line& l, DataFileState& state) {
    allRadioData& d = state.data;
    size_t col = std::strlen(s.key);
    switch (s.kind) {
        case Kind::Frequency: {
            if (l.content() < col + 8) return false;  // the eight digits are not all there
            uint32_t hz = 0;
            for (size_t c = col; c < col + 8; ++c) hz = hz * 16 + static_cast<uint32_t>(digit(l.text[c]));
            d.chFreq[s.element] = hz / 1000000.0;
            if (s.element == 2)
                for (const Band& b : band_ranges)
                    if (d.chFreq[1] >= b.lo && d.chFreq[1] <= b.hi) {
                        state.band = b.band;
                        break;
                    }
            return true;
        }
        case Kind::Setting20:
            // One or two digits, hexadecimal.
            if (l.content() <= col) return false;
            d.setting20 = l.content() == col + 1 ? byte_value(digit(l.text[col])) : byte_of(l.text[col], l.text[col + 1]);
            return true;
        case Kind::Three:
            for (size_t k = 0; k < 3; ++k) read_field(l, col + 3 * k, s.code, (d.*s.values)[k]);
            if (s.reference) std::memcpy(state.*s.reference, d.*s.values, sizeof(state.*s.reference));
            return true;
        case Kind::One:
            read_field(l, col, s.code, single(d, s));
            return true;
    }
    return false;
}

}  // namespace

std::string data_file_text(const allRadioData& d) {
    std::string out;
    for (const LineSpec& s : kLines) {
        out += s.key;
        char digits[16];
        switch (s.kind) {
            case Kind::Frequency: {
                double mhz = d.chFreq[s.element];
                // Whole hertz: the fraction is dropped.
                uint32_t hz = mhz <= 0                           ? 0
                              : mhz * 1000000.0 >= 4294967295.0 ? 0xFFFFFFFFu
                                                                : static_cast<uint32_t>(mhz * 1000000.0);
                std::snprintf(digits, sizeof digits, "%4.4x%4.4x\n", hz >> 16, hz & 0xFFFF);
                out += digits;
                break;
            }
            case Kind::Setting20:
                // Two hexadecimal digits, the notation the reader takes.
                std::snprintf(digits, sizeof digits, "%2.2x\n", d.setting20 & 0xFF);
                out += digits;
                break;
            case Kind::Three:
                for (int k = 0; k < 3; ++k)
                    put_value(out, radio_byte(s.code, (d.*s.values)[k]), d.valid[s.flag_byte] >> k & 1,
                              k < 2 ? ',' : '\n');
                break;
            case Kind::One:
                put_value(out, radio_byte(s.code, single(d, s)), d.valid[s.flag_byte] >> s.flag_bit & 1, '\n');
                break;
        }
    }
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
    for (const LineSpec& s : kLines) {
        if (pos >= text.size()) return false;
        size_t lf = text.find('\n', pos);
        size_t len = lf == std::string::npos ? text.size() - pos : lf - pos + 1;
        Line l{text.substr(pos, len < kMaxLine ? len : kMaxLine)};
        pos += l.text.size();
        if (l.text.size() < 2 || l.text[1] != '4') return false;
        if (!read_line(s, l, state)) return false;
    }
    return true;
}
