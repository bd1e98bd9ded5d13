/*
 * Edits a 16-bit integer as text. filter() judges single characters, while convertor() judges the
 * whole text when an ending key arrives in a ranged editor; edit() then turns the final text back
 * into a number.
 */
#include "widgets/Number_editor.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "pc/pc.h"

int Number_editor::filter(int ch, const char*, int) {
    return (ch >= '0' && ch <= '9') || ch == ' ' || ch == '-' || ch == '+';
}

bool Number_editor::acceptable(const char* text) const {
    const char* p = text;
    while (*p == ' ') ++p;
    if (*p == '+' || *p == '-') ++p;
    // Asks for a digit because strtol gives 0 for a blank field or a lone sign, and 0 may be in
    // range.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    while (*end == ' ') ++end;
    return *end == '\0' && n >= min_ && n <= max_;
}

uint16_t Number_editor::convertor(uint16_t key, const char* text, int pos) {
    bool ends = key == pc::key::Enter || key == pc::key::Up || key == pc::key::Down;
    // A key of no character: the filter refuses it with the bell, and the
    // edit goes on with the text as it stands.
    if (ranged_ && ends && !acceptable(text)) return 0;
    return eStringEditor::convertor(key, text, pos);
}

int16_t Number_editor::edit(int row, int col, int16_t* value, uint16_t key) {
    std::string text;
    int16_t result = edit_field(row, col, key, text, "%-*d", static_cast<int>(width()), static_cast<int>(*value));
    long n = std::strtol(text.c_str(), nullptr, 10);
    // Limited while still a long: 40000 is stored as 32767 instead of wrapping.
    if (n > INT16_MAX) n = INT16_MAX;
    if (n < INT16_MIN) n = INT16_MIN;
    *value = static_cast<int16_t>(n);
    return result;
}
