/*
 * Shows a window of nrows rows over a longer list and returns the item picked. The highlighted
 * item is top + current, where top counts the items scrolled off above and current is a row from
 * 1. select() offers each event it receives to the scroll bar first and passes on to
 * process_event() what the bar does not take. The highlight is just a recolouring of a drawn row,
 * so it must come off before scroll() copies rows and go back on afterwards. The item data and the
 * allowed set are kept as pointers and must outlive the list.
 */
#include "widgets/BigMenu.h"

#include <cstring>

#include "toolkit/zModal.h"

namespace {
const char* item_text(const zMenuData& d, int i) { return d.items && d.items[i] ? d.items[i] : ""; }

// Timer and Ctrl-Break events neither close nor change the list.  The right
// button is the list's: it ends a drag of the scroll bar's thumb, and
// otherwise cancels (process_event).
constexpr zModal::Policy kListPolicy{.timer = zModal::ignore(),
                                     .ctrl_break = zModal::ignore(),
                                     .right_press = zModal::handle(),
                                     .right_release = zModal::handle()};
}  // namespace

// A missing text counts as empty. The widest text gets a blank on each side, then the two frame
// columns: 10 letters give an inner width of 12 and an area of 14.
int16_t BigMenu::widest(const zMenuData& d) {
    int w = 0;
    for (int i = 0; i < d.count; ++i) {
        int len = static_cast<int>(std::strlen(item_text(d, i)));
        if (len > w) w = len;
    }
    return static_cast<int16_t>(w);
}

BigMenu::BigMenu(int row, int col, int16_t rows, zAttrSet atr, const zBitVec& allowed_, const zMenuData& data_,
                 zScreenArea*, void*)
    : zScreenArea(row, col, rows + 2, widest(data_) + 4, atr, 1),
      nitems(data_.count),
      nrows(rows),
      inner_width(static_cast<int16_t>(widest(data_) + 2)),
      data(&data_),
      allowed(&allowed_),
      barred(atr_byte(3)),
      hot(atr_byte(4)) {
    normal();
    box();
    // Built after box() because it lies on the right frame column: with col 10 and an inner width
    // of 12, that is column 23.
    bar = std::make_unique<zScrollbar>(zScrollSpec{static_cast<int16_t>(row + 1),
                                                   static_cast<int16_t>(col + inner_width + 1), nrows, atr},
                                       1, 1);
    disp_options();
}

BigMenu::~BigMenu() { bar.reset(); }

void BigMenu::title(const char* text) {
    if (!text) return;
    int len = static_cast<int>(std::strlen(text));
    // A title too wide for the frame is left out, not cut. Otherwise it is centred over the whole
    // width: 5 letters in an inner width of 12 start at column (12 - 5 + 2) / 2 = 4.
    if (len > inner_width) return;
    normal();
    rowcol(0, (inner_width - len + 2) / 2);
    puts(text);
}

void BigMenu::display(int row) {
    int k = top + row;
    tmpattr(may_choose(k) ? atr_byte(1) : barred);
    rowcol(row, 1);
    putch(' ');
    // Rows past the last item are written as blanks, so nothing old stays on them.
    const char* text = k <= nitems ? item_text(*data, k - 1) : "";
    int len = static_cast<int>(std::strlen(text));
    puts(text);
    putch(' ', inner_width - 1 - len);
    normal();
}

void BigMenu::modify(int row, int on) {
    rowcol(row, 1);
    chat(inner_width, on ? atr_byte(2) : atr_byte(1));
}

// The bar takes a percentage: 30 items in 10 rows give a span of 20, so top 5 is 25. A list that
// fits has no span to divide by and gets 0.
void BigMenu::update_bar() { bar->set(span() > 0 ? top * 100 / span() : 0); }

void BigMenu::disp_options() {
    for (int i = 1; i <= nrows; ++i) display(i);
    modify(current, 1);
    update_bar();
}

void BigMenu::scroll(int direction) {
    auto& v = pc::the_pc().video;
    int r0 = row0_ + 1, c0 = col0_ + 1;
    auto copy_row = [&](int to, int from) {
        for (int c = c0; c < c0 + inner_width; ++c)
            if (v.inside(to, c) && v.inside(from, c)) v.at(to, c) = v.at(from, c);
    };
    if (direction) {
        // Copies from the bottom up, so that each row is read before it is overwritten; the other
        // direction needs the opposite order. The row left free is blanked below, and the caller
        // fills it with display().
        for (int r = r0 + nrows - 1; r > r0; --r) copy_row(r, r - 1);
    } else {
        for (int r = r0; r < r0 + nrows - 1; ++r) copy_row(r, r + 1);
    }
    rowcol(direction ? 1 : nrows, 1);
    tmpattr(atr_byte(1));
    putch(' ', inner_width);
    normal();
}

// One item up, scrolling at the top row; false on the first item.
void BigMenu::step_up() {
    // On the first item neither branch applies, and process_event() sees from the unchanged top +
    // current that the list has ended.
    if (current > 1) {
        --current;
    } else if (top > 0) {
        --top;
        scroll(1);
        display(1);
        update_bar();
    }
}

void BigMenu::step_down() {
    if (current < nrows) {
        ++current;
    } else if (top + current < nitems) {
        ++top;
        scroll(0);
        display(nrows);
        update_bar();
    }
}

int16_t BigMenu::process_event(const zEvent& ev, int buttons) {
    if (ev.type == pc::kTimer || ev.type == pc::kBreak) return zMenu::kTimerOrBreak;
    if (ev.type == pc::kKey) {
        switch (static_cast<uint16_t>(ev.code)) {
            case pc::key::Esc: return zMenu::kCancel;
            case pc::key::Enter: return active ? static_cast<int16_t>(top + current) : 0;
            case pc::key::Up:
            case pc::key::Down: {
                bool up = ev.code == pc::key::Up;
                modify(current, 0);
                // Steps past items that may not be chosen, scrolling as needed: from item 4 with 5
                // and 6 barred, Down goes on to 7. A step that changes nothing ends the walk.
                for (;;) {
                    int before = top + current;
                    up ? step_up() : step_down();
                    if (top + current == before || may_choose(top + current)) break;
                }
                modify(current, 1);
                return 0;
            }
            case pc::key::PgUp:
                // Turns a page with the highlight on the same row, stopping at the top: top 7 with
                // 10 rows becomes 0. On the first page the highlight goes to row 1 instead.
                if (top == 0)
                    current = 1;
                else
                    top = static_cast<int16_t>(top - nrows < 0 ? 0 : top - nrows);
                disp_options();
                return zMenu::kPass;
            case pc::key::PgDn:
                // Stops at the last full page: with 30 items in 10 rows, top 15 becomes 20, not
                // 25.
                if (top < span())
                    top = static_cast<int16_t>(top + nrows > span() ? span() : top + nrows);
                else
                    current = nrows;
                disp_options();
                return zMenu::kPass;
            default: return zMenu::kPass;
        }
    }
    if (ev.type != pc::kMouse) return zMenu::kPass;
    if (ev.code == pc::kRightDown) return zMenu::kCancel;
    // Relative to the area, whose frame is row 0 and column 0, so items start at 1.
    int r = ev.row - row0_, c = ev.col - col0_;
    if (r >= 1 && r <= nrows && c >= 1 && c <= inner_width) {
        bool moves = ev.code == pc::kLeftDown || (ev.code == pc::kMoved && buttons == 1);
        if (!moves && ev.code != pc::kLeftUp) return zMenu::kPass;
        if (!may_choose(top + r)) return 0;
        // Only a press or a drag moves the highlight; the release chooses what
        // is highlighted, wherever over the items it comes.
        if (ev.code == pc::kLeftUp) return static_cast<int16_t>(top + current);
        if (r != current) {
            modify(current, 0);
            current = static_cast<int16_t>(r);
            modify(current, 1);
        }
        return 0;
    }
    if (ev.code == pc::kLeftDown && !contains(ev.row, ev.col)) return zMenu::kCancel;
    return zMenu::kPass;
}

int16_t BigMenu::select(int16_t start) {
    if (start >= 1 && start <= nitems && start != top + current) {
        // Puts start near the middle, held within the list. With 30 items in 10 rows, item 15
        // gives top 9 and row 6, while item 29 gives top 20 and row 9.
        int t = (start - 1) - nrows / 2;
        if (t < 0)
            t = 0;
        else if (t > span())
            t = span();
        top = static_cast<int16_t>(t);
        current = static_cast<int16_t>(start - top);
        disp_options();
    }
    return static_cast<int16_t>(zModal::run(kListPolicy, [this](const zEvent& ev) -> std::optional<int> {
        int b = bar->handle(ev);
        if (b == 0) {
            int16_t r = process_event(ev, ev.shift);
            // 0 and kPass keep the loop running, so a page turn or an unknown key does not end the
            // selection.
            if (r > 0 || r == zMenu::kCancel || r == zMenu::kTimerOrBreak) return r;
        } else if (b == zScrollbar::kUp) {
            // The bar's arrows move the window and leave the highlight on its row, so the
            // highlighted item changes too: top 5 and row 3 go from item 8 to 7.
            if (top > 0) {
                modify(current, 0);
                --top;
                scroll(1);
                display(1);
                modify(current, 1);
                update_bar();
            }
        } else if (b == zScrollbar::kDown) {
            if (top + nrows < nitems) {
                modify(current, 0);
                ++top;
                scroll(0);
                display(nrows);
                modify(current, 1);
                update_bar();
            }
        } else if (b >= zScrollbar::kThumb && b <= zScrollbar::kThumb + 100) {
            // Turns update_bar()'s percentage back into an offset: 50 with a span of 20 gives top
            // 10.
            top = static_cast<int16_t>((b - zScrollbar::kThumb) * span() / 100);
            disp_options();
        }
        return std::nullopt;
    }));
}
