/*
 * Edits a caller's buffer key by key. Each pass of edit() gets a key, lets convertor() replace it,
 * has apply() change the text and cursor offset, then redraws the whole field. Characters go on to
 * type(), where filter() and the width decide whether they are taken. The offset stays between 0
 * and the text's length while keys are applied, and the memmove sizes depend on that. The copy in
 * undo_, made when edit() starts, serves both Esc and the blanking of leftovers.
 */
#include "toolkit/zStringEditor.h"

#include <cstring>

#include "pc/pc.h"
#include "toolkit/display.h"
#include "toolkit/zModal.h"

namespace {
int length(const char* text) { return static_cast<int>(std::strlen(text)); }

// A non-blank at the start of the text or after a blank; in "ab cd" these are offsets 0 and 3.
bool word_start(const char* text, int i) { return text[i] != ' ' && (i == 0 || text[i - 1] == ' '); }

// A refused key rings the bell and nothing more: the bell has no length to
// wait out, so the keys after it (the rest of a paste) are handled at once.
void beep() { pc::the_pc().beep(0); }
}  // namespace

zStringEditor::zStringEditor(int16_t width, int16_t insert) : width_(width > 0 ? width : 0), insert_(insert) {}

uint16_t zStringEditor::command_source() {
    // The keyboard alone: the mouse and Ctrl-Break are dropped unseen.
    static constexpr zModal::Policy keys_only{.mask = pc::kKey,
                                              .timer = zModal::ignore(),
                                              .ctrl_break = zModal::ignore(),
                                              .right_press = zModal::ignore(),
                                              .right_release = zModal::ignore()};
    return static_cast<uint16_t>(
        zModal::run(keys_only, [](const zEvent& ev) -> std::optional<int> { return static_cast<uint16_t>(ev.code); }));
}

int zStringEditor::filter(int ch, const char*, int) { return ch >= 32 && ch <= 126; }

uint16_t zStringEditor::convertor(uint16_t key, const char*, int) { return key; }

void zStringEditor::draw(int row, int col, const char* text) const {
    // The field is width cells; a longer text handed in shows whole, and
    // what it leaves when shortened is blanked.
    int len = length(text);
    // The length at the start of the edit counts too, so a text that began longer than the width
    // is blanked over its full old extent.
    int field = static_cast<int>(undo_.size()) > width_ ? static_cast<int>(undo_.size()) : width_;
    display::move(row, col);
    display::puts(text);
    for (int i = len; i < field; ++i) display::puts(" ");
}

void zStringEditor::type(uint8_t ch, char* text, int& pos) {
    int len = length(text);
    if (!filter(ch, text, pos)) {
        beep();
        return;
    }
    if (insert_) {
        if (len >= width_) {
            beep();
            return;
        }
        // The extra byte carries the terminator along: inserting at 1 in "abcd" moves 4 bytes,
        // "bcd" and the zero.
        std::memmove(text + pos + 1, text + pos, static_cast<size_t>(len - pos + 1));
        // Overwriting inside the text needs no width check, since the length stays the same.
        text[pos] = static_cast<char>(ch);
    } else if (pos < len) {
        text[pos] = static_cast<char>(ch);
    } else {
        if (len >= width_) {
            beep();
            return;
        }
        text[pos] = static_cast<char>(ch);
        text[pos + 1] = '\0';
    }
    ++pos;
}

// Acts on one key; true when it ends the edit (result set).
bool zStringEditor::apply(uint16_t key, char* text, int& pos, int16_t& result) {
    int len = length(text);
    switch (key) {
        case 0x0008:
        case pc::key::Backspace:
            if (pos > 0) {
                --pos;
                // Insert mode closes the gap, terminator included; overwrite mode leaves a blank
                // so that the text to the right keeps its columns.
                if (insert_)
                    std::memmove(text + pos, text + pos + 1, static_cast<size_t>(len - pos));
                else
                    text[pos] = ' ';
            }
            return false;
        case pc::key::Left:
            if (pos > 0) --pos;
            return false;
        case pc::key::Right:
            if (pos < len) ++pos;
            return false;
        case pc::key::CtrlLeft:
            // Steps at least once, so from the start of a word it goes to the one before: in "ab
            // cd" offset 5 goes to 3, and 3 to 0.
            while (pos > 0) {
                --pos;
                if (word_start(text, pos)) break;
            }
            return false;
        case pc::key::CtrlRight:
            while (pos < len) {
                ++pos;
                // The end of the text also stops the move when no further word begins.
                if (pos == len || word_start(text, pos)) break;
            }
            return false;
        case pc::key::Home: pos = 0; return false;
        case pc::key::End: pos = len; return false;
        // The mode belongs to the editor, so it carries over to later edit() calls.
        case pc::key::Ins: insert_ = insert_ ? 0 : 1; return false;
        case pc::key::Del:
            if (pos < len) std::memmove(text + pos, text + pos + 1, static_cast<size_t>(len - pos));
            return false;
        case pc::key::CtrlEnd: text[pos] = '\0'; return false;
        case pc::key::CtrlHome:
            // Drops what stands before the cursor: at offset 2 "hello" becomes "llo", moved as 4
            // bytes with its terminator.
            std::memmove(text, text + pos, static_cast<size_t>(len - pos + 1));
            pos = 0;
            return false;
        case pc::key::Esc:
            // The undo copy is never longer than the text's own buffer.
            std::memcpy(text, undo_.c_str(), undo_.size() + 1);
            result = 0;
            return true;
        // All three keys accept the text and first strip its trailing blanks, so "ab  " with the
        // cursor at 4 ends as "ab" with the cursor at 2, and a text of blanks ends empty.
        case pc::key::Enter:
        case pc::key::Up:
        case pc::key::Down:
            while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
            if (pos > len) pos = len;
            result = key == pc::key::Enter ? 1 : key == pc::key::Up ? 2 : 3;
            return true;
        // Any other key is taken as a character by its low byte; one whose low byte is 0 fails the
        // default filter and beeps.
        default: type(static_cast<uint8_t>(key & 0xFF), text, pos); return false;
    }
}

int16_t zStringEditor::edit(int row, int col, char* text, int show, int start, uint16_t key) {
    // Taken anew on each call, so Esc given as the single key restores the text as this call
    // received it. The text must not be null.
    undo_ = text;
    if (show) draw(row, col, text);
    int len = length(text);
    int pos = start < 0 ? 0 : start > len ? len : start;
    display::cursor_to(row, col + pos);
    // Stands unless apply() ends the edit, which happens in single-key use when the key is not
    // Esc, Enter, Up or Down.
    int16_t result = 4;
    for (;;) {
        uint16_t k = key ? key : command_source();
        k = convertor(k, text, pos);
        // In overwrite mode Del is typed as a space, so it passes through filter() and moves the
        // cursor on. This comes after convertor(), so a key translated to Del is treated alike.
        if (!insert_ && k == pc::key::Del) k = pc::key::Space;
        bool ended = apply(k, text, pos, result);
        draw(row, col, text);
        display::cursor_to(row, col + pos);
        if (ended || key) break;
    }
    last_pos_ = static_cast<int16_t>(pos);
    return result;
}
