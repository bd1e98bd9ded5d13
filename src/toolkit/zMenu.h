// A vertical menu in a framed box.
#pragma once

#include <memory>
#include <string>

#include "toolkit/zBox.h"

class zMenu {
public:
    // comment: area whose first row shows the highlighted item's comment (may be null).
    zMenu(int row, int col, zAttrSet atr, const zBitVec& allowed, const zMenuData& data,
          zScreenArea* comment = nullptr, void* none = nullptr, int save = 1);
    ~zMenu();
    void title(const char* text);
    // Returns item n (1-based) for Enter, hot key or click; n+20 Space; n+40 PgUp;
    // n+60 PgDn; n+128 F1; -2 Esc or right button; -3 timer or Ctrl-Break.
    // `start` is the item to highlight first (0 or out of range: the first allowed).
    int select(int start = 0);
    void refresh();  // redraw the items from their texts
    int current() const { return cur_; }
    zBox& box() { return *box_; }
    // Left/Right on a pull-down: select() returns these when `arrows_leave` is set.
    bool arrows_leave = false;
    static constexpr int kLeft = -10, kRight = -11;
    // Used by zTUI: an event that is outside the menu (mouse on the bar) is handed back.
    static constexpr int kOutside = -4;
    bool pass_outside = false;
    zEvent last_event;

private:
    void draw_item(int i, bool hi);
    void show_comment();
    int next_allowed(int from, int dir) const;
    int row_, col_;
    zAttrSet atr_;
    const zBitVec& allowed_;
    const zMenuData& data_;
    zScreenArea* comment_;
    std::unique_ptr<zBox> box_;
    int width_ = 0;
    int cur_ = 1;
};
