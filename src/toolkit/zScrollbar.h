// A scroll bar: an arrow at each end (0x18/0x19 vertical, 0x1B/0x1A
// horizontal) and between them a track of 0xB1 with the thumb 0xFE.  Arrows
// and track are drawn in the set's byte 1, the thumb in byte 2.  With `save`
// it puts back what it covers when destroyed.
#pragma once

#include "toolkit/zScreenArea.h"

class zScrollbar : public zScreenArea {
public:
    static constexpr int kUp = 0x2000;     // left press on the up/left arrow
    static constexpr int kDown = 0x2001;   // left press on the down/right arrow
    static constexpr int kUsed = 0x2100;   // the bar's event, no result yet (thumb pressed or dragged)
    static constexpr int kThumb = 0x2200;  // + p: the thumb was put at p percent (0..100)

    // spec: the bar's first cell (screen row and column), its length in cells
    // (at least 3) and its attribute set.
    zScrollbar(const zScrollSpec& spec, int vertical, int save = 0);
    void set(int percent);  // the thumb to percent (clamped to 0..100)
    int percent() const;    // where the thumb stands
    // Mouse events at screen positions.  Returns kUp, kDown; kThumb + p when the
    // thumb is released after a drag, or at once for a left press on the track
    // beside it (the thumb jumps there); kUsed while the thumb is held; 0 for
    // every event that is not the bar's.
    int handle(const zEvent& ev);
    void draw();
    bool vertical() const { return vertical_; }

private:
    int along(const zEvent& ev) const;  // cell index of the event along the bar
    bool on_bar(const zEvent& ev) const;
    void thumb_to(int cell);             // track cell from 1 to length - 2
    int length_;
    bool vertical_;
    int thumb_ = 0;  // 0 .. length - 3 along the track
    bool dragging_ = false;
};
