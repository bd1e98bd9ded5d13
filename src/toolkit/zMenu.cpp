/*
 * Draws a menu in a box and runs the selection on it. select() settles the highlight on an allowed
 * item, then gives the events its policy does not take to a handler that either moves the
 * highlight or ends with a result code. Moves go through move_to(), which ignores barred items and
 * updates the comment line. The item data and the allowed set are held by reference, so they must
 * outlive the menu.
 */
#include "toolkit/zMenu.h"

#include <cctype>
#include <cstring>

#include "toolkit/zModal.h"

namespace {
// The timer and Ctrl-Break end a selection for the caller to see; the right
// button cancels it wherever the pointer is.
constexpr zModal::Policy kMenuPolicy{.timer = zModal::end(zMenu::kTimerOrBreak),
                                     .ctrl_break = zModal::end(zMenu::kTimerOrBreak),
                                     .right_press = zModal::end(zMenu::kCancel),
                                     .right_release = zModal::handle()};

// Only the low byte of b is compared, so a hot value can be passed with its position byte still in
// it.
bool same_letter(char a, int b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(b & 0xFF);
}
}  // namespace

// For 0x0178 the position is 1 and the letter x: "Exit" gives 1, while "  Exit" has a blank there,
// so 2 leading blanks + 1 gives 3.
int zHotIndex(const char* text, int16_t hot) {
    int letter = hot & 0xFF;
    if (!text || !letter) return -1;
    int pos = (hot >> 8) & 0xFF;
    int len = static_cast<int>(std::strlen(text));
    if (pos < len && same_letter(text[pos], letter)) return pos;
    int lead = 0;
    while (lead < len && text[lead] == ' ') ++lead;
    if (lead + pos < len && same_letter(text[lead + pos], letter)) return lead + pos;
    for (int i = 0; i < len; ++i)
        if (same_letter(text[i], letter)) return i;
    return -1;
}

zMenu::zMenu(int row, int col, zAttrSet atr, const zBitVec& allowed, const zMenuData& data, zScreenArea* comment,
             void*, int save)
    : row_(row), col_(col), save_(save), atr_(atr), allowed_(allowed), data_(data), comment_(comment) {
    int widest = 0;
    for (int i = 0; i < data_.count; ++i) {
        int len = data_.items && data_.items[i] ? static_cast<int>(std::strlen(data_.items[i])) : 0;
        if (len > widest) widest = len;
    }
    width_ = widest + 2;
    box_ = std::make_unique<zBox>(row_, col_, data_.count + 2, width_ + 2, atr_, save);
    cur_ = next_allowed(0, 1);
    // With every item barred cur_ still names row 1; refresh() then draws it as barred, not
    // highlighted.
    if (cur_ == 0) cur_ = 1;
    refresh();
}

zMenu::~zMenu() = default;

// A title wider than the items widens the menu to the right, far enough for
// a frame line on either side of it; the items stay where they are.
void zMenu::title(const char* text) {
    int len = text ? static_cast<int>(std::strlen(text)) : 0;
    if (len > width_) {
        width_ = len + 2;
        box_.reset();  // put back what the narrower box covered before covering it again
        // The new box opens blank, hence the refresh. A reference got from box() before this call
        // is no longer valid.
        box_ = std::make_unique<zBox>(row_, col_, data_.count + 2, width_ + 2, atr_, save_);
        refresh();
    }
    box_->title(text);
}

void zMenu::draw_item(int i, bool hi) {
    if (i < 1 || i > data_.count) return;
    const char* text = data_.items && data_.items[i - 1] ? data_.items[i - 1] : "";
    bool ok = allowed(i);
    box_->tmpattr(hi ? box_->atr_byte(2) : ok ? box_->atr_byte(1) : box_->atr_byte(3));
    box_->rowcol(i, 1);
    box_->putch(' ');
    box_->puts(text);
    int len = static_cast<int>(std::strlen(text));
    // The leading blank, the text and this fill add up to width_: at width 10, a text of 5 takes 1
    // + 5 + 4 cells.
    box_->putch(' ', width_ - 1 - len);
    if (!hi && ok && data_.hot) {
        int at = zHotIndex(text, data_.hot[i - 1]);
        if (at >= 0) {
            // Column 0 is the frame and column 1 the leading blank, so text index 0 is at column
            // 2.
            box_->rowcol(i, 2 + at);
            box_->chat(1, box_->atr_byte(4));
        }
    }
    box_->normal();
}

void zMenu::refresh() {
    for (int i = 1; i <= data_.count; ++i) draw_item(i, i == cur_ && allowed(i));
}

void zMenu::show_comment() {
    if (!comment_) return;
    const char* text = data_.comments && cur_ >= 1 && cur_ <= data_.count ? data_.comments[cur_ - 1] : nullptr;
    comment_->normal();
    comment_->rowcol(0, 0);
    comment_->puts(text ? text : "");
    // Clears what a longer comment left behind; an item without a comment blanks the whole line.
    comment_->cleareol();
}

void zMenu::move_to(int item) {
    if (!allowed(item)) return;
    highlight(item);
    show_comment();
}

void zMenu::highlight(int item) {
    if (!allowed(item)) return;
    if (item != cur_) {
        // The old item must be redrawn before cur_ changes, as cur_ is the only record of which
        // one was highlighted.
        draw_item(cur_, false);
        cur_ = item;
    }
    draw_item(cur_, true);
}

int zMenu::next_allowed(int from, int dir) const {
    int n = data_.count;
    if (n <= 0) return 0;
    for (int step = 1; step <= n; ++step) {
        // Wraps in both directions; the second % n handles negative values. With n = 5, going up
        // from 1 gives -1, then 4, so item 5. A start of 0 or n + 1 finds the first or last
        // allowed item, and the last step comes back to `from` itself when that is the only one
        // allowed.
        int j = ((from - 1 + dir * step) % n + n) % n + 1;
        if (allowed(j)) return j;
    }
    return 0;
}

// Frame cells give 0, but a barred item still gives its number, so callers check allowed()
// themselves.
int zMenu::item_at(int screen_row, int screen_col) const {
    int r = screen_row - box_->top(), c = screen_col - box_->left();
    if (r < 1 || r > data_.count || c < 1 || c > width_) return 0;
    return r;
}

// When two allowed items share a letter, the upper one wins.
int zMenu::hot_item(uint8_t ascii) const {
    if (!data_.hot || !std::isalnum(ascii)) return 0;
    for (int i = 1; i <= data_.count; ++i)
        if (allowed(i) && (data_.hot[i - 1] & 0xFF) && same_letter(static_cast<char>(ascii), data_.hot[i - 1]))
            return i;
    return 0;
}

int zMenu::select(int start) {
    if (allowed(start)) {
        draw_item(cur_, false);
        cur_ = start;
    }
    // The allowed set may have changed since the last selection, so the remembered item is checked
    // again.
    if (!allowed(cur_)) {
        int first = next_allowed(0, 1);
        if (first) cur_ = first;
    }
    if (hold_)
        draw_item(cur_, true);
    else
        move_to(cur_);
    // The hold covers a single selection.
    hold_ = false;
    return zModal::run(kMenuPolicy, &last_event, [this](const zEvent& ev) -> std::optional<int> {
        if (ev.type == pc::kKey) {
            uint16_t k = static_cast<uint16_t>(ev.code);
            switch (k) {
                case pc::key::Enter:
                    if (allowed(cur_)) return cur_;
                    return std::nullopt;
                // The offsets keep the result codes apart for up to 20 items: on item 3, Space
                // gives 23, PgUp 43, PgDn 63 and F1 131.
                case pc::key::Space: return cur_ + kSpaceOffset;
                case pc::key::PgUp: return cur_ + kPgUpOffset;
                case pc::key::PgDn: return cur_ + kPgDnOffset;
                case pc::key::F1: return cur_ + kF1Bit;
                case pc::key::Esc: return kCancel;
                case pc::key::Up: move_to(next_allowed(cur_, -1)); return std::nullopt;
                case pc::key::Down: move_to(next_allowed(cur_, 1)); return std::nullopt;
                case pc::key::Home: move_to(next_allowed(0, 1)); return std::nullopt;
                case pc::key::End: move_to(next_allowed(data_.count + 1, -1)); return std::nullopt;
                case pc::key::Left:
                    if (arrows_leave) return kLeft;
                    break;
                case pc::key::Right:
                    if (arrows_leave) return kRight;
                    break;
                default: break;
            }
            // Reached by keys that did not return above, among them Left and Right when
            // arrows_leave is off.
            if (int h = hot_item(static_cast<uint8_t>(k & 0xFF))) {
                move_to(h);
                return h;
            }
            if (pass_outside) return kPass;
            return std::nullopt;
        }
        if (ev.type != pc::kMouse) return std::nullopt;
        int item = item_at(ev.row, ev.col);
        if (item) {
            bool dragging = ev.code == pc::kMoved && (ev.shift & 1);
            if (ev.code == pc::kLeftDown || dragging) move_to(item);
            // The choice is made on release, so a press can still be dragged to another item
            // first.
            if (ev.code == pc::kLeftUp && allowed(item)) {
                move_to(item);
                return item;
            }
        } else if (pass_outside && ev.code == pc::kLeftDown && !box_->contains(ev.row, ev.col)) {
            // A press on the frame hits no item but is still within the box, so it is ignored, not
            // passed on.
            return kPass;
        }
        return std::nullopt;
    });
}
