// Types a 16-bit integer in place over the number shown on a row.
#pragma once

#include <cstdint>

#include "widgets/eStringEditor.h"

class Number_editor : public eStringEditor {
public:
    // Starts in overwrite mode.
    explicit Number_editor(int16_t width) : eStringEditor(width, 0) {}
    // One that takes only a whole number from min to max: Enter (or Up, Down)
    // on any other text rings the bell and leaves the text to be mended, as
    // a refused key does.
    Number_editor(int16_t width, int16_t min, int16_t max)
        : eStringEditor(width, 0), ranged_(true), min_(min), max_(max) {}
    using eStringEditor::edit;
    // Shows *value left-aligned in the field, lets the technician type and
    // stores the number typed (the old one after Esc) back into *value.
    // key: 0, or a first key to apply.  Returns the result of the edit.
    int16_t edit(int row, int col, int16_t* value, uint16_t key);

protected:
    int filter(int ch, const char* text, int pos) override;
    uint16_t convertor(uint16_t key, const char* text, int pos) override;

private:
    // The text is a number (blanks around it, a sign before it) from min to max.
    bool acceptable(const char* text) const;

    bool ranged_ = false;
    int16_t min_ = 0, max_ = 0;
};
