// A framed pick list for more items than fit on the screen: a window of
// `nrows` items that scrolls through the rest, with a vertical scroll bar on
// its right frame line.  No wrap-around; PgUp and PgDn turn pages.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/zMenu.h"
#include "toolkit/zScreenArea.h"
#include "toolkit/zScrollbar.h"
#include "toolkit/zTypes.h"

class BigMenu : public zScreenArea {
public:
    // comment and save are taken for the toolkit's menu shape; the list shows
    // no comments and always saves what it covers itself.
    BigMenu(int row, int col, int16_t nrows, zAttrSet atr, const zBitVec& allowed, const zMenuData& data,
            zScreenArea* comment = nullptr, void* save = nullptr);
    ~BigMenu() override;

    void title(const char* text);
    // The chosen item (1..nitems), or -2 when the technician cancels.  `start`
    // is the item to show, centred, and highlight first.
    int16_t select(int16_t start);
    // One event; buttons: the mouse buttons held when it was fetched.
    // Returns an item number, 0 (handled), or as zMenu: kCancel,
    // kTimerOrBreak, kPass (not the list's).
    virtual int16_t process_event(const zEvent& ev, int buttons);

    void disp_options();
    void display(int row);
    void modify(int row, int on);
    void scroll(int direction);  // 1 down, 0 up, by one line
    static int16_t widest(const zMenuData& data);

    int16_t top_item() const { return top; }
    int16_t current_row() const { return current; }

private:
    bool may_choose(int item) const { return item >= 1 && item <= nitems && allowed->test(item - 1); }
    void update_bar();
    void step_up();
    void step_down();
    int16_t span() const { return static_cast<int16_t>(nitems - nrows); }

    int16_t nitems, nrows;
    int16_t top = 0, current = 1;
    int16_t inner_width;
    const zMenuData* data;
    const zBitVec* allowed;
    zAttr barred, hot;
    std::unique_ptr<zScrollbar> bar;
    bool active = true;
};
