#include "toolkit/zTUI.h"

#include <cstring>

#include "toolkit/zModal.h"
#include "toolkit/zMenu.h"

namespace {
pc::Video& video() { return pc::the_pc().video; }

int length(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// The timer and Ctrl-Break close the bar (the caller finds the event in `ev`);
// the right button is the caller's.
constexpr zModal::Policy kSourcePolicy{.timer = zModal::end(zTUI::kClosed),
                                       .ctrl_break = zModal::end(zTUI::kClosed),
                                       .right_press = zModal::handle(),
                                       .right_release = zModal::handle()};
}  // namespace

zTUI::zTUI(const zScreenSpec& main, const zScreenSpec& msg, const zMenSysSpec& menus, const char* status_text,
           void*, void*)
    : main_(main), msg_(msg), spec_(menus) {
    video().clear(main_.atr_byte(1));
    // draw_bar() paints just the titles and one blank after each, so the rest of the row gets its
    // colour here.
    for (int c = 0; c < pc::kCols; ++c) video().put(0, c, ' ', bar_attr(1));
    draw_bar(0);
    status(status_text);
}

zTUI::~zTUI() { video().clear(0x07); }

zScreenArea& zTUI::area(int n) { return n == 1 ? msg_ : main_; }

void zTUI::status(const char* text) {
    status_ = text ? text : "";
    msg_.normal();
    msg_.rowcol(0, 0);
    msg_.puts(status_.c_str());
    msg_.cleareol();
}

// Adds up the titles before this one, each with its blank: after titles of 4 and 6 letters, menu 3
// starts at column 5 + 7 = 12.
int zTUI::title_col(int menu) const {
    int col = 0;
    for (int i = 0; i < menu - 1 && i < spec_.bar.count; ++i) col += length(spec_.bar.items[i]) + 1;
    return col;
}

void zTUI::draw_bar(int open) {
    for (int i = 0; i < spec_.bar.count; ++i) {
        const char* t = spec_.bar.items[i];
        int col = title_col(i + 1), len = length(t);
        bool is_open = open == i + 1;
        for (int k = 0; k < len; ++k) video().put(0, col + k, static_cast<uint8_t>(t[k]), bar_attr(is_open ? 2 : 1));
        video().put(0, col + len, ' ', bar_attr(1));
        int hot = spec_.bar.hot ? zHotIndex(t, spec_.bar.hot[i]) : -1;
        if (hot >= 0 && !is_open) video().put(0, col + hot, static_cast<uint8_t>(t[hot]), bar_attr(4));
    }
}

int zTUI::title_at(int row, int col) const {
    if (row != 0) return 0;
    for (int i = 1; i <= spec_.bar.count; ++i) {
        int c0 = title_col(i);
        // The blank after a title belongs to no menu: a 4-letter title at column 0 is hit at
        // columns 0 to 3.
        if (col >= c0 && col < c0 + length(spec_.bar.items[i - 1])) return i;
    }
    return 0;
}

int zTUI::menu_for_key(uint16_t key) const {
    // Key 0 is turned away first, so a 0 entry in initkeys opens nothing.
    if (!key || !spec_.initkeys) return 0;
    for (int i = 0; i < spec_.bar.count; ++i)
        if (spec_.initkeys[i] == key) return i + 1;
    return 0;
}

int zTUI::source(zEvent& ev, int16_t& out, int16_t redraw_status) {
    out = 0;
    if (redraw_status) status(status_.c_str());
    // One event a call: the main loop is the caller's.
    return zModal::run(kSourcePolicy, &ev, [this, &ev](const zEvent&) -> std::optional<int> {
        if (ev.type == pc::kKey) {
            uint16_t k = static_cast<uint16_t>(ev.code);
            if (k == pc::key::F10) return run_menu(1, ev);
            if (int m = menu_for_key(k)) return run_menu(m, ev);
        } else if (ev.type == pc::kMouse && ev.code == pc::kLeftDown) {
            if (int m = title_at(ev.row, ev.col)) return run_menu(m, ev);
        }
        return kPass;
    });
}

int zTUI::run_menu(int menu, zEvent& ev) {
    if (!spec_.menus || !spec_.accept || spec_.bar.count <= 0) return kError;
    int n = spec_.bar.count;
    int result = 0;
    while (!result) {
        int next = 0;
        {
            zMenu pd(1, title_col(menu), spec_.atr, *spec_.accept[menu - 1], spec_.menus[menu - 1], &msg_, nullptr, 1);
            pd.arrows_leave = true;
            pd.pass_outside = true;
            draw_bar(menu);
            while (!result && !next) {
                int r = pd.select(0);
                ev = pd.last_event;
                if (r >= 1 && r <= spec_.menus[menu - 1].count) {
                    const int* given = spec_.commands ? spec_.commands[menu - 1] : nullptr;
                    result = given ? given[r - 1] : command(menu, r);
                } else if (r == zMenu::kLeft) {
                    next = menu == 1 ? n : menu - 1;
                } else if (r == zMenu::kRight) {
                    next = menu % n + 1;
                } else if (r == zMenu::kCancel || r == zMenu::kTimerOrBreak) {
                    result = kClosed;
                } else if (r == zMenu::kPass) {
                    if (ev.type == pc::kKey) {
                        uint16_t k = static_cast<uint16_t>(ev.code);
                        int m = menu_for_key(k);
                        if (m && m != menu) next = m;
                        else if (k == pc::key::F10) result = kClosed;
                    } else {
                        // A left press off the menu: another title opens, anything else closes.
                        int m = title_at(ev.row, ev.col);
                        if (m && m != menu) next = m;
                        else result = kClosed;
                    }
                }
                // Space, PgUp, PgDn and F1 mean nothing in a pull-down.
            }
        }
        draw_bar(0);
        if (next) menu = next;
    }
    return result;
}
