// Program entry, start-up and main loop.
#pragma once

#include <cstdint>

#include "shell/options.h"

// main() of the program: sets up the terminal PC and runs the cycles.
int talvo_main(int argc, char** argv);
// The program's own main on whatever PC is current (tests call it headless).
int talvo_run(int argc, char** argv);
int talvo_run(const Options& opt);
// The exit status after "quit anyway" when the radio did not confirm the end
// of alignment: its new values last only until it is switched off.
constexpr int kExitRadioNotStored = 3;
int16_t talvo();
[[noreturn]] void show_usage(int16_t code);
void show_about();
// A yes/no question where the quit question stands, in the warning colours.
bool ask_warning(const char* question);
// True when nothing sent to the radio would be lost, or the technician agrees
// to lose it; the record says "discarded" only where they are then lost.
bool discard_confirmed();
void warn_break();
