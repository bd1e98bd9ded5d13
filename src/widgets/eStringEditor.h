// The program's string editor: its keys come from the toolkit's event queue,
// and a release of the right mouse button, a timer event or Ctrl-Break end
// the edit as Esc does.
#pragma once

#include <string>

#include "toolkit/zStringEditor.h"

class eStringEditor : public zStringEditor {
public:
    using zStringEditor::zStringEditor;
    // As zStringEditor::edit, with the text cursor shown and the mouse pointer
    // hidden while editing.
    int16_t edit(int row, int col, char* text, int show, int start, uint16_t key);

protected:
    uint16_t command_source() override;
    // The number editors' edit: the formatted value, cut to the width, becomes
    // the field's text (its buffer width + 1 characters); key as for
    // Number_editor::edit.  Leaves the final text in `text`.
    int16_t edit_field(int row, int col, uint16_t key, std::string& text, const char* fmt, ...)
        __attribute__((format(printf, 6, 7)));
};
