// What a measurement's reply says: a number, no reading (the instrument
// has none to give yet, or says it is not good), or something that is no
// number at all -- by the section's field or pattern, status field,
// invalid pattern and limits (see docs/instruments.md).
#pragma once

#include <string>

#include "instrument/profile.h"

namespace instrument {

struct ReplyReading {
    enum Kind { kNumber, kInvalid, kNoNumber };
    Kind kind = kNoNumber;
    double value = 0;  // kNumber: the number x scale, in the section's unit
};

ReplyReading read_reply(const MeasureSpec& spec, const std::string& reply);

// Field `field` (from 1) of a reply, without its blanks: fields are cut at
// commas and at the line ends of a reply of several lines.  False when the
// reply has fewer fields.
bool reply_field(const std::string& reply, int field, std::string& out);

// The numeric field `field` of a reply; false when it is not a number or
// is SCPI's 9.91E37 (no reading).
bool reply_number(const std::string& reply, int field, double& out);

}  // namespace instrument
