// Types a 16-bit integer in place over the number shown on a row.
#pragma once

#include <cstdint>

#include "widgets/eStringEditor.h"

class Number_editor : public eStringEditor {
public:
    // Starts in overwrite mode.
    explicit Number_editor(int16_t width) : eStringEditor(width, 0) {}
    using eStringEditor::edit;
    // Shows *value left-aligned in the field, lets the technician type and
    // stores the number typed (the old one after Esc) back into *value.
    // key: 0, or a first key to apply.  Returns the result of the edit.
    int16_t edit(int row, int col, int16_t* value, uint16_t key);

protected:
    int filter(int ch, const char* text, int pos) override;
};
