// The alignment screens' common construction: a pop-up list of rows over the
// main screen, the highlighted row's instruction on the message line, Page
// Up / Page Down stepping the row's value, RETURN typing it in place, the
// row redrawn after each action, Esc, the right button or F1 to leave.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "alignment/autoAlign.h"
#include "link/frames.h"
#include "link/radio.h"
#include "state/radioValues.h"
#include "state/session.h"
#include "toolkit/zTypes.h"

class allRadioData;
class zMenu;
class zScreenArea;
struct recordChange;

// Index 0..2 of the current test channel.
int chIndex(int16_t channel);

// One row of an alignment screen: the value it steps (its label, limits,
// editor width and field are the table of values'), its hot letter and its
// instruction on the message line.  A screen is a table of these.
struct screenRow {
    valueId value;
    int8_t hot;          // the hot letter's position in the label
    const char* prompt;
    bool alias = false;  // labelled with the value's other label ("High Power")
};

// Where a screen's rows find their values: General and Tone keep the radio
// on the middle channel in wide (the other channels and the narrow values
// follow); the others use the test channel and the bandwidth of the panel.
enum class rowsOn { kMidWide, kTestChannel };

// A screen's table: its name in targets.txt, its rows, how wide the row
// texts are, and where the rows find their values.
struct screenTable {
    const char* name;  // general, tone, power, deviation, receive
    std::span<const screenRow> rows;
    int width;         // a row's text, label and value
    rowsOn on;
    const char* title;  // as the record and the procedure name the screen ("TX Deviation")
};

// A row's label, as the table of values names it.
const char* rowLabel(const screenRow& row);
// The value of `row` in `d` as the screen of `on` steps it: the entry of the
// bandwidth it is stepped in, and its field (null where it has none).
const radioValue& rowValue(const screenRow& row, rowsOn on, int16_t wide);

class alignScreen {
public:
    // How the technician asked to change a row; an automatic alignment
    // sets a value (kSet).
    enum Change { kEdit, kUp, kDown, kSet };

    // One row action as it goes: how it was asked for, and what became of
    // it, which is its result.
    struct Act {
        Change how;
        int16_t to = 0;        // kSet: the value asked for
        bool givenUp = false;  // a command was given up with Esc: the rest of the action sends nothing
        bool taken = false;    // the radio took a value of the action
    };

    // The value a row steps as the screen stands, and its entry in the table
    // of values; `why` when the row cannot be measured as it stands (what the
    // technician must do first).  Finding it sends nothing.
    struct Binding {
        int16_t* value = nullptr;
        const radioValue* what = nullptr;
        const char* why = nullptr;
    };

    alignScreen(const screenTable& table, allRadioData& d);
    virtual ~alignScreen();

    static constexpr int kLabelWidth = 17;  // a row's text before its value

    // Formats the rows, opens the list with its title, runs start(), serves
    // row actions until the technician leaves, runs end() and closes.  The
    // alignment record names the screen by its table's title.
    void run(const char* title);

    // What became of a row run automatically: F5, a row of F6 or F7, a point
    // of the procedure.
    struct RowRun {
        enum Kind {
            kNone,      // the row steps no value and is not measured (Volume on a screen without it)
            kRan,       // `o` says how it went
            kSkipped,   // it cannot be measured as it stands: `why`
            kNoTarget,  // no line in targets.txt
        };
        Kind kind = kNone;
        autoOutcome o;
        const instrument::Target* target = nullptr;
        const radioValue* what = nullptr;
        int16_t value = 0;  // before the run, as the screen shows it
        const char* why = nullptr;
        std::string name;   // as the messages name it: "TX Power, Wide"
    };

    // Opens the screen as run() does, runs `rows` one after the other as F5
    // runs a row and closes it.  `point(i)` leads the message line for the
    // i-th row ("Point 12 of 44: TX Deviation, DCS Deviation, Low, Narrow");
    // `done(i, run)` hears how each went and says whether to go on (an
    // instrument's fault has had its notice, and closed the instrument).  False
    // when an Esc typed between two rows stopped it (before row i, which
    // `stopped_at` gets).
    bool run_rows(const char* title, const std::vector<int>& rows, bool verify,
                 const std::function<autoRow::Lead(size_t)>& point,
                 const std::function<bool(size_t, const RowRun&)>& done, size_t& stopped_at);

protected:
    // Prints row's value into its row text; rows outside the list change
    // nothing.  By default the bound value, left-aligned in its editor's width.
    virtual void format(int row);
    virtual void start() {}
    // The row action for row (1..N): by default the row's value stepped and
    // sent alone (step_value).
    virtual void action(int row, Act& a) { step_value(row, a); }
    // The plain action of a row: its value (bind) changed as asked and sent;
    // false when there was nothing to send.
    bool step_value(int row, Act& a);
    virtual void end() {}
    // The screen's name in targets.txt (general, tone, power, deviation,
    // receive).
    const char* autoName() const { return table_.name; }
    // The value of row (1..N) as the screen stands, for the automatic
    // alignment: by default the row's value in the data set.
    virtual Binding bind(int row);
    // The text of row (1..N), to format its value into from column 17.
    char* text(int row) { return texts_.at(static_cast<size_t>(row - 1)).data(); }
    int textSize() const { return table_.width + 1; }

    // The common part of a row action: v stepped by one, or typed in a field
    // of `width` at screen row row + 5, column `col`.  Values stop at their
    // ends: a step beyond 0 or max rings the bell, the editor takes only a
    // number from 0 to max, and Esc leaves the editor with the value as it
    // was.  False in those cases: v is unchanged and nothing is to be sent.
    // kSet sets v to the value asked for (within 0..max).
    bool change(int16_t& v, int row, const Act& a, int16_t max, int16_t width, int col = kValueCol);
    // The same within the limits and the editor width of `what`.
    bool change(int16_t& v, int row, const Act& a, const radioValue& what, int col = kValueCol) {
        return change(v, row, a, what.max, what.width, col);
    }

    // One value of a row sent to the radio with the live tuning command.
    struct ValueStep {
        int row;                  // the row whose action sends it; its label names the value
        const radioValue* what;   // the value, of the bandwidth it is sent for
        int16_t before;           // the value as the radio holds it
        int16_t* value = nullptr; // where it is held, when not in the data set (the volume)
    };
    // Every value step of the screens goes out here, on the test channel the
    // radio is on (d_.channel): the value of that channel, with the
    // selector, translation and adjusted flag of `what`; the result says
    // what became of it.  The command is repeated while the radio does not
    // take it.  A value the radio takes gets its adjusted flag and makes the
    // data edited; one it does not take (or one given up) goes back to
    // `before`, so that the row, a saved file and the record say what the
    // radio holds.
    Outcome sendStep(Act& a, const ValueStep& step);
    // The same for a value of the data set; what became of it is the action's
    // (a.taken, a.givenUp).
    void sendValue(Act& a, int row, const radioValue& what, int16_t before) {
        (void)sendStep(a, {.row = row, .what = &what, .before = before});  // told by `a`
    }
    // The value of the current test channel in the data set.
    int16_t& valueOf(const radioValue& what) const;

    // Any other command of a row action: a channel switch, a tone, code or
    // signalling frame, a reset.  Once a command of the action has been given
    // up with Esc (on the port notice or while the radio was awaited), the
    // rest of the action sends nothing, so one Esc ends it; its value steps
    // are then abandoned.  False when the command was not sent for that
    // reason: what the screen remembers of the radio's state must not change.
    template <class Send>
    bool command(Act& a, Send&& send) {
        if (a.givenUp) return false;
        a.givenUp = given_up(send());
        return true;
    }
    // A frame of a row action (link/frames.h), sent once with its checksum;
    // whether the radio took it is not looked at.
    bool sendFrame(Act& a, const frames::Frame& frame);
    // The channel switch of a row action (setToChFreq).
    bool toChannel(Act& a);

    static constexpr int kListRow = 5, kListCol = 20, kValueCol = 39;

    allRadioData& d_;

private:
    const screenTable& table_;
    // The list built from the table: the row texts, their pointers, prompts
    // and hot letters, every row allowed.
    std::vector<std::vector<char>> texts_;
    std::vector<const char*> items_, prompts_;
    std::vector<int16_t> hot_;
    zMenuData rows_;
    zBitVec16 allowed_;
    const char* name_ = "";
    zMenu* menu_ = nullptr;
    zScreenArea* message_ = nullptr;

    // One action of a row, as a key asks for it (or kSet to `to`): the
    // action, the record's step, the data edited, the row redrawn; what
    // became of it.
    Act rowAction(int row, Change how, int16_t to = 0);

    // F5 (the highlighted row), F6 (every row with a target), F7 (verify them).
    void autoKey(uint16_t key);
    // One row run automatically with `runner`: the row's known state, the
    // search or the check, its bandwidth put back, its record line; `point`
    // leads its messages when it is a point of the procedure.
    RowRun autoRun(int row, bool verify, autoAlign& runner, const autoRow::Lead& point = {});
    // The list opened on the message line, as run() and run_rows() show it,
    // and its start(); close() runs end() and takes both away.
    void open(const char* title);
    // An instrument's fault in a run: told until a key; the instrument is closed.
    void fault_notice(const autoOutcome& o);
    void close();
    std::unique_ptr<zScreenArea> message_area_;
    std::unique_ptr<zMenu> menu_owned_;
    // What an automatic run needs of a row (bound_ is its binding): false
    // when it steps no value as it stands (bound_.why says why, when it could).
    bool describe(int row, autoRow& r);
    // The target of the row described last, or null.
    const instrument::Target* targetOf(const std::string& band) const;
    // The record's line of a run, or of a row skipped (bound_.why says why).
    void recordRun(int row, const instrument::Target* t, const autoOutcome& o, bool verify,
                   bool skipped = false) const;
    // The radio back on bandwidth `wide` after a row that switched it.
    void restoreBand(int16_t wide);
    // The row's label: its text before the value.
    std::string label(int row) const;
    // On the message line.
    void say(const std::string& text);
    Binding bound_;  // the row of the automatic run

    // The alignment record's line of a value step.
    void record(const ValueStep& step, int16_t to, bool taken) const;
};

// A row's hot key: the letter of its label at `pos`, with the position (the
// list's hot-key word, position high, letter low).
constexpr int16_t hotLetter(const char* label, int pos) { return static_cast<int16_t>(pos << 8 | label[pos]); }

// A row's value printed from position 17 of its row text, after the label.
void alignFormat(char* text, int size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Clamps a value derived for another channel or bandwidth to 0..max.
int16_t alignClamp(int value, int16_t max);

