// Copies the video cells out to a terminal.  It keeps what it last sent, so
// a flush hands the sink only the cells that changed since, row by row in
// runs, and the cursor only when it moved, showed, hid or changed shape.
#pragma once

#include "pc/pc.h"

namespace pc {

// Where the renderer's output goes: the curses terminal, or a recorder in tests.
class RenderSink {
public:
    virtual ~RenderSink() = default;
    // The terminal's contents are unknown: wipe it before the full redraw.
    virtual void clear() = 0;
    // `count` cells from (row, col) along the row.
    virtual void put(int row, int col, const Cell* cells, int count) = 0;
    // The hardware cursor; `visible` is false when it is hidden or off the screen.
    virtual void cursor(int row, int col, bool visible, int shape) = 0;
    // Make it all show.
    virtual void refresh() = 0;
};

class Renderer {
public:
    explicit Renderer(RenderSink& sink) : sink_(sink) {}
    // The next flush draws every cell and the cursor (start, resize, mode set).
    void invalidate() { full_ = true; }
    // Send what differs from the last flush.  Returns whether anything was sent.
    bool flush(const Video& video);

private:
    RenderSink& sink_;
    Cell sent_[kRows][kCols];
    bool full_ = true;
    int cur_row_ = 0, cur_col_ = 0, cur_shape_ = 0;
    bool cur_visible_ = false;
};

}  // namespace pc
