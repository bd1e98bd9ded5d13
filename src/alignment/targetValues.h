// Which radio values a line of targets.txt is the target of.  A line names
// a row of a screen; the row steps one value of the table of values (or one
// per bandwidth), and another screen's row may step the same value: General
// "SQ Wide" and Receive "Squelch" in wide are one value with one target.
#pragma once

#include <string>
#include <vector>

struct radioValue;

// The values that screen's row steps in bandwidth bw (1 wide, 0 narrow, -1
// both), by their target names; empty when the screen (general, tone,
// power, deviation, receive) has no such row.  General and Tone align the
// wide values (the narrow ones follow them).
std::vector<std::string> target_values(const std::string& screen, const std::string& row, int bw);

// A value's name among the targets: its label, with the bandwidth where the
// value has one ("TX Power", "Max. Deviation, narrow").
std::string target_value_name(const radioValue& v);
