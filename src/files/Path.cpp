/*
 * Keeps a directory path as text and shows it in a fixed-width field that is edited in place.
 * gen_path splits a long text into head, dots and tail; shown, cursor_column and offset_at rely on
 * that split to go between text offsets and columns. edit changes the text and cursor but leaves
 * the split alone until the next gen_path.
 */
#include "files/Path.h"

#include "pc/pc.h"

namespace {
constexpr char kSep = '/';  // the directory separator of this platform
constexpr int kTail = 29;
// A refused key rings the bell without waiting for it, so the keys after it
// are handled at once.
constexpr int kBeepMs = 0;

// Pads with blanks up to `width`, which wipes what a longer text left behind, and cuts off
// anything beyond it.
void put(int row, int col, const std::string& s, int width, uint8_t attr) {
    auto& v = pc::the_pc().video;
    for (int i = 0; i < width; ++i)
        v.put(row, col + i, i < static_cast<int>(s.size()) ? static_cast<uint8_t>(s[static_cast<size_t>(i)]) : ' ',
              attr);
}
}  // namespace

void Path::gen_path(const std::string& dir) {
    text_ = dir.substr(0, kCapacity - 1);
    int len = static_cast<int>(text_.size());
    shortened_ = len > kWidth - 1;
    head_.clear();
    tail_ = 0;
    start_ = 0;
    if (shortened_) {
        auto first = text_.find(kSep);
        head_ = first == std::string::npos ? std::string() : text_.substr(0, first + 1);
        // The tail starts at a slash where possible, so it shows whole directory names. With 40
        // characters the search starts at offset 11; a slash at 15 gives tail_ 15 and start_ 16,
        // and "/..." plus 25 characters fill 29 columns.
        auto slash = text_.find(kSep, static_cast<size_t>(len - kTail));
        if (slash != std::string::npos) {
            tail_ = static_cast<int>(slash);
            start_ = tail_ + 1;
        } else {
            tail_ = len - kTail;
            start_ = tail_ + 1;
        }
    }
    cursor_ = len;
}

std::string Path::shown() const {
    if (!shortened_) return text_;
    return head_ + "..." + text_.substr(static_cast<size_t>(tail_));
}

int Path::cursor_column() const {
    int col = shortened_ ? static_cast<int>(head_.size()) + 3 + cursor_ - tail_ : cursor_;
    // Text typed past the field's width leaves the cursor on the last column.
    return col < kWidth ? col : kWidth - 1;
}

int Path::offset_at(int column) const {
    // The inverse of cursor_column: with head_ "/" and tail_ 15, column 10 is offset 21. A press
    // on the head or the dots falls before start_ and is moved up to it.
    return offset_at_text(shortened_ ? tail_ + column - static_cast<int>(head_.size()) - 3 : column);
}

int Path::offset_at_text(int off) const {
    if (off < start_) off = start_;
    if (off > static_cast<int>(text_.size())) off = static_cast<int>(text_.size());
    return off;
}

void Path::disp(int row, int col, bool active) { put(row, col, shown(), kWidth, active ? active_ : normal_); }

void Path::edit(int row, int col, int cursor, uint16_t key) {
    auto& pc = pc::the_pc();
    int len = static_cast<int>(text_.size());
    if (cursor >= 0) cursor_ = offset_at_text(cursor);
    uint8_t ch = static_cast<uint8_t>(key & 0xFF);
    bool printable = ch >= ' ' && ch <= '~';
    if (ch == 0x08) key = pc::key::Backspace;  // Ctrl+H as well
    switch (key) {
        case pc::key::Backspace:
            if (cursor_ > start_) text_.erase(static_cast<size_t>(--cursor_), 1);
            break;
        case pc::key::Del:
            if (cursor_ < len) text_.erase(static_cast<size_t>(cursor_), 1);
            break;
        case pc::key::Ins: insert_ = !insert_; break;
        case pc::key::Left: if (cursor_ > start_) --cursor_; break;
        case pc::key::Right: if (cursor_ < len) ++cursor_; break;
        case pc::key::Home:
        case pc::key::CtrlLeft: cursor_ = start_; break;
        case pc::key::End:
        case pc::key::CtrlRight: cursor_ = len; break;
        case pc::key::Enter:
        case pc::key::Up:
        case pc::key::Down:
        case pc::key::CtrlHome:
        case pc::key::CtrlEnd:
        case pc::key::Esc: break;
        default:
            if (!printable) {
                pc.beep(kBeepMs);
            } else if (insert_ || cursor_ == len) {
                if (len < static_cast<int>(kCapacity)) {
                    text_.insert(static_cast<size_t>(cursor_++), 1, static_cast<char>(ch));
                } else {
                    pc.beep(kBeepMs);
                }
            } else {
                text_[static_cast<size_t>(cursor_++)] = static_cast<char>(ch);
            }
            break;
    }
    disp(row, col, true);
    pc.video.cursor_row = row;
    pc.video.cursor_col = col + cursor_column();
    pc.video.cursor_visible = true;
}
