// The text the doubles read and write: numbers as the wire carries them, in
// any locale, and words compared without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace doubles {

char upper(char c);
bool iequal(std::string_view a, std::string_view b);
// `s` without blanks and tabs at either end.
std::string_view trimmed(std::string_view s);

// A number as the wire carries it: d.ddddE+XX with `decimals`; with `plus`,
// a leading '+' on positive numbers.
std::string scientific(double v, int decimals, bool plus);
// A number with `decimals` after the point.
std::string fixed(double v, int decimals);
// The decimal number that `s` starts with ([+-] digits [. digits] [E [+-]
// digits]); `rest` is what follows it.  False when `s` does not start with one.
bool leading_number(std::string_view s, double& out, std::string_view& rest);

}  // namespace doubles
