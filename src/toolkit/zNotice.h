// A framed message sized to its text ('\n' separates lines).
#pragma once

#include "toolkit/zBox.h"
#include <memory>

class zNotice {
public:
    zNotice(int row, int col, zAttrSet atr, const char* text, int flags = 0);
    ~zNotice();
    void wait();  // until a key or a mouse button press (also Ctrl-Break)
private:
    std::unique_ptr<zBox> box_;
};

// "OK" / "CANCEL" question.  choice() is true for Enter, Y or a click on OK.
class zDecision {
public:
    zDecision(int row, int col, const char* text, zAttrSet atr, int flags = 0);
    ~zDecision();
    bool choice();

private:
    std::unique_ptr<zBox> box_;
    int ok_row_ = 0, ok_col_ = 0, cancel_row_ = 0, cancel_col_ = 0;
};
