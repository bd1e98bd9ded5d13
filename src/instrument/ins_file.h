// TALVO.INS beside TALVO.CFG: the addresses of the instruments that
// answered last, one a line in their order, used at the next start.
#pragma once

#include <string>
#include <vector>

namespace instrument {

extern const char kInsFile[];  // "TALVO.INS"

// The remembered address, or "" when there is none (no file, an empty or
// overlong line).
std::string read_remembered(const std::string& cfg_dir);
// Every remembered address, in order (blank lines skipped), at most `most`.
std::vector<std::string> read_remembered_all(const std::string& cfg_dir, size_t most = 4);
// Writes the address as a new file renamed into place; false when it could not.
bool remember(const std::string& cfg_dir, const std::string& address);
bool remember(const std::string& cfg_dir, const std::vector<std::string>& addresses);
// Removes the file; true when it is gone (also when it was never there).
bool forget_remembered(const std::string& cfg_dir);

}  // namespace instrument
