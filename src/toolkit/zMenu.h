// A vertical menu in a framed box.  Item i (from 1) is on the box's row i as
// a blank, its text and blanks up to the widest text + 2; the box is the
// widest text + 4 wide (wider for a wider title) and count + 2 high, its
// corner at (row, col).
// Items are drawn in the normal attribute (byte 1), barred ones in byte 3,
// the hot letter of an allowed item in byte 4, the highlighted item whole in
// byte 2.
#pragma once

#include <memory>
#include <string>

#include "toolkit/zBox.h"

// Index of an item's hot letter in its text, or -1.  The position in the
// high byte counts from the text's start or, when the letter is not there,
// from after its leading blanks (the bar titles); failing both, the first
// occurrence of the letter.
int zHotIndex(const char* text, int16_t hot);

class zMenu {
public:
    // comment: area whose first row shows the highlighted item's comment (may be null).
    zMenu(int row, int col, zAttrSet atr, const zBitVec& allowed, const zMenuData& data,
          zScreenArea* comment = nullptr, void* none = nullptr, int save = 1);
    ~zMenu();
    // Centred on the top frame line; a title wider than the items first
    // widens the menu to the right (one frame line either side of it).
    void title(const char* text);
    // What select() returns besides an item number; the long pick list gives
    // the same codes.
    static constexpr int kCancel = -2;        // Esc or the right button
    static constexpr int kTimerOrBreak = -3;  // a timer or Ctrl-Break event
    static constexpr int kPass = -4;          // an event left to the caller
    // Keys that end the selection on the highlighted item n without choosing it.
    static constexpr int kSpaceOffset = 20;  // Space: n + 20
    static constexpr int kPgUpOffset = 40;   // PgUp: n + 40
    static constexpr int kPgDnOffset = 60;   // PgDn: n + 60
    static constexpr int kF1Bit = 0x80;      // F1: n + 128 (bit 0x80 set)

    // Returns item n (1-based) for Enter, hot key or a left release on the item;
    // n+20 Space; n+40 PgUp; n+60 PgDn; n+128 F1 (n the highlighted item);
    // -2 Esc or the right button (a left press outside the menu is ignored);
    // -3 timer or Ctrl-Break.  The event is left in `last_event`.
    // `start` is the item to highlight first; 0 (or a barred or out-of-range
    // item) keeps the highlight where it was.  Up/Down wrap and skip barred
    // items, Home/End go to the first/last allowed item; a left press or a
    // drag with the left button held moves the highlight.
    int select(int start = 0);
    // The next select() leaves the comment line as it stands (a result shown
    // there) until the highlight moves.
    void hold_comment() { hold_ = true; }
    void refresh();  // redraw the items from their texts
    int current() const { return cur_; }
    // Moves the highlight to `item` without waiting for a key (and without its
    // comment: the caller's text stays on the comment line).
    void highlight(int item);
    zBox& box() { return *box_; }
    // Left/Right on a pull-down: select() returns these when `arrows_leave` is set.
    bool arrows_leave = false;
    static constexpr int kLeft = -10, kRight = -11;
    // With `pass_outside` (zTUI's pull-downs), a left press outside the menu and
    // a key the menu does not use end the selection with kPass, the event in
    // `last_event`.
    bool pass_outside = false;
    zEvent last_event;

private:
    bool allowed(int item) const { return item >= 1 && item <= data_.count && allowed_.test(item - 1); }
    void draw_item(int i, bool hi);
    void move_to(int item);
    void show_comment();
    int next_allowed(int from, int dir) const;
    int item_at(int screen_row, int screen_col) const;
    int hot_item(uint8_t ascii) const;
    int row_, col_, save_;
    zAttrSet atr_;
    const zBitVec& allowed_;
    const zMenuData& data_;
    zScreenArea* comment_;
    std::unique_ptr<zBox> box_;
    int width_ = 0;  // inner width: widest text + 2
    int cur_ = 1;
    bool hold_ = false;
};
