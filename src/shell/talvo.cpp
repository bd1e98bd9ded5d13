#include "shell/talvo.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "state/allRadioData.h"
#include "state/BandSelect.h"
#include "files/files.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "pc/pc.h"
#include "shell/config.h"
#include "shell/criterr.h"
#include "state/globals.h"
#include "shell/params.h"
#include "shell/menus.h"
#include "state/colours.h"
#include "toolkit/display.h"
#include "toolkit/zCEHandler.h"
#include "toolkit/zEventQueue.h"
#include "toolkit/zNotice.h"
#include "toolkit/zRTClock.h"
#include "toolkit/zTUI.h"

namespace {
int16_t calibrate_pending = 1;

const char kVersion[] = "1.30";
const char kStatus[] = "  <Space> for change Test Parameters   F10 for menus ";
const char kUsage[] =
    "talvo [-h/?] [-c<n>] \n"
    "\n"
    "     -? or -h: Gets this message\n"
    "     -c : Specify COM port to use\n"
    "                Press any key";

// Counts loop rounds against the clock: rounds per hundredth of a second.
void calibrate() {
    auto& pc = pc::the_pc();
    int32_t t0 = pc.clock();
    while (pc.clock() - t0 < 1) {
    }
    t0 = pc.clock();
    for (;;) {
        if (pc.clock() - t0 >= 11) break;
        ++count_10ms;
    }
    int32_t e = pc.clock() - t0;
    if (e > 0) count_10ms /= e;
}

// The usage box (code 0), or the box with an error line over it; after a key.
int usage_box(int16_t code) {
    display::move(0, 0);
    display::erase_eop();
    char text[400];
    if (code == 0)
        std::snprintf(text, sizeof text, "%s", kUsage);
    else
        std::snprintf(text, sizeof text, "%s\n\n%s",
                      code == 1 ? "                 ***   Bad COM port   ***"
                                : "                  ***   Bad Option   ***",
                      kUsage);
    {
        zNotice notice(3, 3, warning_atr, text, 0);
        notice.wait();
    }
    display::cursor_to(0, 22);
    pc::the_pc().flush();
    return 1;
}

struct Cycle {
    std::unique_ptr<zTUI> tui;
    std::unique_ptr<zRTClock> clock;
    // Clock first, then the TUI (which clears the screen).
    void teardown() {
        clock.reset();
        tui.reset();
    }
};

void draw_main_texts(zScreenArea& w) {
    w.hilite();
    w.rowcol(1, 20);
    w.printf("QM-4400 Alignment Software -- v %s", kVersion);
    w.normal();
    static const struct {
        int row, col;
        const char* text;
    } labels[] = {
        {3, 0, "Serial No"},  {4, 0, "File"},        {5, 0, "COM Port"},    {3, 28, "Freq High"},
        {4, 28, "Freq Mid"},  {5, 28, "Freq Low"},   {3, 55, "Test Freq"},  {4, 55, "Bandwidth"},
        {14, 50, "Freq Band:"}, {16, 50, "Test Freq:"}, {18, 50, "Bandwidth:"},
    };
    for (const auto& l : labels) {
        w.rowcol(l.row, l.col);
        w.puts(l.text);
    }
}

// Set when the technician quit although the radio did not confirm the end
// of alignment: the program's exit status then says so.
bool quit_unconfirmed = false;

// EXit: true when the program is to end.
bool quit_flow(zTUI& tui) {
    if (data_edited == 0) return true;
    tui.area(0).cursor();
    bool yes;
    {
        zDecision ask(8, 25, "Quit and Save data to Radio?", warning_atr, 0);
        yes = ask.choice();
    }
    if (!yes) return false;
    if (allradiodata.tuneEnd()) return true;
    // The radio did not confirm: ending now would lose the alignment with the
    // radio's power, so staying is what any key but Q does.  A dead radio
    // must not keep the technician in the program for ever.
    zNotice notice(8, 20, warning_atr,
                   "The radio did not confirm the end of alignment.\n"
                   "The data is not stored in the radio yet:\n"
                   "check the lead and choose EXit again,\n"
                   "or save the data to a file.\n"
                   "\n"
                   "Q: quit anyway. The radio keeps the new values\n"
                   "   only until it is switched off.\n"
                   "Any other key: stay in TALVO.",
                   0);
    zEvent ev = notice.wait();
    uint8_t c = static_cast<uint8_t>(ev.code & 0xFF);
    if (ev.type != pc::kKey || (c != 'q' && c != 'Q')) return false;
    quit_unconfirmed = true;
    return true;
}
}  // namespace

void show_about() {
    zNotice about(7, 18, warning_atr,
                  "            T A L V O\n"
                  "    QM-4400 Alignment Software\n"
                  "           Version 1.30\n"
                  "\n"
                  " Aligns QM-4400 hand-held FM radios:\n"
                  " power, deviation, squelch, receiver\n"
                  "   and tone levels, live on the bench.\n"
                  "\n"
                  "          Press any key",
                  0);
    about.wait();
}

void warn_break() {
    zNotice notice(10, 25, warning_atr, "   Don't do that, ..\nIt might do some damage!", 0);
    notice.wait();
}

void show_usage(int16_t code) {
    usage_box(code);
    std::exit(1);
}

int16_t talvo() {
    zCEHandler ce(crit_err_handler);

    display::set_attr(7);
    display::move(0, 0);
    display::erase_eop();

    if (calibrate_pending) {
        calibrate_pending = 0;
        calibrate();
    }

    if (bandSelect.edit_Band() != 0) return 1;

    if (discRead(curr_file) == 0) std::strcpy(curr_file, "<NONE>");

    switch (tuneStart()) {
        case 1:
            break;
        case 2: {
            bool quit;
            {
                zDecision ask(8, 25, "Do you want to Quit alignment?", warning_atr, 0);
                quit = ask.choice();
            }
            if (quit) return 1;
            break;
        }
        default:
            return 0;
    }

    if (bandSelect.band == 3 || bandSelect.band == 5) tuneData.setFreq(bandSelect.band);
    delay(110);
    ModeReset();
    delay(110);
    ToneReset();

    Cycle cycle;
    cycle.tui = std::make_unique<zTUI>(scr_spec, msg_spec, menu_spec, kStatus, nullptr, nullptr);
    zTUI& tui = *cycle.tui;
    zEvent ev;
    int16_t redraw_status = 1;

    tui.area(0).cursoff();
    zEQ.hidemouse();
    cycle.clock = std::make_unique<zRTClock>(0, 72, menu1_atr[1]);

    draw_main_texts(tui.area(0));

    allradiodata.update_cursor();
    allradiodata.init();
    disp_params();
    zEQ.showmouse();

    for (;;) {
        // A Ctrl-Break pressed while the radio was awaited, now that the
        // exchange is over.
        if (break_in_wait) {
            break_in_wait = false;
            warn_break();
        }
        display::cursor_show(true);
        int16_t ignored = 0;
        int r = tui.source(ev, ignored, redraw_status);
        switch (r) {
            case -1:
                std::printf("Software Bug: ERROR return from tui.source#CE7\n");
                cycle.teardown();
                return 1;
            case -2:
                continue;
            case -4:
                redraw_status = (ev.type == 1 && ev.code == -1) ? 0 : 1;
                allradiodata.process_event(ev);
                if (re_display) {
                    disp_params();
                    re_display = 0;
                }
                continue;
            case -3:
                if (ev.type == 8) warn_break();
                break;
            case 257: discLoad(); break;
            case 258: discSave(); break;
            case 260:
                if (configure()) {
                    cycle.teardown();
                    return 0;
                }
                break;
            case 262:
                if (quit_flow(tui)) {
                    cycle.teardown();
                    return 1;
                }
                break;
            case 513: allradiodata.editGeneral(); break;
            case 514: allradiodata.editGenTone(); break;
            case 769: allradiodata.editAdvPower(); break;
            case 770: allradiodata.editAdvTxDev(); break;
            case 771: allradiodata.editReceive(); break;
            case 1025: show_about(); break;
            default: break;
        }
        display::cursor_show(true);
        disp_params();
        redraw_status = 1;
    }
}

int talvo_run(int argc, char** argv) {
    // getcwd allocates the buffer; it goes on every way out.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    start_dir = cwd ? cwd.get() : "";
    quit_unconfirmed = false;
    read_config();

    for (int i = 1; i < argc && argv[i]; ++i) {
        const char* a = argv[i];
        if (a[0] != '-' && a[0] != '/') continue;
        int letter = std::tolower(static_cast<unsigned char>(a[1]));
        switch (letter) {
            case 'h':
            case '?':
                return usage_box(0);
            case 'c': {
                int n = std::atoi(a + 2);
                if (n == 1 || n == 2) {
                    com_port = static_cast<int16_t>(n - 1);
                } else {
                    return usage_box(1);
                }
                break;
            }
            case 'v':
                pc::the_pc().set_mode(std::atoi(a + 2));
                break;
            case 't':
                // The serial trace file; opened before the terminal was taken.
                if (a[2] == '\0') return usage_box(2);
                break;
            case 'd':
                // The serial device for the whole run (a USB lead, say).
                if (a[2] == '\0') return usage_box(2);
                serial_device = resolve_serial_device(a + 2);
                break;
            default:
                return usage_box(2);
        }
    }

    while (talvo() != 1) {
    }

    // The file dialog may have changed the directory; the result of going
    // back is the program's exit status, unless the radio was left unsaved.
    int rc = cwd ? chdir(cwd.get()) : 0;
    return quit_unconfirmed ? kExitRadioNotStored : rc;
}
