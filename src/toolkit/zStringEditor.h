// A single-line text editor that works in place at a fixed screen position:
// the text is edited where it stands, at most `width` characters, in insert
// or overwrite mode.  Keys, accepted characters and key translation come
// from three virtual operations that derived editors replace.
#pragma once

#include <cstdint>
#include <string>

class zStringEditor {
public:
    // insert: non-zero insert mode, 0 overwrite.
    zStringEditor(int16_t width, int16_t insert);
    virtual ~zStringEditor() = default;
    zStringEditor(const zStringEditor&) = delete;
    zStringEditor& operator=(const zStringEditor&) = delete;

    // Edits text in place at screen (row, col), in the display's current
    // attribute.  show: draw the text first; start: cursor offset to begin at;
    // key: 0 to edit interactively, else the one key to apply.
    // Returns 0 Esc, 1 Enter, 2 Up, 3 Down, 4 the given key was applied.
    // The text grows to at most `width` characters (a longer text handed in
    // is edited but never lengthened), so its buffer needs room for
    // max(width, its length) characters and the terminator.
    int16_t edit(int row, int col, char* text, int show, int start, uint16_t key);

    int16_t width() const { return width_; }
    bool insert_mode() const { return insert_ != 0; }
    // The cursor's offset in the text when edit last returned.
    int16_t last_pos() const { return last_pos_; }

protected:
    // The next key as a BIOS key word (here: from the keyboard alone).
    virtual uint16_t command_source();
    // Non-zero to accept the typed character ch at offset pos of text.
    virtual int filter(int ch, const char* text, int pos);
    // The key to act on in place of key.
    virtual uint16_t convertor(uint16_t key, const char* text, int pos);

private:
    void draw(int row, int col, const char* text) const;
    bool apply(uint16_t key, char* text, int& pos, int16_t& result);
    void type(uint8_t ch, char* text, int& pos);

    int16_t width_;
    int16_t insert_;
    int16_t last_pos_ = 0;
    std::string undo_;
};
