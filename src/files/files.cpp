#include "files/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "state/allRadioData.h"
#include "state/BandSelect.h"
#include "files/FileSelect.h"
#include "files/dataFile.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "pc/dosfs.h"
#include "state/alignRecord.h"
#include "state/globals.h"
#include "state/colours.h"
#include "toolkit/display.h"
#include "toolkit/zEventQueue.h"
#include "toolkit/zNotice.h"

char save_pattern[kPatternRoom + 1] = "*.adj";
char open_pattern[kPatternRoom + 1] = "*.def";

namespace {

constexpr size_t kReadLimit = 8192;  // far more than 37 lines can take

// The file as the record names it: with the directory the dialog was in.
std::string full_name(const char* name) {
    std::string dir = dosfs::current_dir();
    if (name[0] == '/' || dir.empty()) return name;
    return dir == "/" ? dir + name : dir + "/" + name;
}

void notice(int row, int col, const char* text) {
    zNotice n(row, col, warning_atr, text, 0);
    n.wait();
}

// A band's default file that is not in the current directory is taken from
// share/talvo beside the bin/ of the running program (an installation under
// any prefix, or the build tree, which is laid out the same way), else from
// the configured installation.
int open_data_file(const char* name) {
    int fd = dosfs::open_read(name);
    if (fd >= 0 || errno != ENOENT || std::strchr(name, '/')) return fd;
    bool band_default = false;
    for (const char* stem : def_str) {
        std::string def = std::string(stem) + ".DEF";
        if (strcasecmp(def.c_str(), name) == 0) band_default = true;
    }
    if (!band_default) return fd;
    std::string program = dosfs::program_dir();
    std::string beside = program.empty() ? program : program + "/../share/talvo";
    for (const std::string& dir : {beside, std::string(TALVO_DATA_INSTALL_DIR)}) {
        if (dir.empty()) continue;
        int other = dosfs::open_read((dir + "/" + name).c_str());
        if (other >= 0) return other;
    }
    errno = ENOENT;
    return -1;
}

}  // namespace

int discRead(char* name) {
    int fd = open_data_file(name);
    if (fd < 0) {
        char text[160];
        std::snprintf(text, sizeof text, "Problem opening file\n    %s\n\n   Press any key", name);
        notice(8, 20, text);
        return 0;
    }
    std::string bytes;
    bool read_ok = dosfs::read_all(fd, bytes, kReadLimit);
    dosfs::close(fd);

    // Read into a copy; nothing changes unless every line is good.
    DataFileState r;
    r.data = allradiodata;
    r.band = bandSelect.band;
    int16_t* const refs[][2] = {{txPwrHighDef, r.pwrDef}, {maxWideDef, r.maxDef},
                                {ctcssWideDef, r.ctcssDef}, {dcsWideDef, r.dcsDef}};
    for (auto& ref : refs) std::memcpy(ref[1], ref[0], sizeof r.pwrDef);
    if (!read_ok || !read_data_file(bytes, r)) {
        notice(8, 20, "Problem reading from file");
        return 0;
    }
    allradiodata = r.data;
    bandSelect.band = r.band;
    for (auto& ref : refs) std::memcpy(ref[0], ref[1], sizeof r.pwrDef);
    allradiodata.init();
    data_edited = 0;
    return 1;
}

namespace {
// The file dialog of Save (mode 0) or Open (mode 1), with the cursor shown
// while it is up; false when it was cancelled or gave no name.
bool choose_file(zAttrSet atr, int mode, char* pattern, char (&name)[81]) {
    name[0] = '\0';
    display::cursor_show(true);
    int chosen;
    {
        FileSelect dialog(5, 10, atr, warning_atr, mode, pattern, 16, kPatternRoom);
        chosen = dialog.select(name);
    }
    display::cursor_show(false);
    return chosen && name[0] != '\0';
}
}  // namespace

void discSave() {
    char name[81];
    if (!choose_file(save_atr, 0, save_pattern, name)) return;
    if (!std::strchr(name, '.')) std::strcat(name, ".adj");

    // A wildcard in a name makes no file that a pattern could tell apart.
    if (std::strpbrk(name, "*?")) {
        notice(8, 20, "Problem opening file");
        return;
    }
    if (dosfs::file_size(name) >= 0) {
        char question[128];
        std::snprintf(question, sizeof question, "***   WARNING   ***\n<%s> exists! Overwrite?", name);
        zDecision ask(8, 20, question, warning_atr, 0);
        if (!ask.choice()) return;
    }

    dosfs::SaveResult result = dosfs::save_file(name, data_file_text(allradiodata), data_file_start);
    if (result == dosfs::SaveResult::kCannotCreate) {
        notice(8, 20, "Problem opening file");
        return;
    }
    if (result == dosfs::SaveResult::kWriteFailed) {
        notice(8, 20, "Problem writing file");
        return;
    }
    alignrecord.saved(full_name(name));
    zNotice saved(10, 25, warning_atr, "Saved OK", 0);
    zEQ.set_timer(18);
    wait();
    zEQ.set_timer(0);
    std::snprintf(curr_file, sizeof curr_file, "%s", name);
}

void discLoad() {
    char name[81];
    if (choose_file(retrieve_atr, 1, open_pattern, name) && discRead(name) == 1) {
        std::snprintf(curr_file, sizeof curr_file, "%s", name);
        alignrecord.opened(full_name(name));
    }
    if (bandSelect.band == 3 || bandSelect.band == 5) tuneData.setFreq(bandSelect.band);
}
