// TALVO.INS beside TALVO.CFG: the address of the instrument that answered
// last, one line, used at the next start.
#pragma once

#include <string>

namespace instrument {

extern const char kInsFile[];  // "TALVO.INS"

// The remembered address, or "" when there is none (no file, an empty or
// overlong line).
std::string read_remembered(const std::string& cfg_dir);
// Writes the address as a new file renamed into place; false when it could not.
bool remember(const std::string& cfg_dir, const std::string& address);
// Removes the file; true when it is gone (also when it was never there).
bool forget_remembered(const std::string& cfg_dir);

}  // namespace instrument
