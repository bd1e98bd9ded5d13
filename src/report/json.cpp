/*
 * Turns JSON values into text and text back into values. For writing, put walks a value
 * recursively and appends to one string, passing keys and strings through quoted and
 * floating-point numbers through number. For reading, the text is parsed without exceptions, and
 * the small getters then take members out of the parsed object, giving a fallback where one is
 * absent or of another type. No function keeps state between calls.
 */
#include "report/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace report::json {

std::string number(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    // Without a precision, to_chars gives the shortest form that reads back exactly, whatever the
    // locale. The longest double takes 24 characters, so the buffer suffices; no terminator is
    // written, hence the end pointer.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {
// The length of the UTF-8 sequence at s[i], 0 when it is not one (an
// overlong form, a surrogate, a code point beyond U+10FFFF, a cut sequence).
size_t utf8_length(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // C0 and C1 could only begin overlong forms, and F5 upward lies beyond the last code point.
    // ASCII bytes give 0 as well, so quoted asks only about bytes from 0x80.
    size_t n = c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
    // Must come before the reads below, which would otherwise run past the end on a cut sequence.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    unsigned char c1 = byte(i + 1);
    if (c == 0xE0 && c1 < 0xA0) return 0;   // overlong
    if (c == 0xED && c1 >= 0xA0) return 0;  // a surrogate
    if (c == 0xF0 && c1 < 0x90) return 0;   // overlong
    if (c == 0xF4 && c1 >= 0x90) return 0;  // beyond U+10FFFF
    return n;
}
}  // namespace

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t n = utf8_length(s, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                // Only the one bad byte is skipped, so the text after it survives: C3 followed by
                // "A" gives U+FFFD and then A.
                ++i;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    return out + "\"";
}

namespace {
bool plain(const Value& v) { return !v.is_array() && !v.is_object(); }

void put(const Value& v, int depth, bool indented, std::string& out) {
    // The line break comes before an element and not after it, so no line ends in blanks; in
    // compact form this does nothing.
    auto indent = [&](int d) {
        if (indented) out += "\n" + std::string(static_cast<size_t>(2 * d), ' ');
    };
    switch (v.type()) {
        case Value::value_t::object: {
            if (v.empty()) {
                out += "{}";
                break;
            }
            out += '{';
            bool first = true;
            for (const auto& [key, member] : v.items()) {
                if (!first) out += ',';
                first = false;
                indent(depth + 1);
                out += json::quoted(key);
                out += indented ? ": " : ":";
                put(member, depth + 1, indented, out);
            }
            indent(depth);
            out += '}';
            break;
        }
        case Value::value_t::array: {
            // One nested element is enough to put each element on its own line. A list of [value,
            // reading] pairs thus takes a line per pair, while each pair stays together. An empty
            // array counts as flat and gives "[]".
            bool flat = true;
            for (const auto& e : v) flat = flat && plain(e);
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += flat && indented ? ", " : ",";
                first = false;
                if (!flat) indent(depth + 1);
                put(e, depth + 1, indented, out);
            }
            if (!flat) indent(depth);
            out += ']';
            break;
        }
        case Value::value_t::string: out += json::quoted(v.get_ref<const std::string&>()); break;
        case Value::value_t::number_float: out += number(v.get<double>()); break;
        case Value::value_t::number_integer: out += std::to_string(v.get<int64_t>()); break;
        // Kept apart from the signed case, because a value above int64's range would change if it
        // were read as signed.
        case Value::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); break;
        case Value::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
        default: out += "null"; break;
    }
}
}  // namespace

std::string write(const Value& v, bool indented) {
    std::string out;
    put(v, 0, indented, out);
    return out;
}

std::optional<Value> read(std::string_view text) {
    // The last argument turns exceptions off: a text that does not parse, an empty one included,
    // comes back as a discarded value.
    Value v = Value::parse(text.begin(), text.end(), nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

namespace {
// The pointer leads into the object itself, so it holds only while that object lives unchanged. A
// value that is no object gives null, which lets the getters take any value.
const Value* member(const Value& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
}  // namespace

// An absent member, a null and one of another type all become empty text; text_or_null keeps them
// apart from a string that is empty.
std::string text(const Value& object, const char* key) { return text_or_null(object, key).value_or(""); }

std::optional<std::string> text_or_null(const Value& object, const char* key) {
    const Value* m = member(object, key);
    if (!m || !m->is_string()) return std::nullopt;
    return m->get<std::string>();
}

std::optional<double> number_of(const Value& object, const char* key) {
    const Value* m = member(object, key);
    if (!m || !m->is_number()) return std::nullopt;
    return m->get<double>();
}

int integer(const Value& object, const char* key) {
    const Value* m = member(object, key);
    return m ? integer(*m) : 0;
}

int integer(const Value& number) {
    if (!number.is_number()) return 0;
    // A record is outside input: a number beyond int's range is held at its
    // end (every int reads exactly as a double).
    double v = number.get<double>();
    // clamp would pass a NaN through, and converting it to int is undefined.
    if (std::isnan(v)) return 0;
    // Clamped before the cast, since converting a double outside int's range is undefined:
    // 3000000000 becomes 2147483647. A fraction is cut toward zero, 12.7 to 12.
    return static_cast<int>(
        std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

}  // namespace report::json
