/*
 * Builds the message line's texts for an instrument connection, before and after the attempt, each
 * cut to 80 bytes.
 */
#include "shell/instrument_words.h"

namespace {
constexpr size_t kLineWidth = 80;

// Esc while the instrument was tried: in its reply ("stopped") or while the
// connection was still being made (the transport's "<address>: cancelled").
bool stopped(const instrument::Status& s) {
    // The colon is part of the suffix, so a longer text that merely ends in the word "cancelled"
    // does not count.
    return s.fault == instrument::Fault::kCancelled ||
           (s.fault == instrument::Fault::kUnreachable && (s.text == "cancelled" || s.text.ends_with(": cancelled")));
}
}  // namespace

bool instrument_stopped(const instrument::Status& s) { return stopped(s); }

std::string connecting_words(const std::string& address) {
    const std::string head = " Connecting to ", tail = " ...";
    std::string shown = address;
    // The fixed words take 15 + 4 characters, which leaves 61 for the address.
    if (head.size() + shown.size() + tail.size() > kLineWidth) shown.resize(kLineWidth - head.size() - tail.size());
    return head + shown + tail;
}

std::string connected_words(const std::string& address, const instrument::Status& s,
                            const std::vector<std::string>& problems) {
    std::string said;
    if (!s.ok()) {
        std::string why = s.text;
        // With address "a:1", the text "a:1: no route" becomes "no route", as the address is put
        // in front again below.
        if (why.rfind(address + ": ", 0) == 0) why.erase(0, address.size() + 2);  // named once
        if (stopped(s)) why = "stopped";
        said = " Instrument " + address + ": " + why + "; working without it";
    } else if (!problems.empty()) {
        said = " " + problems.front();
    }
    if (said.size() > kLineWidth) said.resize(kLineWidth);
    return said;
}
