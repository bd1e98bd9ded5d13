// The Path field of the file dialog: the current directory as shown (a long
// one shortened with "...") and edited in place.
#pragma once

#include <cstdint>
#include <string>

class Path {
public:
    static constexpr int kWidth = 35;     // columns on the screen
    static constexpr size_t kCapacity = 80;

    Path(uint8_t active_attr, uint8_t normal_attr) : active_(active_attr), normal_(normal_attr) {}

    // Takes `dir` as the text and works out how it is shown.
    void gen_path(const std::string& dir);
    // Draws the field at a screen position in the active or normal colour.
    void disp(int row, int col, bool active);
    // One key at the field's screen position; `cursor` >= 0 first puts the
    // editing cursor there (not before the display start, not past the end).
    void edit(int row, int col, int cursor, uint16_t key);
    // The screen column offset of the editing cursor within the field.
    int cursor_column() const;
    // The text offset for a column offset within the field (a mouse press).
    int offset_at(int column) const;

    const std::string& text() const { return text_; }
    int cursor() const { return cursor_; }
    int display_start() const { return start_; }
    void to_end() { cursor_ = static_cast<int>(text_.size()); }
    void set_cursor(int offset) { cursor_ = offset_at_text(offset); }

private:
    std::string shown() const;  // what the field shows now
    int offset_at_text(int offset) const;  // clamped to the display start and the end
    uint8_t active_, normal_;
    std::string text_;
    std::string head_;       // when shortened: the part up to the first slash
    int tail_ = 0;           // when shortened: offset of the tail in text_
    bool shortened_ = false;
    int start_ = 0;          // display start: the cursor never goes before it
    int cursor_ = 0;
    bool insert_ = true;
};
