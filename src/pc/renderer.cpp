/*
 * Compares the cells and cursor with a copy of what was last sent, passes the differences to the
 * sink, and refreshes it once at the end if there were any.
 */
#include "pc/renderer.h"

namespace pc {

bool Renderer::flush(const Video& video) {
    bool sent = false;
    if (full_) sink_.clear();
    for (int r = 0; r < kRows; ++r) {
        const Cell* row = video.cells[r];
        Cell* old = sent_[r];
        int c = 0;
        while (c < kCols) {
            if (!full_ && row[c] == old[c]) {
                ++c;
                continue;
            }
            int start = c;
            // With columns 5 to 7 and 9 changed, this makes two runs, of 3 cells and 1; a full
            // redraw sends whole rows.
            while (c < kCols && (full_ || !(row[c] == old[c]))) {
                old[c] = row[c];
                ++c;
            }
            sink_.put(r, start, row + start, c - start);
            sent = true;
        }
    }
    // A cursor parked off the screen (the program puts it on row 25) is hidden.
    bool visible = video.cursor_visible && video.inside(video.cursor_row, video.cursor_col);
    // Moves of a hidden cursor are not sent; showing it again sends its current place.
    if (full_ || visible != cur_visible_ ||
        (visible && (video.cursor_row != cur_row_ || video.cursor_col != cur_col_ ||
                     video.cursor_shape != cur_shape_))) {
        cur_visible_ = visible;
        cur_row_ = video.cursor_row;
        cur_col_ = video.cursor_col;
        cur_shape_ = video.cursor_shape;
        sink_.cursor(cur_row_, cur_col_, visible, cur_shape_);
        sent = true;
    }
    // Cleared only now, because the cursor test above still reads it.
    full_ = false;
    if (sent) sink_.refresh();
    return sent;
}

}  // namespace pc
