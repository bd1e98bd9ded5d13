/*
 * Paints a one-row label straight into the video cells and matches mouse presses against the same
 * cells. The parent's offset is added once, at construction, so the button keeps its screen
 * position afterwards.
 */
#include "toolkit/zButton.h"

zButton::zButton(int row, int col, const char* text, zAttrSet atr, const zScreenArea* parent, int, int)
    : row_(row + (parent ? parent->top() : 0)),
      col_(col + (parent ? parent->left() : 0)),
      label_(std::string(" ") + (text ? text : "") + " "),
      atr_(atr) {
    draw();
}

void zButton::draw() {
    // Without an attribute set the button uses 0x07, or 0x70 with the focus.
    zAttr a = atr_ ? atr_[focus_ ? 2 : 1] : (focus_ ? 0x70 : 0x07);
    auto& v = pc::the_pc().video;
    for (int i = 0; i < width(); ++i) v.put(row_, col_ + i, static_cast<uint8_t>(label_[static_cast<size_t>(i)]), a);
}

void zButton::focus(bool on) {
    focus_ = on;
    draw();
}

bool zButton::hit(int screen_row, int screen_col) const {
    return screen_row == row_ && screen_col >= col_ && screen_col < col_ + width();
}

int zButton::handle(const zEvent& ev) const {
    return ev.type == pc::kMouse && ev.code == pc::kLeftDown && hit(ev.row, ev.col) ? 1 : 0;
}
