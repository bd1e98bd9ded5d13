// The facts of each value of the radio, written once: how the screens name
// it, its selector, how it becomes the radio's byte, its limits, its
// adjusted flag, whether it has one value per test channel and per
// bandwidth, its line of the data file and its field in the data set.  The
// screens, the data file, the live tuning command and the record read them
// here.
//
// A value that comes in a wide and a narrow variant (an upper and a lower
// case selector) has one entry for each: the entries say which bandwidth
// they are and name each other.  A new value is one more entry (and one
// more valueId).
#pragma once

#include <cstdint>
#include <span>

class allRadioData;

// How a stored value becomes the radio's byte when it is sent or written to
// a file (tuneDataFormat::mode): as it is, or as an index into MaxDevData or
// ToneDevData.  The squelch has its own mode, also sent as it is.
enum : int16_t { kModePlain = 0, kModeMaxDev = 4, kModeToneDev = 5, kModeSquelch = 6 };

// The commands that carry a value: a setting, or a transmit power level
// (its selector is the level, 1 High, 2 Mid, 3 Low).
enum : int16_t { kSetValue = 0xB4, kSetPower = 0xC4 };

// Every entry of the table, in the order of the data file's lines.
enum class valueId : uint8_t {
    txPwrHigh, txPwrMid, txPwrLow, micHigh, micLow,
    maxWide, ctcssWide, dcsWide, dtmfWide, toneWide, fskWide,
    maxNarrow, ctcssNarrow, dcsNarrow, dtmfNarrow, toneNarrow, fskNarrow,
    rxTune, lineOutWide, sqlWide, lineOutNarrow, sqlNarrow,
    setting5F, setting5E, setting50, setting4F1, setting4F2, setting4F3,
    setting55, setting75, setting4B, setting58, setting59,
    rxVolume,  // set on the Receive screen only; not in the data set
    count
};

// What an automatic alignment measures to set a value, and in which unit
// ("power", "W"); empty where nothing is measured (yet).
struct valueMeasure {
    const char* what = nullptr;
    const char* unit = nullptr;
};

struct radioValue {
    valueId id;
    const char* name;   // the row label the screens name it by ("TX Power")
    const char* alias;  // its label on another screen ("High Power"), or nullptr
    int16_t command;    // kSetValue or kSetPower
    int16_t selector;
    int16_t mode;       // kMode...
    int16_t max;        // the value runs from 0 to max
    int16_t width;      // columns of its editor
    int8_t wide;        // 1 the wide variant, 0 the narrow one, -1 one for both bandwidths
    bool perChannel;    // one value for each test channel
    valueId other;      // the variant of the other bandwidth (itself when none)
    int8_t flagByte;    // its byte of the adjusted flags, -1 none
    uint8_t flagBit;    // a single value's bit (per channel: the channel's bit)
    int8_t fileLine;    // its line of the data file, 1 to 37; 0 none
    const char* fileKey;
    int16_t (allRadioData::*three)[3];  // a per-channel value, or an array holding it
    int16_t allRadioData::*one;         // a single value of its own
    int8_t element;                     // a single value that is an element of `three`
    valueMeasure measure;

    // The value in `d` for the test channel of index ch (0..2; single values
    // ignore it); nullptr for a value that is not in the data set.
    int16_t* field(allRadioData& d, int ch) const;
    const int16_t* field(const allRadioData& d, int ch) const;
    // Its bit in its byte of the adjusted flags, on channel index ch; that
    // byte in `d` (nullptr when it has none).
    uint8_t bit(int ch) const;
    uint8_t* flags(allRadioData& d) const;
    bool adjusted(const allRadioData& d, int ch) const;
    // The entry of the value for a bandwidth: this one, or its other variant.
    const radioValue& forBand(bool isWide) const;
    // Written to the radio's byte through MaxDevData or ToneDevData.
    bool translated() const { return mode == kModeMaxDev || mode == kModeToneDev; }
};

// The whole table, in valueId order (which is the data file's order).
std::span<const radioValue> radio_values();
const radioValue& radio_value(valueId id);
// The entry of `id`'s value for a bandwidth (wide or narrow variant).
inline const radioValue& radio_value(valueId id, bool isWide) { return radio_value(id).forBand(isWide); }
// By the label a screen shows (name or alias); `wide` 1 or 0 picks the
// variant of that bandwidth where both have the label, -1 the first.
// nullptr when no value has it.
const radioValue* find_radio_value(const char* label, int wide = -1);
// By command and selector, as a live tuning frame carries them.
const radioValue* find_radio_value(int16_t command, int16_t selector);
