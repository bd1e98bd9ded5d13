// The PC the program was written for: 80x25 text cells, BIOS keys and mouse,
// a clock in hundredths, the speaker and one serial line.  One object realises
// it; the terminal build uses the Linux one, tests use the headless one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pc {

constexpr int kRows = 25;
constexpr int kCols = 80;

// One character cell: code page 437 character and IBM attribute byte
// (background high nibble, foreground low nibble, bit 7 blink).
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// The video memory and the hardware cursor.  The cells are the truth; the
// terminal renderer copies changed cells out.
struct Video {
    Cell cells[kRows][kCols];
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_visible = true;
    int cursor_shape = 0;  // 0 underline, 1 block

    Cell& at(int row, int col) { return cells[row][col]; }
    const Cell& at(int row, int col) const { return cells[row][col]; }
    bool inside(int row, int col) const { return row >= 0 && row < kRows && col >= 0 && col < kCols; }
    void put(int row, int col, uint8_t ch, uint8_t attr) {
        if (inside(row, col)) cells[row][col] = Cell{ch, attr};
    }
    void clear(uint8_t attr = 0x07) {
        for (auto& r : cells)
            for (auto& c : r) c = Cell{' ', attr};
    }
    // Text of a row, columns [col, col+len), as plain bytes (for tests and dumps).
    std::string text(int row, int col = 0, int len = kCols) const;
    // The whole screen as 25 lines of text.
    std::string dump() const;
};

// BIOS keyboard words (scan code high, ASCII low).
namespace key {
constexpr uint16_t Esc = 0x011B, Enter = 0x1C0D, Space = 0x3920, Backspace = 0x0E08, Tab = 0x0F09,
                   ShiftTab = 0x0F00, Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00,
                   PgUp = 0x4900, PgDn = 0x5100, Home = 0x4700, End = 0x4F00, Ins = 0x5200,
                   Del = 0x5300, CtrlLeft = 0x7300, CtrlRight = 0x7400, CtrlHome = 0x7700,
                   CtrlEnd = 0x7500, CtrlPgUp = 0x8400, CtrlPgDn = 0x7600, F1 = 0x3B00, F2 = 0x3C00,
                   F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00, F6 = 0x4000, F7 = 0x4100, F8 = 0x4200,
                   F9 = 0x4300, F10 = 0x4400, AltA = 0x1E00, AltB = 0x3000, AltC = 0x2E00,
                   AltD = 0x2000, AltE = 0x1200, AltF = 0x2100, AltG = 0x2200, AltH = 0x2300,
                   AltI = 0x1700, AltJ = 0x2400, AltK = 0x2500, AltL = 0x2600, AltM = 0x3200,
                   AltN = 0x3100, AltO = 0x1800, AltP = 0x1900, AltQ = 0x1000, AltR = 0x1300,
                   AltS = 0x1F00, AltT = 0x1400, AltU = 0x1600, AltV = 0x2F00, AltW = 0x1100,
                   AltX = 0x2D00, AltY = 0x1500, AltZ = 0x2C00;
// The BIOS word of a printable ASCII character (its scan code in the high byte,
// as the PC keyboard gives it), or of Ctrl+letter for codes 1..26.
uint16_t of_char(uint8_t ascii);
// Alt+letter ('a'..'z' or 'A'..'Z'), 0 for anything else.
uint16_t alt_of(uint8_t letter);
}  // namespace key

// Input events as the toolkit sees them.
enum : int16_t { kMouse = 1, kKey = 2, kTimer = 4, kBreak = 8 };
enum : int16_t { kMoved = -1, kLeftDown = -2, kLeftUp = -3, kRightDown = -4, kRightUp = -5 };

struct Input {
    int16_t type = 0;     // kMouse, kKey or kBreak
    int16_t code = 0;     // key: BIOS word; mouse: kMoved .. kRightUp
    int16_t col = 0;      // mouse: screen column
    int16_t row = 0;      // mouse: screen row
    int16_t buttons = 0;  // mouse: bit 0 left, bit 1 right held; key: shift state
};

// What the BIOS serial service and the UART gave, on one serial line.
// Line status bits as the UART reports them.
namespace lsr {
constexpr uint8_t DataReady = 0x01, Overrun = 0x02, Parity = 0x04, Framing = 0x08, Break = 0x10,
                  THRE = 0x20, TEMT = 0x40, Timeout = 0x80;
}

class SerialLine {
public:
    virtual ~SerialLine() = default;
    // Open the device if it is not open, apply 9600 8N2 raw with DTR and RTS
    // on.  Returns true when the line is ready; on false error_text() says why.
    virtual bool setup() = 0;
    // Line status: lsr bits (DataReady when a byte waits, THRE|TEMT when the
    // transmitter can take a byte, error bits for the byte at the head).
    virtual uint8_t status() = 0;
    // Take one received byte; returns the line status bits of that receive
    // (Timeout when nothing was there).
    virtual uint8_t receive(uint8_t& byte) = 0;
    // Hand one byte to the transmitter.  False when the line has failed.
    virtual bool transmit(uint8_t byte) = 0;
    // A descriptor to poll for readability, or -1 (headless).
    virtual int poll_fd() const { return -1; }
    // Why the last setup or transfer failed, in words for the technician.
    virtual std::string error_text() const { return {}; }
    // How often the device has been opened: a new count is a line found
    // again after it was lost (a lead pulled and plugged in).
    virtual unsigned opens() const { return 0; }
    // Work the line does once it has been quiet for a while (a trace writes
    // out the burst it collected): the clock time from which the waits are to
    // call idle(), or -1 when there is none.
    virtual int32_t idle_due() const { return -1; }
    virtual void idle() {}
};

// One more descriptor a wait of the PC watches (an instrument's connection).
struct Watch {
    int fd;        // none when negative
    short events;  // POLLIN, POLLOUT; a hang-up or error wakes it too
};

// The PC.  Everything the program does to the outside goes through here.
class Pc {
public:
    virtual ~Pc() = default;

    Video video;

    // Hundredths of a second since start.
    virtual int32_t clock() = 0;

    // The one wait: write out the changed cells, then block until (if
    // `input`) an input event is ready, (if `serial`) a byte is ready on the
    // serial line, or the clock reaches `deadline` (a negative deadline waits
    // without limit).  Calls on_second whenever the wall-clock second changes
    // meanwhile.  Returns what woke it.  A wait that watches neither input
    // nor serial is a plain sleep to the deadline.  `also` is one more
    // descriptor the same wait watches (an instrument's connection), so that
    // a wait for an instrument still sees the keyboard.
    enum Wake { kTimedOut = 0, kInputReady = 1, kSerialReady = 2, kWatchReady = 3 };
    virtual Wake wait(int32_t deadline, bool serial, bool input = true, Watch also = Watch{-1, 0}) = 0;

    // Non-blocking input.
    virtual bool input_pending() = 0;
    virtual bool read_input(Input& ev) = 0;

    // The speaker: a tone of about `ms` milliseconds (a bell on a terminal,
    // after which the call waits out the tone's length); 0 sounds the bell
    // and returns at once.
    virtual void beep(int ms) = 0;

    // The serial line the radio is on.
    virtual SerialLine& serial() = 0;

    // Set the video mode (-v): a terminal has none, so clear and reset.
    virtual void set_mode(int mode) = 0;

    // Write out the changed cells now.
    virtual void flush() = 0;

    // The wall-clock time of day for the on-screen clock: seconds since midnight.
    virtual int32_t time_of_day() = 0;

    // Drawn by the on-screen clock when the second changes; empty when no clock.
    std::function<void()> on_second;
};

// Thrown out of a wait when the technician quits at the message that the
// terminal is too small: the last words have been said and the terminal
// given back.  The shell ends the program with it (status 1).
struct QuitAtSmallTerminal {};

// The one PC of the program.
Pc& the_pc();
void set_pc(Pc* pc);

}  // namespace pc
