#include "shell/talvo.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "alignment/benchInstrument.h"
#include "alignment/screens.h"
#include "instrument/ins_file.h"
#include "state/alignRecord.h"
#include "state/allRadioData.h"
#include "files/bandBox.h"
#include "state/bands.h"
#include "files/files.h"
#include "link/radio.h"
#include "link/radio_link.h"
#include "link/tuneDataFormat.h"
#include "pc/pc.h"
#include "shell/config.h"
#include "shell/criterr.h"
#include "shell/instrument_words.h"
#include "shell/lead.h"
#include "shell/linkNotices.h"
#include "state/globals.h"
#include "shell/params.h"
#include "alignment/procedureRun.h"
#include "shell/record_print.h"
#include "shell/record_view.h"
#include "shell/menus.h"
#include "toolkit/colours.h"
#include "toolkit/display.h"
#include "toolkit/zCEHandler.h"
#include "toolkit/zEventQueue.h"
#include "toolkit/zNotice.h"
#include "toolkit/zRTClock.h"
#include "toolkit/zTUI.h"

namespace {
const char kVersion[] = TALVO_VERSION;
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

// The usage box, or the box with an error line over it; after a key, the
// program's exit status.
int usage_box(Options::Box box) {
    display::move(0, 0);
    display::erase_eop();
    char text[400];
    if (box == Options::Box::kUsage)
        std::snprintf(text, sizeof text, "%s", kUsage);
    else
        std::snprintf(text, sizeof text, "%s\n\n%s",
                      box == Options::Box::kBadComPort ? "                 ***   Bad COM port   ***"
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

bool tell_message(zTUI& tui, std::string said) {
    if (said.empty()) return false;
    zScreenArea& line = tui.area(1);
    line.hilite();
    line.rowcol(0, 0);
    line.puts(said.c_str());
    line.cleareol();
    line.normal();
    return true;
}

// Connects the service monitor once, after the radio, with the main screen
// already up: a silent instrument is asked *IDN? for seconds, and Esc stops
// that.  One that cannot be reached or is not known is said once, and TALVO
// works without it.  What it came to, for the message line once.
std::string connect_instrument(zTUI& tui) {
    const std::vector<std::string> addresses = bench.addresses();
    std::vector<std::string> answered;
    std::string said;
    for (size_t i = 0; i < addresses.size(); ++i) {
        tell_message(tui, connecting_words(addresses[i]));
        pc::the_pc().flush();
        instrument::Status s = bench.open(i);
        // An instrument that answered is one to use next time.
        if (s.ok() || s.fault == instrument::Fault::kNoProfile) answered.push_back(addresses[i]);
        // The first that did not answer is said.
        if (said.empty()) said = connected_words(addresses[i], s, {});
        // Esc stops trying the rest too.
        if (instrument_stopped(s)) break;
    }
    if (!answered.empty()) instrument::remember(start_dir, answered);
    if (said.empty() && !bench.problems().empty()) said = connected_words("", {}, bench.problems());
    disp_params();  // the panel names the instruments
    return said;
}

// A record that cannot be written is said once on the message line, where it
// stays until the next command.  True when it was said.
bool tell_record_problem(zTUI& tui) { return tell_message(tui, alignrecord.take_message()); }

// EXit: how the program ends, or kMainScreen to stay.
Next quit_flow(zTUI& tui) {
    if (data_edited == 0) {
        alignrecord.end(alignRecord::kNothingToStore);
        return Next::kEnd;
    }
    tui.area(0).cursor();
    if (!ask_warning("Quit and Save data to Radio?")) return Next::kMainScreen;
    Outcome end = the_link().tuneEnd();
    if (end == Outcome::kAcknowledged) {
        alignrecord.end(alignRecord::kStored);
        return Next::kEnd;
    }
    // Another radio on the line has been named: the main loop starts the
    // cycle again for it.
    if (end == Outcome::kOtherRadio) return Next::kMainScreen;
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
    if (ev.type != pc::kKey || (c != 'q' && c != 'Q')) return Next::kMainScreen;
    alignrecord.end(alignRecord::kNotConfirmed);
    return Next::kEndNotStored;
}
}  // namespace

bool ask_warning(const char* question) {
    zDecision ask(8, 25, question, warning_atr, 0);
    return ask.choice();
}

bool discard_confirmed() {
    if (data_edited == 0) return true;
    return ask_warning("Discard changes not stored in the radio?");
}

void show_about() {
    zNotice about(7, 18, warning_atr,
                  "            T A L V O\n"
                  "    QM-4400 Alignment Software\n"
                  "           Version " TALVO_VERSION "\n"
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

namespace {
// The band, its defaults and the radio in alignment mode: kMainScreen, or
// the cycle ends.  connected: the radio answered (Esc at the connection
// prompt goes on without it).
Next connect_radio(bool& connected) {
    if (band_box.edit_Band() != 0) return Next::kEnd;

    read_band_defaults();

    connected = false;
    switch (the_link().tuneStart()) {
        case Outcome::kAcknowledged:
            connected = true;
            break;
        case Outcome::kAbandoned:
            if (ask_warning("Do you want to Quit alignment?")) return Next::kEnd;
            break;
        default:
            return Next::kRestart;
    }

    // The main screen opens whatever became of these: a failure has been
    // shown, and another radio on the line (below) starts the cycle again.
    RadioLink& link = the_link();
    (void)link.tuneData.setFreq(curr_band);
    delay(110);
    (void)link.ModeReset();
    delay(110);
    (void)link.ToneReset();
    if (link.other_radio()) return Next::kRestart;
    return Next::kMainScreen;
}

// The menu bar, main window, message line and clock, the main screen's texts
// and panel; the record's session begins with a connected radio.
void open_main_screen(Cycle& cycle, bool connected) {
    cycle.tui = std::make_unique<zTUI>(scr_spec, msg_spec, menu_spec, kStatus, nullptr, nullptr);
    zTUI& tui = *cycle.tui;

    tui.area(0).cursoff();
    zEQ.hidemouse();
    cycle.clock = std::make_unique<zRTClock>(0, 72, menu1_atr[1]);

    draw_main_texts(tui.area(0));

    param_panel.update_cursor();
    allradiodata.init();
    disp_params();
    zEQ.showmouse();
    if (connected) alignrecord.start(the_link().serial_nr, band_info(curr_band).name, curr_file, radio_device().c_str());
}

// The main loop: each event through the menu bar, each command to its screen
// or box, until the program ends or the cycle starts again.  `said`: what
// connecting the instrument came to, for the message line first.
Next dispatch(Cycle& cycle, std::string said) {
    zTUI& tui = *cycle.tui;
    zEvent ev;
    int16_t redraw_status = 1;

    for (;;) {
        // Another radio was found on the line (and named): its session starts
        // with the cycle, the first radio's record ends here.
        if (const char* other = the_link().other_radio()) {
            alignrecord.end(alignRecord::kOtherRadio, record_name(other));
            cycle.teardown();
            return Next::kRestart;
        }
        // A Ctrl-Break pressed while the radio was awaited, now that the
        // exchange is over.
        warn_kept_break();
        if (tell_record_problem(tui)) redraw_status = 0;
        if (tell_message(tui, std::move(said))) redraw_status = 0;
        said.clear();
        display::cursor_show(true);
        int16_t ignored = 0;
        int r = tui.source(ev, ignored, redraw_status);
        switch (r) {
            case zTUI::kError:
                std::printf("Software Bug: ERROR return from tui.source#CE7\n");
                cycle.teardown();
                return Next::kEnd;
            case zTUI::kUsed:
                continue;
            case zTUI::kPass:
                redraw_status = (ev.type == pc::kMouse && ev.code == pc::kMoved) ? 0 : 1;
                // F6 aligns the whole radio by the procedure, F7 verifies it.
                if (ev.type == pc::kKey && (ev.code == pc::key::F6 || ev.code == pc::key::F7)) {
                    said = run_procedure(ev.code == pc::key::F7, allradiodata, [] { disp_params(); },
                                         [&tui](const std::string& s) {
                                             (void)tell_message(tui, s);  // shown: the main loop needs no word of it
                                             pc::the_pc().flush();
                                         });
                    disp_params();
                    param_panel.update_cursor();
                    redraw_status = 0;
                    continue;
                }
                if (param_panel.process_event(ev)) disp_params();
                continue;
            case zTUI::kClosed:
                if (ev.type == pc::kBreak) warn_break();
                break;
            case kCmdOpen:
                if (discard_confirmed()) discLoad();
                break;
            case kCmdSave: discSave(); break;
            case kCmdConfigure: {
                bool edited = data_edited != 0;
                if (configure(discard_confirmed) == Next::kRestart) {
                    // The new cycle starts from the band's defaults.
                    if (edited) alignrecord.discarded();
                    alignrecord.end(alignRecord::kRestart);
                    cycle.teardown();
                    return Next::kRestart;
                }
                break;
            }
            case kCmdExit: {
                Next next = quit_flow(tui);
                if (next != Next::kMainScreen) {
                    cycle.teardown();
                    return next;
                }
                break;
            }
            case kCmdGeneralAlignment: editGeneral(); break;
            case kCmdToneDeviation: editGenTone(); break;
            case kCmdTxPower: editAdvPower(); break;
            case kCmdTxDeviation: editAdvTxDev(); break;
            case kCmdReceive: editReceive(); break;
            case kCmdAbout: show_about(); break;
            case kCmdChanges: show_changes(); break;
            default: break;
        }
        display::cursor_show(true);
        disp_params();
        redraw_status = 1;
    }
}
}  // namespace

int exit_status(Next end, int back) {
    switch (end) {
        case Next::kEndNotStored: return kExitRadioNotStored;
        case Next::kEndAtSmallTerminal: return 1;
        default: return back;
    }
}

namespace {
Next run_cycle(RunPending& pending) {
    zCEHandler ce(crit_err_handler);

    display::set_attr(7);
    display::move(0, 0);
    display::erase_eop();

    if (pending.calibrate) {
        pending.calibrate = false;
        calibrate();
    }

    bool connected = false;
    Next next = connect_radio(connected);
    if (next != Next::kMainScreen) return next;

    Cycle cycle;
    open_main_screen(cycle, connected);
    std::string said;
    if (pending.instrument) {
        pending.instrument = false;
        said = connect_instrument(*cycle.tui);
    }
    return dispatch(cycle, std::move(said));
}
}  // namespace

Next talvo(RunPending& pending) {
    // The terminal's PC says the last words and gives the terminal back
    // before it throws; what the cycle had open goes on the way out.
    try {
        return run_cycle(pending);
    } catch (const pc::QuitAtSmallTerminal&) {
        return Next::kEndAtSmallTerminal;
    }
}

// True when an instrument is to be connected at the first main screen.
static bool setup_instrument(const std::vector<std::string>& options) {
    std::vector<std::string> addresses = options;
    for (const std::string& o : options)
        if (strcasecmp(o.c_str(), "none") == 0) {
            // No instrument this time, and none remembered for the next.
            instrument::forget_remembered(start_dir);
            addresses.clear();
            break;
        }
    if (options.empty()) addresses = instrument::read_remembered_all(start_dir);
    bench.forget();
    if (addresses.empty()) return false;
    bench.load(start_dir);
    bench.connect_later(addresses);
    return true;
}

int talvo_run(int argc, char** argv) { return talvo_run(parse_options(argc, argv)); }

int talvo_run(const Options& opt) {
    if (opt.path) return explain_path(opt);
    // getcwd allocates the buffer; it goes on every way out.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    start_dir = cwd ? cwd.get() : "";
    set_link_ui(&link_notices);
    if (!opt.record.empty()) return print_record(opt.record.c_str(), stdout, stderr);
    if (!opt.certificate.empty()) return print_certificate(opt.certificate.c_str(), opt.certificate_back, stdout, stderr);
    read_config();
    read_lead();

    // What the options set before one of them ended the program still counts.
    for (int mode : opt.modes) pc::the_pc().set_mode(mode);
    if (opt.com_port >= 0) {
        com_port = opt.com_port;
        serial_lead.clear();  // for this run; TALVO.DEV stays
    }
    if (!opt.device.empty()) serial_device = resolve_serial_device(opt.device);
    if (opt.box != Options::Box::kNone) return usage_box(opt.box);
    RunPending pending;
    pending.instrument = setup_instrument(opt.instruments);

    Next end;
    do {
        end = talvo(pending);
    } while (end == Next::kRestart);

    // The file dialog may have changed the directory; the result of going
    // back is part of the program's exit status.
    int back = cwd ? chdir(cwd.get()) : 0;
    return exit_status(end, back);
}
