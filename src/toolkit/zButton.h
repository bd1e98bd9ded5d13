// A labelled push button: " text " at one place, in the normal attribute of
// its set, or in the highlight attribute while it has the focus.
#pragma once

#include <string>

#include "toolkit/zScreenArea.h"

class zButton {
public:
    // row, col: the button's first cell, relative to `parent` when one is
    // given, else a screen position.  The button is drawn at once.
    zButton(int row, int col, const char* text, zAttrSet atr, const zScreenArea* parent = nullptr, int a = 0,
            int b = 0);
    void draw();
    void focus(bool on);
    bool has_focus() const { return focus_; }
    // Whether a screen position falls on the button.
    bool hit(int screen_row, int screen_col) const;
    // 1 for a left-button press on the button, 0 for any other event.
    int handle(const zEvent& ev) const;
    int row() const { return row_; }   // screen row
    int col() const { return col_; }   // screen column of the first cell
    int width() const { return static_cast<int>(label_.size()); }

private:
    int row_, col_;
    std::string label_;
    zAttrSet atr_;
    bool focus_ = false;
};
