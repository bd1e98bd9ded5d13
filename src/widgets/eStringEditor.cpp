#include "widgets/eStringEditor.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "pc/pc.h"
#include "toolkit/display.h"
#include "toolkit/zEventQueue.h"

uint16_t eStringEditor::command_source() {
    for (;;) {
        zEvent ev = zEQ.get(255, 1);
        if (ev.type == pc::kKey) return static_cast<uint16_t>(ev.code);
        if (ev.type == pc::kTimer || ev.type == pc::kBreak) return pc::key::Esc;
        if (ev.type == pc::kMouse && ev.code == pc::kRightUp) return pc::key::Esc;
    }
}

int16_t eStringEditor::edit(int row, int col, char* text, int show, int start, uint16_t key) {
    zEQ.hidemouse();
    display::cursor_show(true);
    int16_t r = zStringEditor::edit(row, col, text, show, start, key);
    display::cursor_show(false);
    zEQ.showmouse();
    return r;
}

int16_t eStringEditor::edit_field(int row, int col, uint16_t key, std::string& text, const char* fmt, ...) {
    // A value too wide for the field is cut, never written past the buffer.
    std::vector<char> buf(static_cast<size_t>(width()) + 1, '\0');
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
    va_end(ap);
    if (key) edit(row, col, buf.data(), 1, 0, key);
    int16_t result = edit(row, col, buf.data(), 1, last_pos(), 0);
    text = buf.data();
    return result;
}
