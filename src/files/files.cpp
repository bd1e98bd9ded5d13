#include "files/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "state/allRadioData.h"
#include "files/FileSelect.h"
#include "files/dataFile.h"
#include "link/radio.h"
#include "link/radio_link.h"
#include "link/tuneDataFormat.h"
#include "pc/dosfs.h"
#include "state/alignRecord.h"
#include "state/bands.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/display.h"
#include "toolkit/zEventQueue.h"
#include "toolkit/zModal.h"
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
    for (int b = 0; b < kBands; ++b)
        if (strcasecmp(band_info(b).file, name) == 0) band_default = true;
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

namespace {
// The file read into `r`, a copy of what is in memory; false, with the
// notice said, when it cannot be opened or a line is bad.
bool read_into(char* name, DataFileState& r) {
    int fd = open_data_file(name);
    if (fd < 0) {
        char text[160];
        std::snprintf(text, sizeof text, "Problem opening file\n    %s\n\n   Press any key", name);
        notice(8, 20, text);
        return false;
    }
    std::string bytes;
    bool read_ok = dosfs::read_all(fd, bytes, kReadLimit);
    dosfs::close(fd);

    r.data = allradiodata;
    r.band = curr_band;
    std::memcpy(r.pwrDef, txPwrHighDef, sizeof r.pwrDef);
    std::memcpy(r.maxDef, maxWideDef, sizeof r.maxDef);
    std::memcpy(r.ctcssDef, ctcssWideDef, sizeof r.ctcssDef);
    std::memcpy(r.dcsDef, dcsWideDef, sizeof r.dcsDef);
    if (!read_ok || !read_data_file(bytes, r)) {
        notice(8, 20, "Problem reading from file");
        return false;
    }
    return true;
}

// What was read replaces the data set: nothing changes unless every line was good.
void take(const DataFileState& r) {
    allradiodata = r.data;
    curr_band = r.band;
    std::memcpy(txPwrHighDef, r.pwrDef, sizeof r.pwrDef);
    std::memcpy(maxWideDef, r.maxDef, sizeof r.maxDef);
    std::memcpy(ctcssWideDef, r.ctcssDef, sizeof r.ctcssDef);
    std::memcpy(dcsWideDef, r.dcsDef, sizeof r.dcsDef);
    allradiodata.init();
    data_edited = 0;
}

// A file of another band than the one worked on is opened only when the
// technician says so, asked as the discard question is.
bool other_band_confirmed(int16_t file_band) {
    if (file_band == curr_band || !known_band(file_band) || !known_band(curr_band)) return true;
    const char* file = band_info(file_band).name;
    char question[128];
    std::snprintf(question, sizeof question, "The file is for %s; the band now is %s.\nOpen it and change to %s?",
                  file, band_info(curr_band).name, file);
    zDecision ask(8, 25, question, warning_atr, 0);
    return ask.choice();
}
}  // namespace

int discRead(char* name) {
    DataFileState r;
    if (!read_into(name, r)) return 0;
    take(r);
    return 1;
}

void name_band_defaults() { std::snprintf(curr_file, sizeof curr_file, "%s", band_info(curr_band).file); }

bool read_band_defaults() {
    name_band_defaults();
    if (discRead(curr_file)) return true;
    std::strcpy(curr_file, "<NONE>");
    return false;
}

void inc_band() {
    bool edited = data_edited != 0;
    curr_band = static_cast<int16_t>(curr_band >= kBands - 1 || curr_band < 0 ? 0 : curr_band + 1);
    bool read = read_band_defaults();
    alignrecord.band(band_info(curr_band).name, curr_file);
    // The changes are gone only once the band's defaults replaced them.
    if (read && edited) alignrecord.discarded();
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
    if (choose_file(retrieve_atr, 1, open_pattern, name)) {
        DataFileState r;
        if (!read_into(name, r)) {
            // Nothing read: the tuning command below as for a cancelled dialog.
        } else if (!other_band_confirmed(r.band)) {
            return;  // nothing of the file taken, nothing sent
        } else {
            bool edited = data_edited != 0;
            int16_t band_before = curr_band;
            take(r);
            std::snprintf(curr_file, sizeof curr_file, "%s", name);
            alignrecord.opened(full_name(name));
            if (curr_band != band_before) alignrecord.band(band_info(curr_band).name, full_name(name));
            if (edited) alignrecord.discarded();
        }
    }
    // The file is taken whatever the radio did with the test frequencies: a
    // failure has been shown, and another radio on the line ends the cycle.
    (void)the_link().tuneData.setFreq(curr_band);
}
