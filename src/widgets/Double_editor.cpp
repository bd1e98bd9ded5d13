/*
 * Edits a double as text: edit() prints it left-aligned, edit_field() takes the typing and strtod
 * reads it back, a blank field giving 0.
 */
#include "widgets/Double_editor.h"

#include <cstdlib>
#include <string>

int Double_editor::filter(int ch, const char*, int) {
    return (ch >= '0' && ch <= '9') || ch == '.' || ch == ' ' || ch == '-' || ch == '+';
}

int16_t Double_editor::edit(int row, int col, double* value, int decimals, uint16_t key) {
    std::string text;
    int16_t result = edit_field(row, col, key, text, "%-*.*f", static_cast<int>(width()), decimals, *value);
    *value = std::strtod(text.c_str(), nullptr);
    return result;
}
