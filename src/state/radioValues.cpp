/*
 * Describes each value of the radio in one row of a constant table: the command and selector that
 * set it, its limit, its adjusted flag, its line and key in the data file, and a member pointer to
 * its field in allRadioData. Rows stand in valueId order, so radio_value() can index directly,
 * while the two find functions scan. The order, the wide and narrow pairs and the run of file
 * lines are checked at compile time. Through a row, field(), bit() and adjusted() reach the data
 * without the caller knowing whether the value is per channel or single.
 */
#include "state/radioValues.h"

#include <cstring>

#include "state/allRadioData.h"

namespace {
using D = allRadioData;
using V = valueId;
using Values = int16_t (D::*)[3];
using Value = int16_t D::*;

constexpr int16_t kByteMax = 255;

// A value of each test channel.
constexpr radioValue channels(V id, const char* name, const char* alias, int16_t command, int16_t selector,
                              int16_t mode, int16_t max, int16_t width, int8_t wide, V other, int8_t byte,
                              int8_t line, const char* key, Values field) {
    // The values are positional and must follow the member order of radioValue. The flag bit is 0
    // because bit() takes it from the channel for these rows.
    return {id, name, alias, command, selector, mode, max, width, wide, true, other, byte, 0, line, key, field,
            nullptr, 0, {}};
}
// One value for all channels, with its own bit of a flag byte.
constexpr radioValue single(V id, const char* name, const char* alias, int16_t selector, int16_t mode, int16_t max,
                            int16_t width, int8_t wide, V other, int8_t byte, uint8_t bit, int8_t line,
                            const char* key, Value field) {
    // The array pointer stays null, which makes field() go on to the single member.
    return {id, name, alias, kSetValue, selector, mode, max, width, wide, false, other, byte, bit, line, key,
            nullptr, field, 0, {}};
}
// A setting no screen changes: it is only carried from file to file.
constexpr radioValue carried(V id, const char* name, int16_t selector, int8_t byte, uint8_t bit, int8_t line,
                             const char* key, Value field, Values array = nullptr, int8_t element = 0) {
    // Naming itself as the other variant means there is none. A row sets either field or array;
    // with array, element picks the one entry that this row stands for, as in the three setting4F
    // rows.
    return {id, name, nullptr, kSetValue, selector, kModePlain, kByteMax, 3, -1, false, id, byte, bit, line, key,
            array, field, element, {}};
}

// What an automatic alignment reads to set a value, and in which unit.
constexpr valueMeasure kPower{"power", "W"}, kDeviation{"deviation", "kHz"}, kSinad{"sinad", "dB"},
    kSquelch{"squelch", nullptr}, kAudio{"audio", "V"};
// Works on a copy, so the builders need no measure argument; carried rows keep an empty one.
constexpr radioValue measured(radioValue v, valueMeasure m) {
    v.measure = m;
    return v;
}

// Selectors: upper case for the wide variant, lower case for the narrow one.
constexpr radioValue kValues[] = {
    measured(channels(V::txPwrHigh, "TX Power", "High Power", kSetPower, 1, kModePlain, kByteMax, 3, -1, V::txPwrHigh,
                      0, 5, "c401,", &D::txPwrHigh),
             kPower),
    measured(channels(V::txPwrMid, "Mid Power", nullptr, kSetPower, 2, kModePlain, kByteMax, 3, -1, V::txPwrMid, 1, 6,
                      "c402,", &D::txPwrMid),
             kPower),
    measured(channels(V::txPwrLow, "Low Power", nullptr, kSetPower, 3, kModePlain, kByteMax, 3, -1, V::txPwrLow, 2, 7,
                      "c403,", &D::txPwrLow),
             kPower),
    measured(channels(V::micHigh, "MIC Sens. High", nullptr, kSetValue, 'G', kModePlain, kByteMax, 3, -1, V::micHigh, 3,
                      8, "b447,", &D::micHigh),
             kDeviation),
    measured(channels(V::micLow, "MIC Sens. Low", nullptr, kSetValue, 'H', kModePlain, kByteMax, 3, -1, V::micLow, 4, 9,
                      "b448,", &D::micLow),
             kDeviation),
    measured(channels(V::maxWide, "Max. Deviation", nullptr, kSetValue, 'M', kModeMaxDev, 180, 3, 1, V::maxNarrow, 5,
                      10, "b44d,", &D::maxWide),
             kDeviation),
    measured(channels(V::ctcssWide, "CTCSS Deviation", nullptr, kSetValue, 'T', kModeToneDev, 45, 2, 1, V::ctcssNarrow,
                      7, 11, "b454,", &D::ctcssWide),
             kDeviation),
    measured(channels(V::dcsWide, "DCS Deviation", "DCS  Deviation", kSetValue, 'C', kModeToneDev, 45, 2, 1,
                      V::dcsNarrow, 9, 12, "b443,", &D::dcsWide),
             kDeviation),
    measured(channels(V::dtmfWide, "DTMF Deviation", nullptr, kSetValue, 'D', kModePlain, 15, 2, 1, V::dtmfNarrow, 11,
                      13, "b444,", &D::dtmfWide),
             kDeviation),
    measured(channels(V::toneWide, "5TOne Deviation", nullptr, kSetValue, 'W', kModePlain, 15, 2, 1, V::toneNarrow, 13,
                      14, "b457,", &D::toneWide),
             kDeviation),
    measured(channels(V::fskWide, "FSK Deviation", nullptr, kSetValue, 'F', kModePlain, 15, 2, 1, V::fskNarrow, 15, 15,
                      "b446,", &D::fskWide),
             kDeviation),
    // The narrow lines of the data file carry the wide variant's key.
    measured(channels(V::maxNarrow, "Max. Deviation", nullptr, kSetValue, 'm', kModeMaxDev, 180, 3, 0, V::maxWide, 6,
                      16, "b44d,", &D::maxNarrow),
             kDeviation),
    measured(channels(V::ctcssNarrow, "CTCSS Deviation", nullptr, kSetValue, 't', kModeToneDev, 45, 2, 0, V::ctcssWide,
                      8, 17, "b454,", &D::ctcssNarrow),
             kDeviation),
    measured(channels(V::dcsNarrow, "DCS Deviation", "DCS  Deviation", kSetValue, 'c', kModeToneDev, 45, 2, 0,
                      V::dcsWide, 10, 18, "b443,", &D::dcsNarrow),
             kDeviation),
    measured(channels(V::dtmfNarrow, "DTMF Deviation", nullptr, kSetValue, 'd', kModePlain, 15, 2, 0, V::dtmfWide, 12,
                      19, "b444,", &D::dtmfNarrow),
             kDeviation),
    measured(channels(V::toneNarrow, "5TOne Deviation", nullptr, kSetValue, 'w', kModePlain, 15, 2, 0, V::toneWide, 14,
                      20, "b457,", &D::toneNarrow),
             kDeviation),
    measured(channels(V::fskNarrow, "FSK Deviation", nullptr, kSetValue, 'f', kModePlain, 15, 2, 0, V::fskWide, 16, 21,
                      "b446,", &D::fskNarrow),
             kDeviation),
    measured(channels(V::rxTune, "Tune", nullptr, kSetValue, 'Q', kModePlain, kByteMax, 3, -1, V::rxTune, 17, 22,
                      "b451,", &D::rxTune),
             kSinad),
    measured(single(V::lineOutWide, "Line Out", nullptr, 'L', kModePlain, 15, 2, 1, V::lineOutNarrow, 18, 1, 23,
                    "b44c,", &D::lineOutWide),
             kAudio),
    measured(single(V::sqlWide, "SQ Wide", "Squelch", 'S', kModeSquelch, kByteMax, 3, 1, V::sqlNarrow, 19, 1, 24,
                    "b453,", &D::sqlWide),
             kSquelch),
    measured(single(V::lineOutNarrow, "Line Out", nullptr, 'l', kModePlain, 15, 2, 0, V::lineOutWide, 18, 0, 25,
                    "b46c,", &D::lineOutNarrow),
             kAudio),
    measured(single(V::sqlNarrow, "SQ Narrow", "Squelch", 's', kModeSquelch, kByteMax, 3, 0, V::sqlWide, 19, 0, 26,
                    "b473,", &D::sqlNarrow),
             kSquelch),
    carried(V::setting5F, "setting5F", 0x5F, 20, 0, 27, "b45f,", &D::setting5F),
    carried(V::setting5E, "setting5E", 0x5E, 20, 1, 28, "b45e,", &D::setting5E),
    carried(V::setting50, "setting50", 0x50, 20, 2, 29, "b450,", &D::setting50),
    carried(V::setting4F1, "setting4F 1", 0x4F, 21, 0, 30, "b44f,01,", nullptr, &D::setting4F, 0),
    carried(V::setting4F2, "setting4F 2", 0x4F, 21, 1, 31, "b44f,02,", nullptr, &D::setting4F, 1),
    carried(V::setting4F3, "setting4F 3", 0x4F, 21, 2, 32, "b44f,03,", nullptr, &D::setting4F, 2),
    carried(V::setting55, "setting55", 0x55, 22, 0, 33, "b455,", &D::setting55),
    carried(V::setting75, "setting75", 0x75, 22, 1, 34, "b475,", &D::setting75),
    carried(V::setting4B, "setting4B", 0x4B, 22, 2, 35, "b44b,", &D::setting4B),
    carried(V::setting58, "setting58", 0x58, 22, 3, 36, "b458,", &D::setting58),
    carried(V::setting59, "setting59", 0x59, 22, 4, 37, "b459,", &D::setting59),
    // Neither adjusted nor saved: the radio's volume for the bench.
    {V::rxVolume, "Volume", nullptr, kSetValue, 'A', kModePlain, kByteMax, 3, -1, false, V::rxVolume, -1, 0, 0, nullptr,
     nullptr, nullptr, 0, kAudio},
};

constexpr size_t kCount = static_cast<size_t>(V::count);
// A new id does not compile until it has a row.
static_assert(sizeof kValues / sizeof kValues[0] == kCount);

// Each entry stands at its id; the lines run from 5 on without a gap; the
// variants of a value name each other and are of the other bandwidth.
constexpr bool consistent() {
    int line = 5;
    for (size_t i = 0; i < kCount; ++i) {
        const radioValue& v = kValues[i];
        // radio_value() indexes by id and relies on this.
        if (static_cast<size_t>(v.id) != i) return false;
        // A line of 0 means the value is not in the data file and does not advance the count. The
        // 33 other rows take 5..37, which leaves 38 at the end.
        if (v.fileLine != 0 && v.fileLine != line++) return false;
        const radioValue& o = kValues[static_cast<size_t>(v.other)];
        // Following other twice must lead back to the start; a row without a variant names itself.
        if (o.other != v.id) return false;
        // 1 - wide swaps 1 and 0. A row with wide -1 may not name another row.
        if (o.id != v.id && (v.wide < 0 || o.wide != 1 - v.wide)) return false;
        // valid has 23 bytes, 0..22. A flagByte of -1 passes and means the value has no flag.
        if (v.flagByte >= 23) return false;
    }
    return line == 38;
}
static_assert(consistent());
}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const radioValue> radio_values() { return kValues; }

const radioValue& radio_value(valueId id) {
    size_t i = static_cast<size_t>(id);
    // An id out of range gives the volume row, for which field() and flags() return null.
    return kValues[i < kCount ? i : static_cast<size_t>(V::rxVolume)];
}

const radioValue& radioValue::forBand(bool isWide) const {
    // A value without bandwidth serves both. For maxWide with isWide false the two sides differ,
    // so maxNarrow is returned; maxNarrow itself would return itself.
    return wide < 0 || (wide == 1) == isWide ? *this : radio_value(other);
}

int16_t* radioValue::field(allRadioData& d, int ch) const {
    // ch counts from 0, and one out of range, such as -1 or 3, falls back to index 1. Rows that
    // are not per channel ignore ch: setting4F2 gives setting4F[1].
    if (three) return &(d.*three)[perChannel ? (ch >= 0 && ch < 3 ? ch : 1) : element];
    if (one) return &(d.*one);
    // Reached by the volume row, which has no field; callers must expect null.
    return nullptr;
}

const int16_t* radioValue::field(const allRadioData& d, int ch) const {
    // The cast is harmless: the other overload only forms an address, and the result is const
    // again.
    return field(const_cast<allRadioData&>(d), ch);
}

uint8_t radioValue::bit(int ch) const {
    // Channels 0, 1 and 2 give 1, 2 and 4, with the same fallback as field(), so flag and value
    // stay on the same channel. Single values can share a byte: lineOutNarrow has 1 and
    // lineOutWide 2 in byte 18.
    return static_cast<uint8_t>(1 << (perChannel ? (ch >= 0 && ch < 3 ? ch : 1) : flagBit));
}

uint8_t* radioValue::flags(allRadioData& d) const { return flagByte < 0 ? nullptr : &d.valid[flagByte]; }

bool radioValue::adjusted(const allRadioData& d, int ch) const {
    // The range test must come first, or -1 would index before the array.
    return flagByte >= 0 && (d.valid[flagByte] & bit(ch)) != 0;
}

const radioValue* find_radio_value(const char* label, int wide) {
    if (!label) return nullptr;
    const radioValue* named = nullptr;
    for (const radioValue& v : kValues) {
        if (std::strcmp(v.name, label) != 0 && !(v.alias && std::strcmp(v.alias, label) == 0)) continue;
        // A negative wide takes the first row with the label, so "Max. Deviation" with -1 gives
        // maxWide. With 0, maxWide is only remembered in named and the scan goes on to maxNarrow.
        if (wide < 0 || v.wide < 0 || v.wide == wide) return &v;
        if (!named) named = &v;
    }
    // A label of one variant only ("SQ Narrow") names it on either bandwidth.
    return named;
}

// Case matters, since 'M' and 'm' are the wide and narrow rows. The three setting4F rows share one
// selector, so a search for it gives setting4F1. Null means no row matches.
const radioValue* find_radio_value(int16_t command, int16_t selector) {
    for (const radioValue& v : kValues)
        if (v.command == command && v.selector == selector) return &v;
    return nullptr;
}
