#include "instrument/pattern.h"

#include <algorithm>

namespace instrument {

namespace {

// The C library expands a counted repetition ({m,n}) into copies of what it
// repeats, and x+ into xx*, so nested counts multiply: "(a{1,200}){1,200}"
// or "I++++++++++++++++++++" take gigabytes and minutes to compile.  A
// pattern in a profile needs nothing of the kind: its counts (a + counting
// 2) may multiply to 1000.
constexpr size_t kMaxPattern = 256;
constexpr double kMaxRepeats = 1000;

bool too_complex(const std::string& re) {
    if (re.size() > kMaxPattern) return true;
    double product = 1;
    for (size_t i = 0; i < re.size(); ++i) {
        if (re[i] == '\\') {
            ++i;
            continue;
        }
        // x+ is compiled as xx*: each + doubles what it repeats.
        if (re[i] == '+') {
            product *= 2;
            if (product > kMaxRepeats) return true;
            continue;
        }
        if (re[i] != '{') continue;
        // The larger bound of {m}, {m,} or {m,n}.
        double bound = 0, n = 0;
        bool digits = false;
        for (size_t j = i + 1; j < re.size() && re[j] != '}'; ++j) {
            if (re[j] >= '0' && re[j] <= '9') {
                n = n * 10 + (re[j] - '0');
                digits = true;
                if (n > kMaxRepeats) return true;
            } else {
                bound = std::max(bound, n);
                n = 0;
            }
        }
        bound = std::max(bound, n);
        if (digits) product *= std::max(bound, 1.0);
        if (product > kMaxRepeats) return true;
    }
    return false;
}

}  // namespace

bool Pattern::compile(const std::string& re, std::string& error) {
    if (too_complex(re)) {
        error = "too long, or too many repetitions (their counts, a + as 2, multiply to more than 1000)";
        return false;
    }
    auto* compiled = new regex_t;
    int rc = regcomp(compiled, re.c_str(), REG_EXTENDED);
    if (rc != 0) {
        char buf[160];
        regerror(rc, compiled, buf, sizeof buf);
        delete compiled;  // nothing to free for a pattern that did not compile
        error = buf;
        return false;
    }
    text_ = re;
    re_ = std::shared_ptr<regex_t>(compiled, [](regex_t* r) {
        regfree(r);
        delete r;
    });
    return true;
}

bool Pattern::matches(const std::string& s) const {
    return re_ && regexec(re_.get(), s.c_str(), 0, nullptr, 0) == 0;
}

bool Pattern::group(const std::string& s, std::string& out) const {
    regmatch_t m[2];
    if (!re_ || re_->re_nsub < 1 || regexec(re_.get(), s.c_str(), 2, m, 0) != 0 || m[1].rm_so < 0) return false;
    out = s.substr(static_cast<size_t>(m[1].rm_so), static_cast<size_t>(m[1].rm_eo - m[1].rm_so));
    return true;
}

}  // namespace instrument
