// What a step of the shell leaves the program to do next: the one result of
// the shell's own functions, from a command on the main screen up to the end
// of a cycle, and from it the program's exit status.
#pragma once

enum class Next {
    kMainScreen,          // go on at the main screen: open it, or stay on it
    kRestart,             // the cycle starts again at the band box
    kEnd,                 // the program ends
    kEndNotStored,        // it ends although the radio did not confirm the end of alignment
    kEndAtSmallTerminal,  // the technician quit at the message that the terminal is too small
};

// The exit status after "quit anyway" when the radio did not confirm the end
// of alignment: its new values last only until it is switched off.
constexpr int kExitRadioNotStored = 3;

// The program's exit status when its last cycle ended with `end`; `back` is
// the result of going back to the directory it was started in.
int exit_status(Next end, int back);
