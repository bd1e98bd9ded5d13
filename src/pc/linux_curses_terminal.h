// The terminal as ncursesw drives it: set-up and tear-down, the cells put
// out in their characters and colours, the cursor, the bell.  Input is not
// read through curses (the PC reads the bytes itself), so no curses header
// reaches anyone but this class's source.
#pragma once

#include <cstdint>
#include <string>

#include "pc/renderer.h"
#include "pc/termstyle.h"

namespace pc {

class CursesTerminal : public RenderSink {
public:
    CursesTerminal() = default;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;
    ~CursesTerminal() override { close(); }

    // Takes over the terminal on standard input and output.  False, with the
    // reason in `error`, when there is none that curses can drive.
    bool open(std::string& error);
    // Gives the terminal back as it was found.  Safe to call twice.
    void close();
    bool is_open() const { return open_; }

    // What undoes everything open() did to the terminal, for a signal
    // handler to write when nothing else may be called.
    const std::string& reset_sequence() const { return reset_; }
    // What takes the terminal over again after a stop (job control).
    const std::string& resume_sequence() const { return resume_; }

    // The terminal's size changed to rows x cols.
    void resize(int rows, int cols);
    int rows() const;
    int cols() const;
    bool utf8() const { return utf8_; }
    ColourDepth depth() const { return depth_; }

    // Shows a text of its own in place of the cells (centred lines).
    void show_message(const std::string& text);
    void bell();

    void clear() override;
    void put(int row, int col, const Cell* cells, int count) override;
    void cursor(int row, int col, bool visible, int shape) override;
    void refresh() override;

private:
    short pair_of(int16_t fg, int16_t bg);
    void write_raw(const std::string& s);

    bool open_ = false;
    bool utf8_ = true;
    ColourDepth depth_ = ColourDepth::kMono;
    void* screen_ = nullptr;  // SCREEN*
    short pairs_[16][8] = {};
    short next_pair_ = 1;
    int max_pairs_ = 0;
    int cur_row_ = 0, cur_col_ = 0, cur_shape_ = 0;
    bool cur_visible_ = false;
    int shown_shape_ = -1;
    std::string shape_seq_[2];  // terminfo Ss for underline and block, when the terminal has it
    std::string reset_;
    std::string resume_;
};

}  // namespace pc
