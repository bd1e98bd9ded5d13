// The file dialog: the subdirectories and the files matching a pattern in
// the current directory, the path, a typed name or pattern, moving between
// directories; hands back the chosen file's whole name.  A name longer than
// the list's 12 columns is shown shortened there and in the Name field.
#pragma once

#include <memory>
#include <string>

#include "files/Directory.h"
#include "files/Path.h"
#include "toolkit/zScreenArea.h"

class zButton;
class zScrollbar;
class zStringEditor;

class FileSelect : public zScreenArea {
public:
    // `pattern` is the caller's text: a pattern typed in the dialog is stored
    // back into it when it fits in `pattern_room` characters.
    FileSelect(int row, int col, zAttrSet atr, zAttrSet notice_atr, int open_mode, char* pattern, int attr,
               int pattern_room = 5);
    ~FileSelect() override;

    // Runs the dialog; on accepting copies the name into `name` (room for
    // Directory::kMaxName characters and the terminator) and returns non-zero
    // when it is not empty.
    int select(char* name);
    // 1 accept, -1 cancel, 0 go on.  `buttons`: the mouse buttons held.
    int process_event(const zEvent& ev, int buttons);

    int error = 0;  // 8 when the listing cannot be read

    // Forgets the last release in the list, so the next click is a single one.
    static void forget_clicks();

private:
    enum Field { kList = 0, kName = 1, kPath = 2 };
    void init();
    void change_dir(const char* path);
    void change_active(int field);
    void disp_frames();
    void disp_name();
    void disp_files();
    void disp_file(int row);
    void disp_nr_files();
    void modify(int row, bool on);
    void update_vsb();
    void scroll_to(int new_top);
    void rest_on_row();
    bool record_at(int row) const { return listing_ && top_ + row < listing_->count(); }
    const dosfs::DirEntry& record(int row) const { return (*listing_)[top_ + row]; }
    int accept();
    void key(uint16_t k);
    void edit_name(uint16_t k);
    int mouse(const zEvent& ev, int buttons);
    void scroll_bar(int bar);
    int list_mouse(const zEvent& ev, int buttons, int row);
    void place_cursor();

    std::unique_ptr<Directory> listing_;
    uint8_t bar_atr_[6];
    std::unique_ptr<zScrollbar> vsb_;
    Path path_;
    std::unique_ptr<zStringEditor> name_editor_;
    std::unique_ptr<zButton> ok_, cancel_;
    uint8_t empty_attr_, active_attr_;
    zAttrSet notice_colours_;
    char* pattern_;
    int pattern_room_;
    std::string dialog_pattern_;
    int attr_search_;
    int open_mode_;
    dosfs::DirEntry selected_;
    char name_[Directory::kMaxName + 1] = "";
    int name_cursor_ = 0;
    int cursor_row_ = 0, top_ = 0, active_ = kList;
};
