/*
 * Passes the command line to talvo_main, whose result becomes the exit status.
 */
#include "shell/talvo.h"

int main(int argc, char** argv) { return talvo_main(argc, argv); }
