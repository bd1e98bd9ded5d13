// Types a double in place, with a fixed number of decimals shown.
#pragma once

#include <cstdint>

#include "widgets/eStringEditor.h"

class Double_editor : public eStringEditor {
public:
    // Starts in overwrite mode.
    explicit Double_editor(int16_t width) : eStringEditor(width, 0) {}
    using eStringEditor::edit;
    // As Number_editor::edit, for a double shown with `decimals` digits after the point.
    int16_t edit(int row, int col, double* value, int decimals, uint16_t key);

protected:
    int filter(int ch, const char* text, int pos) override;
};
