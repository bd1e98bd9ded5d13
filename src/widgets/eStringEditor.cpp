#include "widgets/eStringEditor.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "pc/pc.h"
#include "toolkit/display.h"
#include "toolkit/zEventQueue.h"
#include "toolkit/zModal.h"

namespace {
// The timer, Ctrl-Break and letting go of the right button end an edit as
// Esc does; pressing it does nothing.
constexpr zModal::Policy kEditPolicy{.timer = zModal::end(pc::key::Esc),
                                     .ctrl_break = zModal::end(pc::key::Esc),
                                     .right_press = zModal::ignore(),
                                     .right_release = zModal::end(pc::key::Esc)};
}  // namespace

uint16_t eStringEditor::command_source() {
    return static_cast<uint16_t>(zModal::run(kEditPolicy, [](const zEvent& ev) -> std::optional<int> {
        if (ev.type == pc::kKey) return static_cast<uint16_t>(ev.code);
        return std::nullopt;  // the mouse means nothing else here
    }));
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
