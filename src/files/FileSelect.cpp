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
constexpr int kDoubleClick = 25;    // hundredths between the releases of a double click
constexpr int32_t kNoRelease = -1000000;

// The time of the last left-button release in the list.
int32_t last_release = kNoRelease;

const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool wildcard(const char* s) { return std::strpbrk(s, "*?") != nullptr; }

// A rectangle of the dialog, from its corner.
struct Region {
    int row, col, height, width;
    bool holds(int r, int c) const { return r >= row && r < row + height && c >= col && c < col + width; }
};

// Where the dialog's parts are: the drawing and the mouse both read these.
constexpr Region kBox{0, 0, 15, 43};
constexpr Region kPathFrame{1, 2, 3, 39};
constexpr Region kPathText{2, 4, 1, Path::kWidth};
constexpr Region kListFrame{4, 2, 10, 17};
constexpr Region kParentMark{4, 2, 1, 1};  // the list frame's corner
// The list rows from inside the frame to the end of the highlight, which
// starts at the directory mark's column.
constexpr Region kListRows{5, 3, kRows, 14};
constexpr int kMarkCol = 4, kHighlightWidth = 13;
constexpr Region kScrollBar{kListRows.row, kListFrame.col + kListFrame.width - 1, kRows, 1};  // on the frame's right edge
constexpr Region kNameFrame{4, 25, 3, 16};
constexpr Region kNameText{5, 27, 1, static_cast<int>(Directory::kColumns)};
constexpr Region kCount{4, 12, 1, 4};  // over the list frame's title
constexpr Region kTime{7, 31, 1, 8}, kDate{8, 31, 1, 9};

// A text of the dialog and its place.
struct Title {
    int row, col;
    const char* text;
};
// The fields' titles on their frames' top lines; the second character of
// each is the letter of the field's Alt key.
constexpr Title kPathTitle{kPathFrame.row, 5, "<Path>"};
constexpr Title kListTitle{kListFrame.row, 5, "<Files -   >"};
constexpr Title kNameTitle{kNameFrame.row, 29, "<Name>"};
constexpr Title kTimeLabel{kTime.row, 26, "Time"}, kDateLabel{kDate.row, 26, "Date"};
constexpr Title kOkButton{11, 22, "OK"}, kCancelButton{11, 31, "Cancel"};

void put(zScreenArea& area, const Title& t) {
    area.rowcol(t.row, t.col);
    area.puts(t.text);
}

// What the mouse can hit besides the buttons and the scroll bar.
enum class Spot { kParentMark, kListRows, kPathText, kNameText };
struct Hit {
    Spot spot;
    Region at;
};
constexpr Hit kHits[] = {{Spot::kParentMark, kParentMark},
                         {Spot::kListRows, kListRows},
                         {Spot::kPathText, kPathText},
                         {Spot::kNameText, kNameText}};

const Hit* hit_at(int r, int c) {
    for (const Hit& h : kHits)
        if (h.at.holds(r, c)) return &h;
    return nullptr;
}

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
    frame(kBox.row, kBox.col, kBox.height, kBox.width, 0);
    frame(kPathFrame.row, kPathFrame.col, kPathFrame.height, kPathFrame.width, 1);
    put(*this, kPathTitle);
    frame(kListFrame.row, kListFrame.col, kListFrame.height, kListFrame.width, 0);
    put(*this, kListTitle);
    rowcol(kParentMark.row, kParentMark.col);
    putch(0xFE);
    frame(kNameFrame.row, kNameFrame.col, kNameFrame.height, kNameFrame.width, 1);
    put(*this, kNameTitle);
    put(*this, kTimeLabel);
    put(*this, kDateLabel);

    zScrollSpec spec{static_cast<int16_t>(row0_ + kScrollBar.row), static_cast<int16_t>(col0_ + kScrollBar.col),
                     kScrollBar.height, bar_atr_};
    vsb_ = std::make_unique<zScrollbar>(spec, 1, 0);
    name_editor_ = std::make_unique<zStringEditor>(kNameText.width, 1);
    ok_ = std::make_unique<zButton>(kOkButton.row, kOkButton.col, kOkButton.text, atr_, this);
    cancel_ = std::make_unique<zButton>(kCancelButton.row, kCancelButton.col, kCancelButton.text, atr_, this);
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
    path_.disp(row0_ + kPathText.row, col0_ + kPathText.col, active_ == kPath);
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
        // A device error that this change raised, and that the technician
        // cancelled, leaves the dialog as it was (a path names no drive here,
        // so this is where a medium that is not ready shows).
        switch (dosfs::change_dir(to.c_str())) {
            case dosfs::ChangeDir::kCancelled: return;
            case dosfs::ChangeDir::kFailed: chirp(); break;
            case dosfs::ChangeDir::kDone: break;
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
    const int bottom = kListFrame.row + kListFrame.height - 1;
    for (int r : {kListFrame.row, bottom}) {
        rowcol(r, kListFrame.col);
        chat(kListFrame.width, list);
    }
    for (int r = kListFrame.row + 1; r < bottom; ++r) {
        rowcol(r, kListFrame.col);
        chat(1, list);
    }
    // The letters of Alt+P, Alt+F and Alt+N.
    for (const Title& t : {kPathTitle, kListTitle, kNameTitle}) {
        rowcol(t.row, t.col + 1);
        chat(1, active_attr_);
    }
}

void FileSelect::disp_name() {
    rowcol(kNameText.row, kNameText.col);
    tmpattr(active_ == kName ? active_attr_ : atr_byte(1));
    printf("%-12s", shown_name(name_, Directory::kColumns).c_str());
    normal();
    rowcol(kTime.row, kTime.col);
    if (wildcard(name_) || selected_.time == 0) {
        printf("%*s", kTime.width, "");
        rowcol(kDate.row, kDate.col);
        printf("%*s", kDate.width, "");
        return;
    }
    int hour = selected_.time >> 11, minute = selected_.time >> 5 & 63;
    printf("%2d:%02d %s", hour > 12 ? hour - 12 : hour, minute, hour > 12 ? "pm" : "am");
    int day = selected_.date & 31, month = selected_.date >> 5 & 15, year = 1980 + (selected_.date >> 9);
    rowcol(kDate.row, kDate.col);
    printf("%2d %s %02d", day, month >= 1 && month <= 12 ? months[month - 1] : "???", year % 100);
}

void FileSelect::disp_file(int row) {
    rowcol(kListRows.row + row, kMarkCol);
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
    rowcol(kCount.row, kCount.col);
    tmpattr(active_ == kList ? active_attr_ : atr_byte(1));
    printf("-%3d", listing_ ? listing_->count() : 0);
    normal();
}

void FileSelect::modify(int row, bool on) {
    rowcol(kListRows.row + row, kMarkCol);
    chat(kHighlightWidth, on ? atr_byte(2) : atr_byte(1));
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
    path_.disp(row0_ + kPathText.row, col0_ + kPathText.col, active_ == kPath);
    place_cursor();
}

void FileSelect::place_cursor() {
    if (active_ == kList) {
        display::cursor_show(false);
    } else if (active_ == kName) {
        display::cursor_to(row0_ + kNameText.row, col0_ + kNameText.col + name_cursor_);
    } else {
        display::cursor_to(row0_ + kPathText.row, col0_ + kPathText.col + path_.cursor_column());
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
        path_.edit(row0_ + kPathText.row, col0_ + kPathText.col, -1, k);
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
    name_editor_->edit(row0_ + kNameText.row, col0_ + kNameText.col, field, 1, name_cursor_, k);
    name_cursor_ = name_editor_->last_pos();
    if (std::strlen(name_) <= Directory::kColumns || before != field) std::strcpy(name_, field);
}

int FileSelect::mouse(const zEvent& ev, int buttons) {
    if (ok_->handle(ev)) return 1;
    if (cancel_->handle(ev)) return -1;
    if (int bar = vsb_->handle(ev)) {
        scroll_bar(bar);
        return 0;
    }
    int r = ev.row - row0_, c = ev.col - col0_;
    const Hit* hit = hit_at(r, c);
    if (!hit) return 0;
    bool press = ev.code == pc::kLeftDown;
    switch (hit->spot) {
        case Spot::kParentMark:
            if (press) change_dir("..");
            return 0;
        case Spot::kListRows: return list_mouse(ev, buttons, r - kListRows.row);
        case Spot::kPathText:
            if (press) {
                change_active(kPath);
                path_.set_cursor(path_.offset_at(c - kPathText.col));
                place_cursor();
            }
            return 0;
        case Spot::kNameText:
            if (press) {
                change_active(kName);
                int len = static_cast<int>(std::strlen(name_));
                name_cursor_ = c - kNameText.col < len ? c - kNameText.col : len;
                place_cursor();
            }
            return 0;
    }
    return 0;
}

void FileSelect::scroll_bar(int bar) {
    int count = listing_ ? listing_->count() : 0;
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
}

// A press or a drag with the left button moves the highlight to `row`; a
// release rests it there, and a second release soon after is a double click.
int FileSelect::list_mouse(const zEvent& ev, int buttons, int row) {
    if (ev.code == pc::kLeftDown || (ev.code == pc::kMoved && buttons == 1)) {
        if (active_ != kList) change_active(kList);
        modify(cursor_row_, false);
        cursor_row_ = row;
        if (record_at(cursor_row_)) modify(cursor_row_, true);
        return 0;
    }
    if (ev.code != pc::kLeftUp || !record_at(cursor_row_)) return 0;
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
    return 0;
}
