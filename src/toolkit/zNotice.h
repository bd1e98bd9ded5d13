// A framed message sized to its text ('\n' separates lines).  Geometry: the
// box's corner is at (row, col); each text line is written inside the frame
// with one blank column on either side, so the box is the longest line + 4
// wide and the number of lines + 2 high.
#pragma once

#include <memory>
#include <string>

#include "toolkit/zBox.h"
#include "toolkit/zButton.h"

// Breaks text into lines of at most `width` characters at blanks, for a
// notice; a word longer than that (a long device path) is cut.
std::string wrap_words(const std::string& text, size_t width);

class zNotice {
public:
    zNotice(int row, int col, zAttrSet atr, const char* text, int flags = 0);
    ~zNotice();
    // Until a key, a mouse button press, Ctrl-Break or the event queue's timer
    // (a notice that goes by itself sets one first); returns that event.
    zEvent wait();
    zBox& box() { return *box_; }

private:
    std::unique_ptr<zBox> box_;
};

// "OK" / "CANCEL" question: the text lines as in zNotice, a blank row, then
// the buttons " OK " (with the focus) and " CANCEL " centred on the next row,
// three blanks apart; the box is the number of lines + 4 high.
class zDecision {
public:
    zDecision(int row, int col, const char* text, zAttrSet atr, int flags = 0);
    ~zDecision();
    // True for Enter, Y/y or a click on OK; false for Esc, N/n, a click on
    // CANCEL, the right button or Ctrl-Break.  Other events are ignored.
    bool choice();
    const zButton& ok() const { return *ok_; }
    const zButton& cancel() const { return *cancel_; }
    zBox& box() { return *box_; }

private:
    std::unique_ptr<zBox> box_;
    std::unique_ptr<zButton> ok_, cancel_;
};
