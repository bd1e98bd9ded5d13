/*
 * Splits incoming lines between the adapter itself and the one instrument behind it. Lines opening
 * with ++ go to adapter(), which changes the mode, address and auto-read or fetches a reply; other
 * lines reach the instrument once mode and address match. Both paths append to out_, and talk()
 * hands that over in one piece.
 */
#include "GpibAdapter.h"

#include "Words.h"

namespace doubles {

namespace {

// A whole number from `lo` to `hi`, or -1.
int small_number(std::string_view s, int lo, int hi) {
    // Three digits at most keep v far from overflow, and a sign is refused as a non-digit. 31
    // against 0 to 30 gives -1.
    if (s.empty() || s.size() > 3) return -1;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v >= lo && v <= hi ? v : -1;
}

}  // namespace

void GpibAdapter::command(std::string_view line, int64_t now) {
    std::string_view text = trimmed(line);
    if (text.substr(0, 2) == "++") {
        size_t gap = text.find(' ');
        // In "++addr 14" the gap is at 6, so the name is the 4 characters from 2, "addr", and the
        // value is "14".
        adapter(text.substr(2, gap == std::string_view::npos ? gap : gap - 2),
                gap == std::string_view::npos ? std::string_view() : trimmed(text.substr(gap + 1)), now);
        return;
    }
    if (!addressed()) return;  // no listener on the bus: the bytes go nowhere
    instrument_->command(line, now);
    if (auto_) out_ += instrument_->talk(now);
}

void GpibAdapter::adapter(std::string_view name, std::string_view value, int64_t now) {
    auto setting = [&](int& field, int lo, int hi) {
        if (value.empty()) {
            // Before any ++addr the field is -1, and it is shown as 0.
            out_ += std::to_string(field < 0 ? 0 : field) + "\r\n";
            return;
        }
        int v = small_number(value, lo, hi);
        if (v >= 0) field = v;  // a bad value is ignored, as the adapters do
    };
    if (name == "mode") {
        setting(mode_, 0, 1);
    } else if (name == "addr") {
        setting(addr_, 0, 30);
    } else if (name == "auto") {
        // setting() needs an int, so auto_ goes through a copy, which a query or a bad value
        // leaves as it was.
        int a = auto_;
        setting(a, 0, 1);
        auto_ = a == 1;
    } else if (name == "read") {
        if (addressed()) out_ += instrument_->talk(now);
    } else if (name == "clr") {
        if (addressed()) instrument_->clear();
    } else if (name == "ver") {
        out_ += "GPIB-LAN adapter (test double) version 1.0\r\n";
    } else if (name == "eoi" || name == "eos" || name == "eot_enable" || name == "eot_char" || name == "ifc" ||
               name == "loc" || name == "read_tmo_ms" || name == "savecfg") {
    } else {
        out_ += "Unrecognized command\r\n";
    }
}

std::string GpibAdapter::talk(int64_t) {
    std::string out;
    out.swap(out_);
    return out;
}

}  // namespace doubles
