// A shell result in a failed expectation, by its name.
#pragma once

#include <ostream>

#include "shell/next.h"

inline void PrintTo(Next n, std::ostream* os) {
    static const char* const kNames[] = {"kMainScreen", "kRestart", "kEnd", "kEndNotStored", "kEndAtSmallTerminal"};
    int i = static_cast<int>(n);
    if (i >= 0 && i < 5)
        *os << "Next::" << kNames[i];
    else
        *os << "Next(" << i << ")";
}
