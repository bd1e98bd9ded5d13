// The adjusted flags of the data set by the value's name, as the screens
// label it, rather than by byte and bit: adjusted_channels("TX Power") is
// "13" when channels 1 and 3 are marked.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "state/allRadioData.h"
#include "state/radioValues.h"

namespace testing_talvo {

constexpr int kNarrow = 0, kWide = 1;

// The value a screen labels `label` (of bandwidth `wide` where both have
// the label); a label no value has fails the test.
inline const radioValue& value_named(const char* label, int wide = -1) {
    if (const radioValue* v = find_radio_value(label, wide)) return *v;
    ADD_FAILURE() << "no value is labelled \"" << label << "\"";
    return radio_value(valueId::rxVolume);  // it has no flag
}

// The test channels, as digits "123", on which a per-channel value is marked.
inline std::string adjusted_channels(const radioValue& v, const allRadioData& d = allradiodata) {
    std::string on;
    for (int ch = 0; ch < 3; ++ch)
        if (v.adjusted(d, ch)) on += static_cast<char>('1' + ch);
    return on;
}
inline std::string adjusted_channels(const char* label, int wide = -1) {
    return adjusted_channels(value_named(label, wide));
}

// Whether a value of all channels (line out, squelch) is marked.
inline bool adjusted(const char* label, int wide = -1) { return value_named(label, wide).adjusted(allradiodata, 0); }

// Marks a value adjusted on the test channels given as digits (a value of
// all channels by any of them).
inline void mark_adjusted(const radioValue& v, const char* channels = "1") {
    for (const char* c = channels; *c; ++c)
        if (uint8_t* flags = v.flags(allradiodata)) *flags |= v.bit(*c - '1');
}
inline void mark_adjusted(const char* label, const char* channels = "1", int wide = -1) {
    mark_adjusted(value_named(label, wide), channels);
}

// Clears a value's marks on every test channel.
inline void clear_adjusted(const char* label, int wide = -1) {
    const radioValue& v = value_named(label, wide);
    if (uint8_t* flags = v.flags(allradiodata))
        for (int ch = 0; ch < 3; ++ch) *flags &= static_cast<uint8_t>(~v.bit(ch));
}

}  // namespace testing_talvo
