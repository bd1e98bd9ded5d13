/*
 * Draws the bar as cells of a one-cell-thick screen area and turns mouse events into result codes.
 * The thumb's place is kept as a cell offset, not a percentage, and both set() and the mouse
 * change it and then redraw. A drag spans several handle() calls, joined by dragging_, so the
 * caller must keep passing events until a thumb result comes.
 */
#include "toolkit/zScrollbar.h"

namespace {
constexpr uint8_t kTrack = 0xB1, kThumbChar = 0xFE;
}

zScrollbar::zScrollbar(const zScrollSpec& spec, int vertical, int save)
    : zScreenArea(spec.row, spec.col, vertical ? spec.length : 1, vertical ? 1 : spec.length, spec.atr, save),
      length_(spec.length < 3 ? 3 : spec.length),
      vertical_(vertical != 0) {
    draw();
}

void zScrollbar::draw() {
    auto cell = [this](int i, uint8_t ch, zAttr a) { vertical_ ? put_cell(i, 0, ch, a) : put_cell(0, i, ch, a); };
    cell(0, vertical_ ? 0x18 : 0x1B, atr_byte(1));
    for (int i = 1; i < length_ - 1; ++i) cell(i, kTrack, atr_byte(1));
    cell(length_ - 1, vertical_ ? 0x19 : 0x1A, atr_byte(1));
    // Drawn last, over the track cell already there.
    cell(1 + thumb_, kThumbChar, atr_byte(2));
}

void zScrollbar::set(int percent) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    int span = length_ - 3;
    // Rounds to the nearest cell, so percent() may differ from what was set: with length 13 the
    // span is 10, and 25 gives (250 + 50) / 100 = 3, read back as 30.
    thumb_ = (percent * span + 50) / 100;
    draw();
}

int zScrollbar::percent() const {
    int span = length_ - 3;
    return span > 0 ? thumb_ * 100 / span : 0;
}

int zScrollbar::along(const zEvent& ev) const { return vertical_ ? ev.row - row0_ : ev.col - col0_; }

bool zScrollbar::on_bar(const zEvent& ev) const { return contains(ev.row, ev.col); }

void zScrollbar::thumb_to(int cell) {
    if (cell < 1) cell = 1;
    if (cell > length_ - 2) cell = length_ - 2;
    thumb_ = cell - 1;
    draw();
}

int zScrollbar::handle(const zEvent& ev) {
    if (ev.type != pc::kMouse) return 0;
    if (dragging_) {
        // While held the thumb follows the pointer along the bar wherever it is.
        if (ev.code == pc::kMoved || ev.code == pc::kLeftUp) thumb_to(along(ev));
        // A right press also ends the drag, but leaves the thumb where the last move put it.
        if (ev.code == pc::kLeftUp || ev.code == pc::kRightDown) {
            dragging_ = false;
            return kThumb + percent();
        }
        return kUsed;
    }
    if (ev.code != pc::kLeftDown || !on_bar(ev)) return 0;
    int i = along(ev);
    if (i == 0) return kUp;
    if (i == length_ - 1) return kDown;
    if (i == 1 + thumb_) {
        dragging_ = true;
        return kUsed;
    }
    thumb_to(i);
    return kThumb + percent();
}
