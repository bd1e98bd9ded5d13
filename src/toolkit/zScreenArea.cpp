/*
 * Maps area coordinates to the screen and writes cells there with a current attribute. Text,
 * blanks and frames go through put_cell, which clips to the area; chat, the shadow and the save
 * and restore touch screen cells directly and check each one against the screen. The writing calls
 * share one cursor and one attribute, so rowcol and hilite, normal or tmpattr come before the
 * output they are meant for. Saving areas that overlap must be destroyed in reverse order of
 * opening, since each puts back the cells it found.
 */
#include "toolkit/zScreenArea.h"

#include <cstdio>

namespace {
pc::Video& video() { return pc::the_pc().video; }

// Frame characters of code page 437: corners TL TR BL BR, horizontal, vertical.
constexpr uint8_t kDouble[6] = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr uint8_t kSingle[6] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr zAttr kShadowAttr = 0x08;
}  // namespace

zScreenArea::zScreenArea(int row, int col, int height, int width, zAttrSet atr, int save, int shadow)
    : row0_(row), col0_(col), height_(height > 0 ? height : 0), width_(width > 0 ? width : 0), atr_(atr),
      shadow_(shadow) {
    // Must be set before clear() below, which blanks with the current attribute.
    attr_ = atr_byte(1);
    if (save) {
        saved_ = true;
        auto& v = video();
        under_cursor_row_ = v.cursor_row;
        under_cursor_col_ = v.cursor_col;
        under_cursor_visible_ = v.cursor_visible;
        under_cursor_shape_ = v.cursor_shape;
        // The saved block takes in the shadow's extra row and two columns: an area of 3 by 10 with
        // a shadow saves 4 by 12, or 48 cells, less those off the screen.
        int h = height_ + (shadow_ ? 1 : 0), w = width_ + (shadow_ ? 2 : 0);
        for (int r = row0_; r < row0_ + h; ++r)
            for (int c = col0_; c < col0_ + w; ++c)
                if (v.inside(r, c)) under_.push_back(v.at(r, c));
        clear();
        // The shadow changes attributes alone, so the text beneath stays readable. For a 3 by 10
        // area at (5, 5) it covers columns 15 and 16 of rows 6 to 8, and columns 7 to 16 of row 8.
        if (shadow_) {
            for (int r = row0_ + 1; r <= row0_ + height_; ++r)
                for (int c = col0_ + width_; c < col0_ + width_ + 2; ++c)
                    if (v.inside(r, c)) v.at(r, c).attr = kShadowAttr;
            for (int c = col0_ + 2; c < col0_ + width_ + 2; ++c)
                if (v.inside(row0_ + height_, c)) v.at(row0_ + height_, c).attr = kShadowAttr;
        }
    }
}

zScreenArea::zScreenArea(const zScreenSpec& spec, int save, int shadow)
    : zScreenArea(spec.row, spec.col, spec.height, spec.width, spec.atr, save, shadow) {}

zScreenArea::~zScreenArea() {
    if (!saved_) return;
    auto& v = video();
    size_t i = 0;
    int h = height_ + (shadow_ ? 1 : 0), w = width_ + (shadow_ ? 2 : 0);
    // Must walk the cells in the constructor's order and skip the same ones off the screen, since
    // under_ holds no positions and i moves on just for cells inside.
    for (int r = row0_; r < row0_ + h; ++r)
        for (int c = col0_; c < col0_ + w; ++c)
            if (v.inside(r, c) && i < under_.size()) v.at(r, c) = under_[i++];
    v.cursor_row = under_cursor_row_;
    v.cursor_col = under_cursor_col_;
    v.cursor_visible = under_cursor_visible_;
    v.cursor_shape = under_cursor_shape_;
}

void zScreenArea::put_cell(int row, int col, uint8_t ch, zAttr attr) {
    if (row < 0 || row >= height_ || col < 0 || col >= width_) return;
    video().put(row0_ + row, col0_ + col, ch, attr);
}

// Takes screen coordinates, unlike put_cell; the shadow does not count as part of the area.
bool zScreenArea::contains(int screen_row, int screen_col) const {
    return screen_row >= row0_ && screen_row < row0_ + height_ && screen_col >= col0_ && screen_col < col0_ + width_;
}

// Nothing is clamped here: a position outside the area is kept, and writes there are dropped cell
// by cell.
void zScreenArea::rowcol(int row, int col) {
    cur_row_ = row;
    cur_col_ = col;
}

int zScreenArea::vprintf(const char* fmt, va_list ap) {
    char buf[512];
    // Text beyond 511 characters is cut before it is written, while n still counts the full
    // length.
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    puts(buf);
    return n;
}

int zScreenArea::printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vprintf(fmt, ap);
    va_end(ap);
    return n;
}

void zScreenArea::puts(const char* s) {
    if (!s) return;
    for (; *s; ++s) {
        if (*s == '\n') {
            ++cur_row_;
            cur_col_ = 0;
            continue;
        }
        put_cell(cur_row_, cur_col_, static_cast<uint8_t>(*s), attr_);
        // The column stops at width_, one past the last cell, so the rest of a long line is
        // dropped until a '\n' starts the next row.
        if (cur_col_ < width_) ++cur_col_;
    }
}

// Unlike puts, a '\n' here is written as a character and does not move to the next row; a count of
// zero or less writes nothing.
void zScreenArea::putch(int ch, int count) {
    for (int i = 0; i < count; ++i) {
        put_cell(cur_row_, cur_col_, static_cast<uint8_t>(ch), attr_);
        if (cur_col_ < width_) ++cur_col_;
    }
}

void zScreenArea::cleareol() {
    for (int c = cur_col_ < 0 ? 0 : cur_col_; c < width_; ++c) put_cell(cur_row_, c, ' ', attr_);
}

void zScreenArea::cleareop() {
    cleareol();
    // A cursor above the area counts as row -1, so the blanking starts at row 0.
    for (int r = (cur_row_ < 0 ? -1 : cur_row_) + 1; r < height_; ++r)
        for (int c = 0; c < width_; ++c) put_cell(r, c, ' ', attr_);
}

void zScreenArea::clear() {
    rowcol(0, 0);
    cleareop();
}

void zScreenArea::hilite() { attr_ = atr_byte(2); }
void zScreenArea::normal() { attr_ = atr_byte(1); }
void zScreenArea::tmpattr(zAttr attr) { attr_ = attr; }

void zScreenArea::chat(int count, zAttr attr) {
    if (cur_row_ < 0 || cur_row_ >= height_) return;
    for (int c = cur_col_; c < cur_col_ + count && c < width_; ++c) {
        // Cells left of the area use up the count: from column -2 a count of 5 changes columns 0
        // to 2.
        if (c < 0) continue;
        auto& v = video();
        int r = row0_ + cur_row_, sc = col0_ + c;
        if (v.inside(r, sc)) v.at(r, sc).attr = attr;
    }
}

void zScreenArea::frame(int row, int col, int height, int width, int style) {
    if (height < 2 || width < 2) return;
    const uint8_t* f = style ? kSingle : kDouble;
    // Both are the last cells inside the rectangle, not one past it; the side loops stop short of
    // them and leave the corners to the end.
    int bottom = row + height - 1, right = col + width - 1;
    for (int c = col + 1; c < right; ++c) {
        put_cell(row, c, f[4], attr_);
        put_cell(bottom, c, f[4], attr_);
    }
    for (int r = row + 1; r < bottom; ++r) {
        put_cell(r, col, f[5], attr_);
        put_cell(r, right, f[5], attr_);
    }
    put_cell(row, col, f[0], attr_);
    put_cell(row, right, f[1], attr_);
    put_cell(bottom, col, f[2], attr_);
    put_cell(bottom, right, f[3], attr_);
}

void zScreenArea::box() { frame(0, 0, height_, width_, atr_byte(0) ? 1 : 0); }

void zScreenArea::cursor() {
    auto& v = video();
    v.cursor_row = row0_ + cur_row_;
    v.cursor_col = col0_ + cur_col_;
    v.cursor_visible = true;
}

void zScreenArea::cursoff() {
    auto& v = video();
    v.cursor_row = pc::kRows;
    v.cursor_col = 0;
    v.cursor_visible = false;
}
