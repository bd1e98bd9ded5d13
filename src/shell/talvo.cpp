#include "shell/talvo.h"

int talvo_main(int, char**) { return 0; }
