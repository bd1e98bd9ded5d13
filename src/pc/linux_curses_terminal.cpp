#include "pc/linux_curses_terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <vector>

#include <ncursesw/curses.h>

#include "pc/cp437.h"

namespace pc {

namespace {
// xterm mouse: report every motion, buttons and releases, in the SGR format
// (the old one cannot tell a move from a release reliably).
constexpr char kMouseOn[] = "\033[?1003h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1003l\033[?1006l";

std::string cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}
}  // namespace

bool CursesTerminal::open(std::string& error) {
    if (open_) return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return false;
    }
    // Only the character type follows the user's locale: numbers in files and
    // on the screen keep their decimal point whatever the language.
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    SCREEN* scr = newterm(nullptr, stdout, stdin);
    if (scr == nullptr) {
        const char* term = getenv("TERM");
        error = std::string("cannot drive the terminal \"") + (term ? term : "") +
                "\": set TERM to the terminal's type (for example xterm-256color)";
        return false;
    }
    screen_ = scr;
    set_term(scr);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    // The input is read by the PC, not by curses: never hold output back for it.
    typeahead(-1);
    scrollok(stdscr, FALSE);

    depth_ = ColourDepth::kMono;
    if (has_colors() && start_color() == OK) {
        depth_ = COLORS >= 16 ? ColourDepth::k16 : ColourDepth::k8;
        max_pairs_ = COLOR_PAIRS;
    }
    std::memset(pairs_, 0, sizeof pairs_);
    next_pair_ = 1;

    std::string ss = cap("Ss");
    if (!ss.empty()) {
        // DECSCUSR 3 blinking underline, 1 blinking block: the PC's two cursors.
        shape_seq_[0] = tiparm(ss.c_str(), 3);
        shape_seq_[1] = tiparm(ss.c_str(), 1);
    }
    reset_ = kMouseOff + cap("Se") + cap("sgr0") + cap("cnorm") + cap("rmcup");
    resume_ = cap("smcup") + kMouseOn;

    erase();
    wnoutrefresh(stdscr);
    doupdate();
    write_raw(kMouseOn);
    open_ = true;
    shown_shape_ = -1;
    return true;
}

void CursesTerminal::close() {
    if (!open_) return;
    open_ = false;
    write_raw(kMouseOff);
    if (!shape_seq_[0].empty()) write_raw(cap("Se"));
    curs_set(1);
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
}

void CursesTerminal::write_raw(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(STDOUT_FILENO, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal is gone: nothing more to say to it
        done += static_cast<size_t>(n);
    }
}

void CursesTerminal::resize(int rows, int cols) {
    if (open_) resizeterm(rows, cols);
}

int CursesTerminal::rows() const { return LINES; }
int CursesTerminal::cols() const { return COLS; }

void CursesTerminal::bell() {
    if (open_) beep();
}

short CursesTerminal::pair_of(int16_t fg, int16_t bg) {
    short& p = pairs_[fg & 15][bg & 7];
    if (p == 0 && next_pair_ < max_pairs_) {
        init_pair(next_pair_, fg, bg);
        p = next_pair_++;
    }
    return p;  // 0 (the terminal's default colours) when the pairs run out
}

void CursesTerminal::clear() {
    if (!open_) return;
    erase();
    clearok(curscr, TRUE);
    // The terminal may have been reset behind curses' back (a stop and
    // continue): say the cursor's visibility and shape again.
    curs_set(1);
    curs_set(0);
    shown_shape_ = -1;
}

void CursesTerminal::put(int row, int col, const Cell* cells, int count) {
    if (!open_) return;
    for (int i = 0; i < count; ++i) {
        TermStyle st = term_style(cells[i].attr, depth_);
        attr_t a = A_NORMAL;
        if (st.bold) a |= A_BOLD;
        if (st.blink) a |= A_BLINK;
        if (st.reverse) a |= A_REVERSE;
        short pair = depth_ == ColourDepth::kMono ? 0 : pair_of(st.fg, st.bg);
        uint8_t ch = cells[i].ch;
        wchar_t wc[2] = {utf8_ ? static_cast<wchar_t>(cp437::kUnicode[ch]) : static_cast<wchar_t>(cp437::to_ascii(ch)),
                         0};
        cchar_t cc;
        setcchar(&cc, wc, a, pair, nullptr);
        // The bottom right cell reports an error (the cursor cannot go past it) but is drawn.
        mvwadd_wch(stdscr, row, col + i, &cc);
    }
}

void CursesTerminal::cursor(int row, int col, bool visible, int shape) {
    cur_row_ = row;
    cur_col_ = col;
    cur_visible_ = visible;
    cur_shape_ = shape ? 1 : 0;
}

void CursesTerminal::refresh() {
    if (!open_) return;
    bool shaped = !shape_seq_[0].empty();
    if (cur_visible_) {
        leaveok(stdscr, FALSE);
        wmove(stdscr, cur_row_, cur_col_);
        // Without a shape sequence, "very visible" is the nearest to a block.
        curs_set(shaped || cur_shape_ == 0 ? 1 : 2);
    } else {
        leaveok(stdscr, TRUE);
        curs_set(0);
    }
    wnoutrefresh(stdscr);
    doupdate();
    if (shaped && cur_visible_ && shown_shape_ != cur_shape_) {
        write_raw(shape_seq_[cur_shape_]);
        shown_shape_ = cur_shape_;
    }
}

void CursesTerminal::show_message(const std::string& text) {
    if (!open_) return;
    erase();
    clearok(curscr, TRUE);
    // Wrapped to the width there is, centred on the screen there is.
    std::vector<std::string> lines;
    int width = COLS > 0 ? COLS : 1;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        while (static_cast<int>(para.size()) > width) {
            size_t cut = para.rfind(' ', static_cast<size_t>(width));
            if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(width);
            lines.push_back(para.substr(0, cut));
            para.erase(0, cut + (cut < para.size() && para[cut] == ' ' ? 1 : 0));
        }
        lines.push_back(para);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    int top = (LINES - static_cast<int>(lines.size())) / 2;
    if (top < 0) top = 0;
    for (size_t i = 0; i < lines.size() && top + static_cast<int>(i) < LINES; ++i) {
        int left = (width - static_cast<int>(lines[i].size())) / 2;
        mvaddnstr(top + static_cast<int>(i), left < 0 ? 0 : left, lines[i].c_str(), width);
    }
    leaveok(stdscr, TRUE);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    shown_shape_ = -1;
}

}  // namespace pc
