// The main window, the message line and the menu bar.  The bar is screen
// row 0, 80 columns in the menu set's normal attribute; its titles follow one
// another from column 0, each followed by one blank, hot letters in byte 4,
// the open title in byte 2.  A pull-down opens on row 1 below its title in the
// menu set, with its allowed items, and shows its comments on the message line.
#pragma once

#include <memory>
#include <string>

#include "toolkit/zScreenArea.h"

class zTUI {
public:
    // The screen is cleared in the main window's normal attribute, the bar is
    // drawn and the status text written on the message line.
    zTUI(const zScreenSpec& main, const zScreenSpec& msg, const zMenSysSpec& menus, const char* status,
         void* vscroll = nullptr, void* hscroll = nullptr);
    ~zTUI();  // clears the screen

    // What source() returns besides a command code (menu x 256 + item).
    static constexpr int kError = -1;   // no menu tables
    static constexpr int kUsed = -2;    // the event was used up
    static constexpr int kClosed = -3;  // a menu closed without a choice, or a timer or Ctrl-Break event
    static constexpr int kPass = -4;    // the caller's event
    static constexpr int command(int menu, int item) { return menu * 256 + item; }

    // Rewrites the status text when `redraw_status` is non-zero, waits for the
    // next event and offers it to the menu bar.  F10 opens the first menu, a
    // menu's opening key or a left press on its title opens it.  In a
    // pull-down Left/Right go to the previous/next menu (wrapping), Up/Down
    // move, Enter, the hot letter or a left release on an item chooses.
    // Result: the item's command for a choice (the menu set's, or menu x 256
    // + item); -1 error (no menu tables);
    // -3 a menu closed without a choice (Esc, right button, a left press off
    // the menu, F10), a timer or Ctrl-Break (in `ev`, in a menu or not);
    // -4 the caller's event (in `ev`).  `out` is set to 0.
    // A comment shown on the message line stays there until the status is
    // rewritten.
    int source(zEvent& ev, int16_t& out, int16_t redraw_status);
    zScreenArea& area(int n);       // 0 the main window, 1 the message line
    void status(const char* text);  // make text the status text and write it now
    int title_col(int menu) const;  // screen column of menu's title (menu from 1)

private:
    int run_menu(int menu, zEvent& ev);
    void draw_bar(int open);
    int title_at(int row, int col) const;  // menu whose title is there, or 0
    int menu_for_key(uint16_t key) const;  // menu opened by the key, or 0
    zAttr bar_attr(int i) const { return spec_.atr ? spec_.atr[i] : (i == 2 ? 0x70 : 0x07); }
    zScreenArea main_;
    zScreenArea msg_;
    const zMenSysSpec& spec_;
    std::string status_;
};
