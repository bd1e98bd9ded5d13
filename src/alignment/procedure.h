// The procedure of a whole radio: procedure.txt, one line a point, each a
// screen's row on a test channel and bandwidth, run in the file's order by
// F6 (align) and F7 (verify) on the main screen.
//
//   # screen  row                channel  bandwidth
//   power     "High Power"       High     Wide
//   deviation "Max. Deviation"   *        *
//
// The fields are targets.txt's: the screen's keyword, the row's label in
// double quotes, the channel (High, Mid, Low, or * for the three in that
// order) and the bandwidth (Wide, Narrow, or * for both).  General and Tone
// Alignment set all three channels from the Mid one: their rows are on Mid,
// in their own bandwidth, and * means just that.  A row whose value is one
// for both bandwidths (TX Power, Tune) is one point for *, in Wide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct screenTable;
namespace instrument {
class Targets;
}

struct ProcedurePoint {
    const screenTable* screen = nullptr;
    int row = 0;          // 1.. in the screen's table
    int16_t channel = 2;  // 1 High, 2 Mid, 3 Low
    int16_t wide = 1;     // 1 Wide, 0 Narrow
    int line = 0;         // of its file
};

struct ProcedureFile {
    std::string path;                    // the file read
    std::vector<ProcedurePoint> points;  // in order, * expanded
    std::vector<std::string> problems;   // "FILE:LINE: what is wrong"; any one stops a run
};

// The points of a procedure's text; a bad line is a problem and gives no point.
void parse_procedure(const std::string& text, const std::string& file, ProcedureFile& out);

// The workshop's procedure.txt beside TALVO.CFG when there is one (it
// replaces the shipped one whole), else the shipped one.
ProcedureFile read_procedure(const std::string& shipped, const std::string& local);

// The shipped procedure.txt: share/talvo beside the program, else the installed one.
std::string shipped_procedure_path();

// The points that apply to the band: a band that is always wide has no
// narrow points.  A point whose row has no target for the band (in the
// point's bandwidth) is a problem named by the point's file and line.
std::vector<ProcedurePoint> points_for_band(const ProcedureFile& p, const instrument::Targets& targets,
                                            const std::string& band_name, bool always_wide,
                                            std::vector<std::string>& problems);

// "High", "Mid", "Low"; "Wide", "Narrow".
const char* channel_word(int16_t channel);
const char* bandwidth_word(int16_t wide);

// "TX Deviation, DCS Deviation, Low, Narrow"; without the screen "DCS
// Deviation, Low, Narrow".
std::string point_words(const ProcedurePoint& p, bool with_screen = true);
