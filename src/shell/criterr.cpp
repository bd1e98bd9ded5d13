/*
 * Asks the user what to do when a file service meets a device error, and hands back 1 to retry or
 * 3 to fail. A static initializer gives dosfs the function registered_handler, which passes the
 * error on to whatever handler zCEHandler holds at that moment. crit_err_handler saves the cells
 * under its box, draws it, waits in next_key for R or C, then puts the cells back before it
 * returns.
 */
#include "shell/criterr.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "link/radio.h"
#include "pc/dosfs.h"
#include "pc/pc.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/zCEHandler.h"
#include "toolkit/zEventQueue.h"
#include "toolkit/zModal.h"

namespace {

// Indexed by the error code, so the order matters; the last entry, 12, also serves for higher
// codes.
const char* const messages[] = {
    "Write protected", "No such drive",    "Not ready",   "Unknown command",    "Data error",
    "Bad REQ",         "Seek error",       "Unknown media type", "Sector not found", "Out of Paper",
    "Write fault",     "Read fault",       "General failure",
};
constexpr int kGeneralFailure = 12;

// The saved area is one row and one column larger than the box; it must cover at least the whole
// box.
constexpr int kTop = 8, kLeft = 26, kSavedRows = 7, kSavedCols = 28;
pc::Cell saved[kSavedRows][kSavedCols];

void put_text(int row, int col, const char* text, uint8_t attr) {
    auto& video = pc::the_pc().video;
    for (; *text; ++text, ++col) video.put(row, col, static_cast<uint8_t>(*text), attr);
}

// The box: rows 8-13, columns 26-52, blank inside, a double frame.
void draw_box(uint8_t attr) {
    auto& video = pc::the_pc().video;
    const int bottom = kTop + 5, right = kLeft + 26;
    for (int r = kTop; r <= bottom; ++r)
        for (int c = kLeft; c <= right; ++c) {
            // Later tests override earlier ones: at row 8, column 26 the character goes from 0xCD
            // to 0xBA to 0xC9, so the corners must come last.
            uint8_t ch = ' ';
            if (r == kTop || r == bottom) ch = 0xCD;
            if (c == kLeft || c == right) ch = 0xBA;
            if (r == kTop && c == kLeft) ch = 0xC9;
            if (r == kTop && c == right) ch = 0xBB;
            if (r == bottom && c == kLeft) ch = 0xC8;
            if (r == bottom && c == right) ch = 0xBC;
            video.put(r, c, ch, attr);
        }
}

// The next key's ASCII code, bit 7 cleared, upper case.  Only the keyboard
// counts here; the mouse and Ctrl-Break are passed over.
int next_key() {
    static constexpr zModal::Policy keys_only{.mask = pc::kKey,
                                              .timer = zModal::ignore(),
                                              .ctrl_break = zModal::ignore(),
                                              .right_press = zModal::ignore(),
                                              .right_release = zModal::ignore()};
    return zModal::run(keys_only, [](const zEvent& ev) -> std::optional<int> { return std::toupper(ev.code & 0x7F); });
}

// The file services of pc/ know nothing of the toolkit: they hand a device
// error to whatever handler zCEHandler has registered, and fail without one.
int16_t registered_handler(int16_t drive, int16_t ax, int16_t di) {
    zCEFunc handler = zCEHandler::current();
    return handler ? handler(drive, ax, di) : 3;
}
// The comma expression makes the call during static initialization and yields true to store.
const bool file_services_hooked = (dosfs::set_crit_handler(registered_handler), true);

}  // namespace

int16_t crit_err_handler(int16_t drive, int16_t, int16_t di) {
    (void)file_services_hooked;
    auto& video = pc::the_pc().video;
    int code = di & 0xFF;
    const char* message = messages[code <= kGeneralFailure ? code : kGeneralFailure];
    const uint8_t normal = warning_atr[1], hot = warning_atr[2];

    zEQ.hidemouse();
    for (int r = 0; r < kSavedRows; ++r)
        for (int c = 0; c < kSavedCols; ++c) saved[r][c] = video.at(kTop + r, kLeft + c);

    draw_box(normal);
    if (drive != 0) {
        char title[24];
        // The literal is split after \xB5 because the D of "Drive" would otherwise be read as
        // another hex digit.
        std::snprintf(title, sizeof title, "\xB5" "Drive Error (%c:)" "\xC6", drive);
        put_text(kTop, 30, title, normal);
    }
    // Centred in 27 columns: "Not ready" has 9 characters, (27 - 9) / 2 = 9, so it starts at
    // column 35.
    put_text(10, kLeft + (27 - static_cast<int>(std::strlen(message))) / 2, message, normal);
    put_text(11, 32, "R", hot);
    put_text(11, 33, "etry or ", normal);
    put_text(11, 41, "C", hot);
    put_text(11, 42, "ancel", normal);

    int key;
    do {
        chirp();
        key = next_key();
    } while (key != 'R' && key != 'C');

    for (int r = 0; r < kSavedRows; ++r)
        for (int c = 0; c < kSavedCols; ++c) video.at(kTop + r, kLeft + c) = saved[r][c];
    zEQ.showmouse();

    if (key == 'R') return 1;
    // Keeps the code itself, not the table index: 20 shows "General failure" but is stored as 20.
    // A retry leaves the flag alone.
    crit_err_flag = static_cast<int16_t>(code);
    return 3;
}
