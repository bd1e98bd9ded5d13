#include "widgets/Number_editor.h"

#include <cstdlib>
#include <string>

int Number_editor::filter(int ch, const char*, int) {
    return (ch >= '0' && ch <= '9') || ch == ' ' || ch == '-' || ch == '+';
}

int16_t Number_editor::edit(int row, int col, int16_t* value, uint16_t key) {
    std::string text;
    int16_t result = edit_field(row, col, key, text, "%-*d", static_cast<int>(width()), static_cast<int>(*value));
    long n = std::strtol(text.c_str(), nullptr, 10);
    if (n > INT16_MAX) n = INT16_MAX;
    if (n < INT16_MIN) n = INT16_MIN;
    *value = static_cast<int16_t>(n);
    return result;
}
