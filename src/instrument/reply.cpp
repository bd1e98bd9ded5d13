/*
 * Turns the text of a reply into a number or a verdict. read_reply tests in a fixed order: the
 * invalid pattern, the text cut out by pattern or field, the status field, then the number and its
 * limits. A reply it cannot cut or parse stays kNoNumber, which the reader treats differently from
 * kInvalid.
 */
#include "instrument/reply.h"

#include <cmath>

#include "instrument/text_file.h"

namespace instrument {

namespace {
// SCPI's "not a number" is 9.91E37; anything that large is no reading.
constexpr double kNoReading = 9.9e37;
}  // namespace

// Empty fields count: in "1,,3" field 2 is found and is empty, field 4 is not there.
bool reply_field(const std::string& reply, int field, std::string& out) {
    size_t from = 0;
    for (int i = 1; i < field; ++i) {
        size_t cut = reply.find_first_of(",\n", from);
        if (cut == std::string::npos) return false;
        from = cut + 1;
    }
    size_t cut = reply.find_first_of(",\n", from);
    out = trim(reply.substr(from, cut == std::string::npos ? std::string::npos : cut - from));
    return true;
}

bool reply_number(const std::string& reply, int field, double& out) {
    std::string f;
    double v;
    if (!reply_field(reply, field, f) || !parse_number(f, v) || std::fabs(v) >= kNoReading) return false;
    out = v;
    return true;
}

ReplyReading read_reply(const MeasureSpec& spec, const std::string& reply) {
    ReplyReading r;
    if (spec.invalid.matches(reply)) {
        r.kind = ReplyReading::kInvalid;
        return r;
    }
    std::string text;
    if (!spec.pattern.empty() ? !spec.pattern.group(reply, text) : !reply_field(reply, spec.field, text)) return r;
    text = trim(text);
    // The status comes before the number is parsed, so dashes with a bad status are kInvalid and
    // may be asked again.
    if (spec.status_field) {
        std::string status;
        if (!reply_field(reply, spec.status_field, status)) return r;
        if (!spec.status_ok.matches(status)) {
            r.kind = ReplyReading::kInvalid;
            return r;
        }
    }
    double v;
    if (!parse_number(text, v)) return r;
    // An error code given as a large number is no reading either.
    if (std::fabs(v) >= kNoReading || (spec.invalid_above && v > *spec.invalid_above)) {
        r.kind = ReplyReading::kInvalid;
        return r;
    }
    r.kind = ReplyReading::kNumber;
    // The limits above saw the unscaled number: with scale 0.001, invalid_above 1000 refuses 1500,
    // not 1.5.
    r.value = v * spec.scale;
    return r;
}

}  // namespace instrument
