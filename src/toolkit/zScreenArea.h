// A rectangle of the screen with its own cursor and attribute.  With `save`
// it remembers what it covers and puts it back when destroyed.
#pragma once

#include <cstdarg>
#include <vector>

#include "pc/pc.h"
#include "toolkit/zTypes.h"

class zScreenArea {
public:
    zScreenArea(int row, int col, int height, int width, zAttrSet atr, int save = 0, int shadow = 0);
    zScreenArea(const zScreenSpec& spec, int save = 0, int shadow = 0);
    virtual ~zScreenArea();
    zScreenArea(const zScreenArea&) = delete;
    zScreenArea& operator=(const zScreenArea&) = delete;

    // Cursor inside the area (row, col from its corner).
    void rowcol(int row, int col);
    int row() const { return cur_row_; }
    int col() const { return cur_col_; }
    int printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    int vprintf(const char* fmt, va_list ap);
    void puts(const char* s);          // writes s from the cursor; '\n' goes to the next row's column 0
    void putch(int ch, int count = 1);  // count times ch
    void cleareol();                    // blanks to the end of the row
    void cleareop();                    // blanks to the end of the area
    void clear();                       // the whole area blank, cursor home
    void hilite();                      // current attribute = highlight (set byte 2)
    void normal();                      // current attribute = normal (set byte 1)
    void tmpattr(zAttr attr);           // current attribute = attr
    zAttr attr() const { return attr_; }
    void chat(int count, zAttr attr);   // change the attribute of count cells from the cursor
    void box();                         // frame the area's edge in the set's frame style
    void cursor();                      // hardware cursor to this area's cursor, shown
    void cursoff();                     // hardware cursor parked below the screen, hidden

    int top() const { return row0_; }
    int left() const { return col0_; }
    int height() const { return height_; }
    int width() const { return width_; }
    zAttrSet atr() const { return atr_; }

protected:
    int row0_, col0_, height_, width_;
    zAttrSet atr_;
    zAttr attr_;
    int cur_row_ = 0, cur_col_ = 0;
    bool saved_ = false;
    int shadow_ = 0;
    std::vector<pc::Cell> under_;
    int under_cursor_row_ = 0, under_cursor_col_ = 0;
    bool under_cursor_visible_ = false;
};
