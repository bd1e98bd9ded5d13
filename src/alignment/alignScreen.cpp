/*
 * Runs a pop-up list of radio values and sends each change to the radio as it is made. A key read
 * in run() becomes a call of rowAction(), which passes an Act through action(), change() and
 * sendStep() and then redraws the row. The Act collects what became of the commands, and once one
 * is given up the later ones in that action are not sent. The data set is written first and put
 * back if the radio does not take the value, so the two stay in step. open() must come before any
 * row action and close() after the last, since the list and the message line exist only between
 * them.
 */
#include "alignment/alignScreen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "alignment/screens.h"
#include "state/alignRecord.h"
#include "state/allRadioData.h"
#include "link/radio.h"
#include "link/radio_link.h"
#include "link/tuneDataFormat.h"
#include "pc/pc.h"
#include "toolkit/colours.h"
#include "state/globals.h"
#include "toolkit/display.h"
#include "toolkit/zMenu.h"
#include "toolkit/zScreenArea.h"
#include "widgets/Number_editor.h"

// The alias is used only if the row asks for it and the value has one; otherwise the name stands.
const char* rowLabel(const screenRow& row) {
    const radioValue& v = radio_value(row.value);
    return row.alias && v.alias ? v.alias : v.name;
}

const radioValue& rowValue(const screenRow& row, rowsOn on, int16_t wide) {
    const radioValue& v = radio_value(row.value);
    // Screens fixed to the middle channel in wide ignore `wide` and use the entry as the table
    // gives it.
    return on == rowsOn::kMidWide ? v : v.forBand(wide != 0);
}

alignScreen::alignScreen(const screenTable& table, allRadioData& d)
    : d_(d), table_(table), rows_{0, nullptr, nullptr, nullptr} {
    const size_t n = table.rows.size();
    texts_.reserve(n);
    for (const screenRow& r : table.rows) {
        // The label, then blanks to the text's width; the value goes in at 17.
        std::vector<char> t(static_cast<size_t>(table.width) + 1, ' ');
        // The terminator is set before the copy, which is limited to the width, so a label that is
        // too long is cut and the text still ends.
        t.back() = '\0';
        const char* label = rowLabel(r);
        std::memcpy(t.data(), label, std::min(std::strlen(label), static_cast<size_t>(table.width)));
        texts_.push_back(std::move(t));
        // The list reads these buffers directly and format() writes into them, so a row's buffer
        // must not be replaced or resized while the screen lives.
        items_.push_back(texts_.back().data());
        prompts_.push_back(r.prompt);
        hot_.push_back(hotLetter(label, r.hot));
    }
    // Built after the loop because it points into the vectors, and a later push_back could move
    // their contents.
    rows_ = zMenuData{static_cast<int16_t>(n), items_.data(), prompts_.data(), hot_.data()};
    // One bit for each row from bit 0: five rows give 31, bits 0 to 4. The 16-bit set limits a
    // screen to 16 rows.
    allowed_ = zBitVec16(static_cast<uint16_t>((1u << n) - 1));
}

alignScreen::~alignScreen() = default;

alignScreen::Binding alignScreen::bind(int row) {
    if (row < 1 || row > rows_.count) return {};
    const radioValue& v = rowValue(table_.rows[static_cast<size_t>(row - 1)], table_.on, d_.wide);
    // Index 1 is the middle channel, used by the kMidWide screens whatever the test channel is.
    return {v.field(d_, table_.on == rowsOn::kMidWide ? 1 : chIndex(d_.channel)), &v};
}

void alignScreen::open(const char* title) {
    name_ = table_.title;
    message_area_ = std::make_unique<zScreenArea>(msg_spec, 0, 0);
    // The rows get their values before the list is made from their texts. start() comes last, so
    // an override finds the list and the message line in place.
    for (int r = 1; r <= rows_.count; ++r) format(r);
    menu_owned_ = std::make_unique<zMenu>(kListRow, kListCol, menu1_atr, allowed_, rows_, message_area_.get(), nullptr, 1);
    menu_owned_->title(title);
    // F5, F6 and F7 come back as keys the list leaves to the screen.
    menu_owned_->pass_outside = true;
    menu_ = menu_owned_.get();
    message_ = message_area_.get();
    start();
}

void alignScreen::close() {
    // end() runs while the list still exists. The list is then released before the message area,
    // to which it was given a pointer.
    end();
    menu_ = nullptr;
    message_ = nullptr;
    menu_owned_.reset();
    message_area_.reset();
}

void alignScreen::run(const char* title) {
    open(title);
    zMenu* menu = menu_;
    for (;;) {
        // Another radio on the line: the screen closes, the cycle starts again.
        if (the_link().other_radio()) break;
        int code = menu->select(0);
        // The F1 bit is tested only in positive codes, as a negative number could have that bit
        // set by its sign.
        if (code == zMenu::kCancel || (code > 0 && (code & zMenu::kF1Bit))) break;
        if (code == zMenu::kPass && menu->last_event.type == pc::kKey) {
            uint16_t k = static_cast<uint16_t>(menu->last_event.code);
            if (k == pc::key::F5 || k == pc::key::F6 || k == pc::key::F7) autoKey(k);
        }
        // From here a code is a row number, alone for RETURN or added to an offset for the page
        // keys: kPgUpOffset + 3 steps row 3 up.
        if (code <= 0) continue;
        int n = rows_.count;
        if (code <= n)
            rowAction(code, kEdit);
        else if (code > zMenu::kPgUpOffset && code <= zMenu::kPgUpOffset + n)
            rowAction(code - zMenu::kPgUpOffset, kUp);
        else if (code > zMenu::kPgDnOffset && code <= zMenu::kPgDnOffset + n)
            rowAction(code - zMenu::kPgDnOffset, kDown);
    }
    close();
}

alignScreen::Act alignScreen::rowAction(int row, Change how, int16_t to) {
    Act a{how, to};
    // Called before action(), whose sends write to the record through sendStep().
    alignrecord.next_step();
    action(row, a);
    // Set when a value has gone to the radio, also when it did not change.
    if (a.taken) data_edited = 1;
    format(row);
    menu_->refresh();
    // A Ctrl-Break pressed while the row's value was on its way.
    warn_kept_break();
    return a;
}

void alignScreen::format(int row) {
    Binding b = bind(row);
    // The value is padded to its editor's width, so going from 100 to 99 overwrites the old last
    // digit with a blank.
    if (b.value && b.what) alignFormat(text(row), textSize(), "%-*d", b.what->width, *b.value);
}

bool alignScreen::step_value(int row, Act& a) {
    Binding b = bind(row);
    if (!b.value || !b.what) return false;
    // Copied first because change() writes into the field itself, and sendStep() needs the old
    // value to put back.
    int16_t before = *b.value;
    if (!change(*b.value, row, a, *b.what)) return false;
    // What became of the step is the action's (a.taken, a.givenUp).
    (void)sendStep(a, {.row = row, .what = b.what, .before = before, .value = b.value});
    return true;
}

bool alignScreen::change(int16_t& v, int row, const Act& a, int16_t max, int16_t width, int col) {
    const Change how = a.how;
    if (how == kSet) {
        // A value set by an automatic run is clamped without the bell.
        v = alignClamp(a.to, max);
        return true;
    }
    if (how == kEdit) {
        display::set_attr(menu1_atr[4]);
        Number_editor ed(width, 0, max);
        // The editor works on a copy, so Esc leaves `v` untouched. A number confirmed unchanged
        // still returns true and is sent again.
        int16_t typed = v;
        if (ed.edit(row + kListRow, col, &typed, 0) == 0) return false;  // Esc
        v = typed;
        return true;
    }
    // No wrap to the other end: from full power to none is one key away.
    if (how == kUp ? v >= max : v <= 0) {
        pc::the_pc().beep(0);
        return false;
    }
    v = alignClamp(how == kUp ? v + 1 : v - 1, max);
    return true;
}

void alignFormat(char* text, int size, const char* fmt, ...) {
    constexpr int kLabelWidth = alignScreen::kLabelWidth;
    if (size <= kLabelWidth) return;
    va_list ap;
    va_start(ap, fmt);
    // The limit is what remains after the label and includes the terminator: a size of 21 leaves
    // 4, so three characters of value fit.
    std::vsnprintf(text + kLabelWidth, static_cast<size_t>(size - kLabelWidth), fmt, ap);
    va_end(ap);
}

int16_t alignClamp(int value, int16_t max) {
    if (value < 0) return 0;
    if (value > max) return max;
    return static_cast<int16_t>(value);
}

// Channels 1 to 3 give 0 to 2; any other number falls back to 1, the middle channel, so the index
// stays in range.
int chIndex(int16_t channel) { return channel >= 1 && channel <= 3 ? channel - 1 : 1; }

// `what` must have a field in the data set, since the pointer is used unchecked.
int16_t& alignScreen::valueOf(const radioValue& what) const { return *what.field(d_, chIndex(d_.channel)); }

Outcome alignScreen::sendStep(Act& a, const ValueStep& step) {
    const radioValue& what = *step.what;
    int16_t* value = step.value ? step.value : &valueOf(what);
    // This stands if the action was given up earlier: nothing is sent, but the step is still
    // recorded as not taken and the value put back.
    Outcome outcome = Outcome::kAbandoned;
    if (!a.givenUp) {
        tuneDataFormat& tune = the_link().tuneData;
        tune.mode = what.mode;
        tune.setTuneData(what.command, 0, 3, what.selector, *value);
        outcome = tune.sendTuneData();
        a.givenUp = given_up(outcome);
    }
    // A value given up with Esc is one the radio did not take, too.
    bool taken = outcome == Outcome::kAcknowledged;
    // Recorded before the value is put back, while *value still holds what was tried.
    record(step, *value, taken);
    if (taken) {
        // Set but not cleared here, so an action of several values counts as taken once one of
        // them was.
        a.taken = true;
        if (uint8_t* flags = what.flags(d_)) *flags |= what.bit(chIndex(d_.channel));
    } else {
        *value = step.before;
    }
    return outcome;
}

void alignScreen::record(const ValueStep& step, int16_t to, bool taken) const {
    recordChange c;
    c.screen = name_;
    // The row's label: its text before the value.
    const char* text = step.row >= 1 && step.row <= rows_.count && rows_.items ? rows_.items[step.row - 1] : "";
    c.name.assign(text, strnlen(text, kLabelWidth));
    while (!c.name.empty() && c.name.back() == ' ') c.name.pop_back();
    c.channel = step.what->perChannel ? d_.channel : 0;
    c.wide = step.what->wide;
    c.from = step.before;
    c.to = to;
    c.taken = taken;
    alignrecord.value(c);
}

bool alignScreen::sendFrame(Act& a, const frames::Frame& frame) {
    // A true result says only that the frame was sent, not that the radio accepted it.
    return command(a, [&frame] { return the_link().send_command(frame); });
}

bool alignScreen::toChannel(Act& a) {
    return command(a, [] { return the_link().tuneData.setToChFreq(); });
}

void run_made(const MadeScreen& s) { s.screen->run(s.title.c_str()); }

std::span<const screenTable* const> all_screens() {
    // Static, so the span returned stays valid for the callers.
    static const screenTable* const kTables[] = {&generalScreen, &toneScreen, &powerScreen, &txDevScreen,
                                                 &receiveScreen};
    return kTables;
}

const screenTable* screen_named(const std::string& name) {
    for (const screenTable* t : all_screens())
        if (name == t->name) return t;
    return nullptr;
}

std::string screen_names() {
    std::string names;
    for (const screenTable* t : all_screens()) names += (names.empty() ? "" : ", ") + std::string(t->name);
    return names;
}

MadeScreen make_screen(const screenTable& table, allRadioData& d) {
    // Tables are told apart by address, so a copy of one would not be recognised. Whatever matches
    // none of the four gets the receive screen.
    if (&table == &generalScreen) return make_general(d);
    if (&table == &toneScreen) return make_tone(d);
    if (&table == &powerScreen) return make_power(d);
    if (&table == &txDevScreen) return make_tx_dev(d);
    return make_receive(d);
}
