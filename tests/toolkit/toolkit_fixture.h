// Shared pieces of the toolkit tests: a colour set and screen comparison.
#pragma once

#include <cstring>

#include "fixture.h"
#include "toolkit/zEventQueue.h"

namespace toolkit_test {
// frame style, normal, highlight, barred, hot letter, 0
inline const uint8_t kSet[6] = {0x00, 0x1F, 0x70, 0x18, 0x1E, 0x00};
inline const uint8_t kSingleSet[6] = {0x01, 0x2F, 0x4E, 0x28, 0x2E, 0x00};

// A screen full of distinct cells and a cursor state to compare against.
inline void fill_pattern(pc::Video& v) {
    for (int r = 0; r < pc::kRows; ++r)
        for (int c = 0; c < pc::kCols; ++c)
            v.at(r, c) = pc::Cell{static_cast<uint8_t>('A' + (r * 7 + c) % 26), static_cast<uint8_t>(r * 3 + c)};
    v.cursor_row = 7;
    v.cursor_col = 33;
    v.cursor_visible = true;
    v.cursor_shape = 1;
}

inline bool same_screen(const pc::Video& a, const pc::Video& b) {
    for (int r = 0; r < pc::kRows; ++r)
        for (int c = 0; c < pc::kCols; ++c)
            if (!(a.at(r, c) == b.at(r, c))) return false;
    return a.cursor_row == b.cursor_row && a.cursor_col == b.cursor_col &&
           a.cursor_visible == b.cursor_visible && a.cursor_shape == b.cursor_shape;
}
}  // namespace toolkit_test
