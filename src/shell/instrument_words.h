// The message line's words for the service monitor connected at start: while
// it is tried, and what came of it.  Each fits the 80 columns of the line.
#pragma once

#include <string>
#include <vector>

#include "instrument/session.h"

// " Connecting to <address> ...": the address as given, its end cut when the
// line would be longer than 80 columns (the " ..." says it is going on).
std::string connecting_words(const std::string& address);

// What the attempt came to: "" when the instrument answered and everything
// read, the first thing that did not read (profiles, targets) when it
// answered, else " Instrument <address>: <why>; working without it" (Esc
// while it was tried: "stopped").
std::string connected_words(const std::string& address, const instrument::Status& s,
                            const std::vector<std::string>& problems);
// Whether the attempt was stopped with Esc.
bool instrument_stopped(const instrument::Status& s);
