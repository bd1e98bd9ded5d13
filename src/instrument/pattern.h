// Extended regular expressions as the profiles write them (an *IDN? reply
// to match, a reading to pick out of a reply, a reply that is no reading),
// compiled once and shared by every copy of the profile.
#pragma once

#include <memory>
#include <string>

#include <regex.h>

namespace instrument {

class Pattern {
public:
    // Compiles `re`.  False with the words in `error` (the C library's, or
    // that it is too long or repeats too much; see pattern.cpp).
    bool compile(const std::string& re, std::string& error);
    bool empty() const { return !re_; }
    const std::string& text() const { return text_; }
    // The number of parenthesised groups.
    size_t groups() const { return re_ ? re_->re_nsub : 0; }
    // Whether it matches somewhere in `s`; an empty pattern matches nothing.
    bool matches(const std::string& s) const;
    // Where it matches `s`, the text of its first group.
    bool group(const std::string& s, std::string& out) const;

private:
    std::string text_;
    std::shared_ptr<regex_t> re_;
};

}  // namespace instrument
