// The certificate's JSON text: a writer that lays values out as the
// certificate's file and the record's lines want them (keys in their order,
// numbers in their shortest exact form, arrays of plain values on one line),
// and a reader that takes any text without throwing.  The values are
// nlohmann's ordered_json, which keeps the keys in the order they were set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace report::json {

using Value = nlohmann::ordered_json;

// The shortest decimal text that reads back as the same double (50.2, 12,
// 1e+22); null for a NaN or an infinity, which JSON cannot say.
std::string number(double v);

// A JSON string: quotes, backslashes and control characters escaped, UTF-8
// kept, a byte that is not UTF-8 replaced by U+FFFD.
std::string quoted(std::string_view s);

// The text of a value: indented by two blanks a level, each array of
// arrays or objects one element a line, an array of plain values on one
// line ("[128, 50.2]"); or, compact, all on one line without blanks.
std::string write(const Value& v, bool indented);

// The value of a JSON text; none when the text is not JSON.
std::optional<Value> read(std::string_view text);

// A member of an object, when it has that type; fallbacks otherwise.
std::string text(const Value& object, const char* key);
std::optional<std::string> text_or_null(const Value& object, const char* key);
std::optional<double> number_of(const Value& object, const char* key);
int integer(const Value& object, const char* key);
// A number as an int, held at int's ends; 0 for what is not a number.
int integer(const Value& v);

}  // namespace report::json
