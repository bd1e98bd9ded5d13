// The line handling that the profile and targets files share.
#pragma once

#include <string>
#include <vector>

namespace instrument {

// The lines of `text` (LF or CR LF ends).
std::vector<std::string> lines_of(const std::string& text);
// Without blanks and tabs at either end.
std::string trim(const std::string& s);
// The line up to its comment: a '#' at the start or after a blank or tab.
std::string strip_comment(const std::string& line);
// A whole number from lo to hi, digits alone (a '-' before them for a negative one).
bool parse_whole(const std::string& s, long lo, long hi, int& out);
// A finite number as strtod reads it, nothing after it.
bool parse_number(const std::string& s, double& out);
// The fields of a line: blank-separated, "quoted" fields may hold blanks
// (quoted[i] says which were); a '#' outside quotes starts a comment.  False
// with `error` for a quote not closed or not followed by a blank.
bool fields_of(const std::string& line, std::vector<std::string>& out, std::vector<bool>& quoted, std::string& error);
// The file's text (at most 1 MB); false with "PATH: why" in `error`.
bool read_text_file(const std::string& path, std::string& text, std::string& error);

}  // namespace instrument
