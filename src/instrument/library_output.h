// A library call kept off the terminal: what the library writes to standard
// error while it runs is caught instead (and kept as words for a message),
// and a SIGPIPE it raises on a dropped connection is swallowed.  The program
// is single-threaded, so nothing else writes to standard error meanwhile.
#pragma once

#include <functional>
#include <string>

namespace instrument {

// Runs `call` with standard error caught; returns what it wrote (without
// its line ends), empty when nothing.
std::string quietly(const std::function<void()>& call);

}  // namespace instrument
