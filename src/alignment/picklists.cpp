/*
 * Lets the technician pick an entry of a fixed table and hands back its index from 0. The two long
 * tables go through a BigMenu and the two short ones through a zMenu, both of which number their
 * entries from 1, so the helpers convert on the way in and out.
 */
#include "alignment/picklists.h"

#include "state/allRadioData.h"
#include "toolkit/colours.h"
#include "toolkit/zMenu.h"
#include "widgets/BigMenu.h"

namespace {
// The first number is the count of entries. It must agree with the table and with the `allowed`
// set made for it in the edit function below.
const zMenuData ctcssMenu = {39, ctcss_tab, nullptr, nullptr};
const zMenuData dcsMenu = {104, dcs_tab, nullptr, nullptr};
const zMenuData dtmfMenu = {16, dtmf_str, nullptr, nullptr};
const zMenuData fskMenu = {3, fsk_str, nullptr, nullptr};

// An index kept inside the list, even when the current one is not.
int16_t inside(int index, int count) {
    if (index < 0) return 0;
    if (index >= count) return static_cast<int16_t>(count - 1);
    return static_cast<int16_t>(index);
}

int16_t pickLong(const zMenuData& data, zBitVecX& allowed, int16_t rows, const char* title, int16_t current) {
    for (int i = 0; i < data.count; ++i) allowed.set(i);
    BigMenu list(9, 45, rows, menu3_atr, allowed, data, nullptr, nullptr);
    list.title(title);
    // Index 5 opens on entry 6, and choosing entry 6 returns 5. A result below 1 is no choice and
    // keeps the current index, moved into the list if it was outside.
    int n = list.select(static_cast<int16_t>(inside(current, data.count) + 1));
    return inside(n >= 1 ? n - 1 : current, data.count);
}

int16_t pickShort(int row, const zMenuData& data, const zBitVec16& allowed, const char* title, int16_t current) {
    zMenu list(row, 45, menu3_atr, allowed, data, nullptr, nullptr, 1);
    list.title(title);
    int start = inside(current, data.count) + 1;
    for (;;) {
        int n = list.select(start);
        // Just the first pass names a starting entry.
        start = 0;
        if (n >= 1 && n <= data.count) return static_cast<int16_t>(n - 1);
        // Space, Page Up and Page Down name no entry: the list stays open.
        // F1, Esc, the right button, a timer or Ctrl-Break leave it.
        if (n > data.count && !(n & zMenu::kF1Bit)) continue;
        return inside(current, data.count);
    }
}
}  // namespace

int16_t editCTCSS(int16_t current) {
    static zBitVecX allowed(39);
    return pickLong(ctcssMenu, allowed, 10, "CTCSS", current);
}

int16_t editDCS(int16_t current) {
    static zBitVecX allowed(104);
    return pickLong(dcsMenu, allowed, 12, "DCS", current);
}

int16_t editDTMF(int16_t current) {
    static const zBitVec16 allowed(0xFFFF);
    return pickShort(7, dtmfMenu, allowed, "DTMF", current);
}

int16_t editFSK(int16_t current) {
    static const zBitVec16 allowed(0x0007);
    return pickShort(9, fskMenu, allowed, "FSK", current);
}
