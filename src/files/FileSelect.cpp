#include "files/FileSelect.h"

#include <cstdio>
#include <cstring>

#include "link/radio.h"
#include "state/globals.h"
#include "toolkit/display.h"
#include "toolkit/zButton.h"
#include "toolkit/zEventQueue.h"
#include "toolkit/zModal.h"
#include "toolkit/zNotice.h"
#include "toolkit/zScrollbar.h"
#include "toolkit/zStringEditor.h"

namespace {
constexpr int kRows = 8;            // list rows on the screen
constexpr int kListRow = 5;         // first list row
constexpr int kDoubleClick = 25;    // hundredths between the releases of a double click
constexpr int32_t kNoRelease = -1000000;

// The time of the last left-button release in the list.
int32_t last_release = kNoRelease;

const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool wildcard(const char* s) { return std::strpbrk(s, "*?") != nullptr; }

// The timer and Ctrl-Break pass the dialog by.  The right button is the
// dialog's: it ends a drag of the scroll bar's thumb and does nothing else.
constexpr zModal::Policy kDialogPolicy{.timer = zModal::ignore(),
                                       .ctrl_break = zModal::ignore(),
                                       .right_press = zModal::handle(),
                                       .right_release = zModal::handle()};
}  // namespace

FileSelect::FileSelect(int row, int col, zAttrSet atr, zAttrSet notice_atr, int open_mode, char* pattern, int attr,
                       int pattern_room)
    : zScreenArea(row, col, 15, 44, atr, 1),
      bar_atr_{0, atr_byte(2), atr_byte(1), 0, 0, 0},
      path_(atr_byte(4), atr_byte(1)),
      empty_attr_(atr_byte(3)),
      active_attr_(atr_byte(4)),
      notice_colours_(notice_atr),
      pattern_(pattern),
      pattern_room_(pattern_room),
      dialog_pattern_(pattern ? pattern : "*.*"),
      attr_search_(attr),
      open_mode_(open_mode) {
    normal();
    frame(0, 0, 15, 43, 0);
    frame(1, 2, 3, 39, 1);
    rowcol(1, 5);
    puts("<Path>");
    frame(4, 2, 10, 17, 0);
    rowcol(4, 5);
    puts("<Files -   >");
    rowcol(4, 2);
    putch(0xFE);
    frame(4, 25, 3, 16, 1);
    rowcol(4, 29);
    puts("<Name>");
    rowcol(7, 26);
    puts("Time");
    rowcol(8, 26);
    puts("Date");

    zScrollSpec spec{static_cast<int16_t>(row0_ + kListRow), static_cast<int16_t>(col0_ + 18), kRows, bar_atr_};
    vsb_ = std::make_unique<zScrollbar>(spec, 1, 0);
    name_editor_ = std::make_unique<zStringEditor>(12, 1);
    ok_ = std::make_unique<zButton>(11, 22, "OK", atr_, this);
    cancel_ = std::make_unique<zButton>(11, 31, "Cancel", atr_, this);
    init();
    change_active(kList);
}

FileSelect::~FileSelect() { display::cursor_show(true); }

void FileSelect::forget_clicks() { last_release = kNoRelease; }

int FileSelect::select(char* name) {
    int r = zModal::run(kDialogPolicy, [this](const zEvent& ev) -> std::optional<int> {
        if (int done = process_event(ev, zEQ.buttons())) return done;
        return std::nullopt;
    });
    if (r > 0) {
        std::strcpy(name, name_);
        return name_[0] != '\0';
    }
    return 0;
}

int FileSelect::process_event(const zEvent& ev, int buttons) {
    if (ev.type == pc::kKey) {
        uint16_t k = static_cast<uint16_t>(ev.code);
        if (k == pc::key::Esc) return -1;
        if (k == pc::key::Enter) return accept();
        key(k);
        return 0;
    }
    if (ev.type == pc::kMouse) return mouse(ev, buttons);
    return 0;
}

// ---- The listing ---------------------------------------------------------

void FileSelect::init() {
    path_.gen_path(dosfs::current_dir());
    listing_ = std::make_unique<Directory>(dialog_pattern_.c_str(), attr_search_);
    if (!listing_->ok()) {
        // Nothing can be listed here; the dialog still offers the way out.
        error = 8;
        listing_.reset();
    }
    top_ = 0;
    cursor_row_ = 0;
    std::snprintf(name_, sizeof name_, "%s", dialog_pattern_.c_str());
    selected_ = dosfs::DirEntry{};
    int rr = row0_ + 2, cc = col0_ + 4;
    path_.disp(rr, cc, active_ == kPath);
    disp_name();
    disp_files();
    disp_nr_files();
    update_vsb();
    disp_frames();
    place_cursor();
}

void FileSelect::change_dir(const char* path) {
    std::string to = path;
    if (to == ".." && dosfs::current_dir() == "/") {
        chirp();  // the root has no parent
    } else {
        // Only a device error that this change raised, and that the
        // technician cancelled, leaves the dialog as it was (a path names no
        // drive here, so this is where a medium that is not ready shows).  A
        // flag left from a Cancel elsewhere says nothing about this change.
        crit_err_flag = 0;
        if (!dosfs::change_dir(to.c_str())) {
            if (crit_err_flag) {
                crit_err_flag = 0;
                return;
            }
            chirp();
        }
    }
    init();
}

int FileSelect::accept() {
    if (active_ == kPath) {
        change_dir(path_.text().c_str());
        return 0;
    }
    if (active_ == kList) {
        if (!record_at(cursor_row_)) return 0;
        if (record(cursor_row_).attr & dosfs::kDirectory) {
            std::string dir = record(cursor_row_).name;
            change_dir(dir.c_str());
            return 0;
        }
        selected_ = record(cursor_row_);
        std::snprintf(name_, sizeof name_, "%s", selected_.name.c_str());
        disp_name();
    }
    if (wildcard(name_)) {
        dialog_pattern_ = name_;
        if (pattern_ && static_cast<int>(std::strlen(name_)) <= pattern_room_) std::strcpy(pattern_, name_);
        init();
        return 0;
    }
    if (open_mode_ && dosfs::file_size(name_) < 0) {
        zNotice n(10, 20, notice_colours_, "Can't find file", 0);
        n.wait();
        return 0;
    }
    return name_[0] ? 1 : -1;
}

// ---- Drawing -------------------------------------------------------------

void FileSelect::disp_frames() {
    zAttr list = active_ == kList ? active_attr_ : atr_byte(1);
    rowcol(4, 2);
    chat(17, list);
    rowcol(13, 2);
    chat(17, list);
    for (int r = kListRow; r < kListRow + kRows; ++r) {
        rowcol(r, 2);
        chat(1, list);
    }
    // The letters of Alt+P, Alt+F and Alt+N.
    rowcol(1, 6);
    chat(1, active_attr_);
    rowcol(4, 6);
    chat(1, active_attr_);
    rowcol(4, 30);
    chat(1, active_attr_);
}

void FileSelect::disp_name() {
    rowcol(5, 27);
    tmpattr(active_ == kName ? active_attr_ : atr_byte(1));
    printf("%-12s", shown_name(name_, Directory::kColumns).c_str());
    normal();
    rowcol(7, 31);
    if (wildcard(name_) || selected_.time == 0) {
        printf("%8s", "");
        rowcol(8, 31);
        printf("%9s", "");
        return;
    }
    int hour = selected_.time >> 11, minute = selected_.time >> 5 & 63;
    printf("%2d:%02d %s", hour > 12 ? hour - 12 : hour, minute, hour > 12 ? "pm" : "am");
    int day = selected_.date & 31, month = selected_.date >> 5 & 15, year = 1980 + (selected_.date >> 9);
    rowcol(8, 31);
    printf("%2d %s %02d", day, month >= 1 && month <= 12 ? months[month - 1] : "???", year % 100);
}

void FileSelect::disp_file(int row) {
    rowcol(kListRow + row, 4);
    if (record_at(row)) {
        const auto& r = record(row);
        normal();
        putch((r.attr & dosfs::kDirectory) ? 0xFE : ' ');
        printf("%-12s ", shown_name(r.name, Directory::kColumns).c_str());
    } else {
        tmpattr(empty_attr_);
        putch(' ');
        putch(0xFA, 12);
        putch(' ');
        normal();
    }
}

void FileSelect::disp_files() {
    for (int r = 0; r < kRows; ++r) disp_file(r);
    if (record_at(cursor_row_)) modify(cursor_row_, true);
}

void FileSelect::disp_nr_files() {
    rowcol(4, 12);
    tmpattr(active_ == kList ? active_attr_ : atr_byte(1));
    printf("-%3d", listing_ ? listing_->count() : 0);
    normal();
}

void FileSelect::modify(int row, bool on) {
    rowcol(kListRow + row, 4);
    chat(13, on ? atr_byte(2) : atr_byte(1));
}

void FileSelect::update_vsb() {
    int count = listing_ ? listing_->count() : 0;
    vsb_->set(count > kRows ? top_ * 100 / (count - kRows) : 0);
}

void FileSelect::scroll_to(int new_top) {
    top_ = new_top;
    disp_files();
    update_vsb();
}

// The highlight has come to rest on a row: a file there becomes the choice.
void FileSelect::rest_on_row() {
    if (!record_at(cursor_row_) || (record(cursor_row_).attr & dosfs::kDirectory)) return;
    selected_ = record(cursor_row_);
    std::snprintf(name_, sizeof name_, "%s", selected_.name.c_str());
    disp_name();
}

void FileSelect::change_active(int field) {
    active_ = field;
    if (field == kPath) path_.to_end();
    disp_frames();
    disp_nr_files();
    disp_name();
    path_.disp(row0_ + 2, col0_ + 4, active_ == kPath);
    place_cursor();
}

void FileSelect::place_cursor() {
    if (active_ == kList) {
        display::cursor_show(false);
    } else if (active_ == kName) {
        display::cursor_to(row0_ + 5, col0_ + 27 + name_cursor_);
    } else {
        display::cursor_to(row0_ + 2, col0_ + 4 + path_.cursor_column());
    }
}

// ---- Keys and mouse ------------------------------------------------------

void FileSelect::key(uint16_t k) {
    int count = listing_ ? listing_->count() : 0;
    switch (k) {
        case pc::key::Up:
            if (cursor_row_ > 0) {
                modify(cursor_row_, false);
                modify(--cursor_row_, true);
                rest_on_row();
            } else if (top_ > 0) {
                scroll_to(top_ - 1);
                rest_on_row();
            }
            change_active(kList);
            return;
        case pc::key::Down:
            if (cursor_row_ < kRows - 1 && record_at(cursor_row_ + 1)) {
                modify(cursor_row_, false);
                modify(++cursor_row_, true);
                rest_on_row();
            } else if (cursor_row_ == kRows - 1 && top_ < count - kRows) {
                scroll_to(top_ + 1);
                rest_on_row();
            }
            change_active(kList);
            return;
        case pc::key::PgUp:
            if (count > kRows) {
                scroll_to(top_ - kRows < 0 ? 0 : top_ - kRows);
                change_active(kList);
            }
            return;
        case pc::key::PgDn:
            if (count > kRows) {
                scroll_to(top_ + kRows > count - kRows ? count - kRows : top_ + kRows);
                change_active(kList);
            }
            return;
        case pc::key::AltP: change_active(kPath); return;
        case pc::key::AltN: change_active(kName); return;
        case pc::key::AltF: change_active(kList); return;
        default: break;
    }
    if (active_ == kPath) {
        path_.edit(row0_ + 2, col0_ + 4, -1, k);
    } else if (active_ == kName) {
        selected_.time = selected_.date = 0;
        edit_name(k);
        disp_name();
        place_cursor();
    }
}

// A name longer than the field (one taken from the list) stays whole while
// the keys only move the cursor; the first key that changes the text edits
// the field's 12 characters, and the rest of the name is gone.
void FileSelect::edit_name(uint16_t k) {
    std::string before = std::string(name_).substr(0, Directory::kColumns);
    char field[Directory::kColumns + 1];
    std::memcpy(field, before.c_str(), before.size() + 1);
    display::set_attr(active_attr_);
    name_editor_->edit(row0_ + 5, col0_ + 27, field, 1, name_cursor_, k);
    name_cursor_ = name_editor_->last_pos();
    if (std::strlen(name_) <= Directory::kColumns || before != field) std::strcpy(name_, field);
}

int FileSelect::mouse(const zEvent& ev, int buttons) {
    if (ok_->handle(ev)) return 1;
    if (cancel_->handle(ev)) return -1;
    int count = listing_ ? listing_->count() : 0;
    int bar = vsb_->handle(ev);
    if (bar == zScrollbar::kUp) {
        if (top_ > 0) scroll_to(top_ - 1);
    } else if (bar == zScrollbar::kDown) {
        if (top_ < count - kRows) scroll_to(top_ + 1);
    } else if (bar >= zScrollbar::kThumb && bar <= zScrollbar::kThumb + 100) {
        if (count > kRows)
            scroll_to((bar - zScrollbar::kThumb) * (count - kRows) / 100);
        else
            update_vsb();  // nothing to scroll: the thumb goes back
    }
    if (bar != 0) return 0;

    int r = ev.row - row0_, c = ev.col - col0_;
    if (ev.code == pc::kLeftDown && r == 4 && c == 2) {
        change_dir("..");
        return 0;
    }
    if (r >= kListRow && r < kListRow + kRows && c >= 3 && c <= 16) {
        if (ev.code == pc::kLeftDown || (ev.code == pc::kMoved && buttons == 1)) {
            if (active_ != kList) change_active(kList);
            modify(cursor_row_, false);
            cursor_row_ = r - kListRow;
            if (record_at(cursor_row_)) modify(cursor_row_, true);
        } else if (ev.code == pc::kLeftUp && record_at(cursor_row_)) {
            rest_on_row();
            int32_t now = pc::the_pc().clock();
            if (now >= last_release && now - last_release < kDoubleClick) {
                last_release = kNoRelease;
                if (record(cursor_row_).attr & dosfs::kDirectory) {
                    std::string dir = record(cursor_row_).name;
                    change_dir(dir.c_str());
                    return 0;
                }
                return 1;
            }
            last_release = now;
        }
        return 0;
    }
    if (ev.code == pc::kLeftDown && r == 2 && c >= 4 && c <= 38) {
        change_active(kPath);
        path_.set_cursor(path_.offset_at(c - 4));
        place_cursor();
        return 0;
    }
    if (ev.code == pc::kLeftDown && r == 5 && c >= 27 && c <= 38) {
        change_active(kName);
        int len = static_cast<int>(std::strlen(name_));
        name_cursor_ = c - 27 < len ? c - 27 : len;
        place_cursor();
        return 0;
    }
    return 0;
}
