#include "toolkit/zNotice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/zModal.h"

namespace {
// Starts with one empty line, so null or empty text still gives a box with one blank row; a text
// ending in '\n' gets an empty last line.
std::vector<std::string> lines_of(const char* text) {
    std::vector<std::string> lines(1);
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n')
            lines.emplace_back();
        else
            lines.back() += *p;
    }
    return lines;
}

int widest(const std::vector<std::string>& lines) {
    size_t w = 0;
    for (auto& l : lines) w = std::max(w, l.size());
    return static_cast<int>(w);
}

// The framed box with the text lines from row 1, column 2.
std::unique_ptr<zBox> text_box(int row, int col, zAttrSet atr, const std::vector<std::string>& lines, int inner,
                               int extra_rows) {
    int n = static_cast<int>(lines.size());
    auto box = std::make_unique<zBox>(row, col, n + 2 + extra_rows, inner + 4, atr, 1);
    for (int i = 0; i < n; ++i) {
        box->rowcol(1 + i, 2);
        box->puts(lines[static_cast<size_t>(i)].c_str());
    }
    return box;
}

constexpr int kOkWidth = 4, kCancelWidth = 8, kGap = 3;
}  // namespace

std::string wrap_words(const std::string& text, size_t width) {
    std::string out, line;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? text.size() : end + 1;
        while (word.size() > width) {
            if (!line.empty()) out += line + "\n", line.clear();
            out += word.substr(0, width) + "\n";
            word.erase(0, width);
        }
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) out += line + "\n", line.clear();
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

zNotice::zNotice(int row, int col, zAttrSet atr, const char* text, int) {
    auto lines = lines_of(text);
    box_ = text_box(row, col, atr, lines, widest(lines), 0);
}

zNotice::~zNotice() = default;

// A notice goes on a key, a press of either button or Ctrl-Break, and on the
// timer that one that goes by itself has set; moving the mouse or letting go
// of a button does nothing.
constexpr zModal::Policy kNoticePolicy{.timer = zModal::end(0),
                                       .ctrl_break = zModal::end(0),
                                       .right_press = zModal::end(0),
                                       .right_release = zModal::handle()};

zEvent zNotice::wait() {
    zEvent ev;
    // The loop's result is thrown away; the ending event reaches the caller through ev, which run
    // fills.
    zModal::run(kNoticePolicy, &ev, [](const zEvent& e) -> std::optional<int> {
        if (e.type == pc::kKey || (e.type == pc::kMouse && e.code == pc::kLeftDown)) return 0;
        return std::nullopt;
    });
    return ev;
}

zDecision::zDecision(int row, int col, const char* text, zAttrSet atr, int) {
    auto lines = lines_of(text);
    int buttons = kOkWidth + kGap + kCancelWidth;
    int inner = std::max(widest(lines), buttons);
    box_ = text_box(row, col, atr, lines, inner, 2);
    int brow = static_cast<int>(lines.size()) + 2;
    // Centres the 15 columns of buttons between the side frames: in a box 19 wide, 1 + (19 - 2 -
    // 15) / 2 puts OK at column 2 and CANCEL at 2 + 4 + 3 = 9.
    int bcol = 1 + (box_->width() - 2 - buttons) / 2;
    ok_ = std::make_unique<zButton>(brow, bcol, "OK", atr, box_.get());
    cancel_ = std::make_unique<zButton>(brow, bcol + kOkWidth + kGap, "CANCEL", atr, box_.get());
    ok_->focus(true);
}

// Members go in reverse order of declaration, so both buttons, which were given a pointer to the
// box, are destroyed before it.
zDecision::~zDecision() = default;

// Ctrl-Break and the right button answer no; the timer is no answer.
constexpr zModal::Policy kDecisionPolicy{.timer = zModal::ignore(),
                                         .ctrl_break = zModal::end(0),
                                         .right_press = zModal::end(0),
                                         .right_release = zModal::handle()};

bool zDecision::choice() {
    int yes = zModal::run(kDecisionPolicy, [this](const zEvent& ev) -> std::optional<int> {
        if (ev.type == pc::kKey) {
            uint16_t k = static_cast<uint16_t>(ev.code);
            // Letters are matched on the low byte alone, whatever the high byte holds; Enter and
            // Esc need the whole key word.
            uint8_t c = static_cast<uint8_t>(k & 0xFF);
            if (k == pc::key::Enter || c == 'y' || c == 'Y') return 1;
            if (k == pc::key::Esc || c == 'n' || c == 'N') return 0;
        } else if (ev.type == pc::kMouse) {
            if (ok_->handle(ev)) return 1;
            if (cancel_->handle(ev)) return 0;
        }
        return std::nullopt;
    });
    return yes != 0;
}
