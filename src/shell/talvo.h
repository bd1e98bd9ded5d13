// Program entry, start-up and main loop.
#pragma once

#include <cstdint>

#include "shell/next.h"
#include "shell/options.h"

// main() of the program: sets up the terminal PC and runs the cycles.
int talvo_main(int argc, char** argv);
// The program's own main on whatever PC is current (tests call it headless).
int talvo_run(int argc, char** argv);
int talvo_run(const Options& opt);

// What a run still has to do when a cycle starts: the clock calibration (at
// the first cycle) and the service monitor's connection (at the first main
// screen).  The cycle that does one clears it.
struct RunPending {
    bool calibrate = true;
    bool instrument = false;
};
// One cycle: the band box, the radio greeted, the main screen and its
// commands.  kRestart, or how the program ends (never kMainScreen).
Next talvo(RunPending& pending);
void show_about();
// A yes/no question where the quit question stands, in the warning colours.
bool ask_warning(const char* question);
// True when nothing sent to the radio would be lost, or the technician agrees
// to lose it; the record says "discarded" only where they are then lost.
bool discard_confirmed();
void warn_break();
