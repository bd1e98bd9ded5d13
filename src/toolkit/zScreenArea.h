// A rectangle of the screen with its own cursor and attribute.  With `save`
// it remembers what it covers (cells and the hardware cursor) and puts it back
// when destroyed; such an area opens over the screen and starts blank in its
// normal attribute.  An area without `save` leaves the screen as it finds it.
// Writing is clipped to the area and to the screen; nothing wraps.
#pragma once

#include <cstdarg>
#include <vector>

#include "pc/pc.h"
#include "toolkit/zTypes.h"

class zScreenArea {
public:
    // `shadow`: a dark shadow one row below and two columns right of the area
    // (saved and restored with it).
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
    void cleareol();                    // blanks to the end of the row (cursor stays)
    void cleareop();                    // blanks to the end of the area (cursor stays)
    void clear();                       // the whole area blank, cursor home
    void hilite();                      // current attribute = highlight (set byte 2)
    void normal();                      // current attribute = normal (set byte 1)
    void tmpattr(zAttr attr);           // current attribute = attr
    zAttr attr() const { return attr_; }
    void chat(int count, zAttr attr);   // change the attribute of count cells from the cursor (cursor stays)
    // Frame the area's edge in the current attribute: double lines when the
    // set's byte 0 is 0, single lines when it is 1.
    void box();
    // Frame a rectangle inside the area (area coordinates), style 0 double, 1 single.
    void frame(int row, int col, int height, int width, int style);
    void cursor();                      // hardware cursor to this area's cursor, shown
    void cursoff();                     // hardware cursor parked below the screen, hidden

    // Whether a screen position lies inside the area.
    bool contains(int screen_row, int screen_col) const;

    int top() const { return row0_; }
    int left() const { return col0_; }
    int height() const { return height_; }
    int width() const { return width_; }
    zAttrSet atr() const { return atr_; }
    // Byte i of the attribute set (without a set: double frame, grey on black).
    zAttr atr_byte(int i) const { return atr_ ? atr_[i] : (i == 0 ? 0 : i == 2 ? 0x70 : 0x07); }

protected:
    // One cell at area position (clipped).
    void put_cell(int row, int col, uint8_t ch, zAttr attr);

    int row0_, col0_, height_, width_;
    zAttrSet atr_;
    zAttr attr_;
    int cur_row_ = 0, cur_col_ = 0;
    bool saved_ = false;
    int shadow_ = 0;
    std::vector<pc::Cell> under_;
    int under_cursor_row_ = 0, under_cursor_col_ = 0;
    bool under_cursor_visible_ = false;
    int under_cursor_shape_ = 0;
};
