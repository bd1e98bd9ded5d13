#include "alignment/alignScreen.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "state/allRadioData.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "state/colours.h"
#include "toolkit/display.h"
#include "toolkit/zMenu.h"
#include "toolkit/zScreenArea.h"
#include "widgets/Number_editor.h"

namespace {
constexpr int kLabelWidth = 17;
}

void alignScreen::run(const char* title) {
    title_ = title;
    auto message = std::make_unique<zScreenArea>(msg_spec, 0, 0);
    for (int r = 1; r <= rows_.count; ++r) format(r);
    auto menu = std::make_unique<zMenu>(kListRow, kListCol, menu1_atr, allowed_, rows_, message.get(), nullptr, 1);
    menu->title(title);
    start();
    for (;;) {
        int code = menu->select(0);
        if (code == zMenu::kCancel || (code > 0 && (code & zMenu::kF1Bit))) break;
        if (code <= 0) continue;
        int n = rows_.count;
        given_up_ = false;
        if (code <= n)
            action(code, kEdit);
        else if (code > zMenu::kPgUpOffset && code <= zMenu::kPgUpOffset + n)
            action(code -= zMenu::kPgUpOffset, kUp);
        else if (code > zMenu::kPgDnOffset && code <= zMenu::kPgDnOffset + n)
            action(code -= zMenu::kPgDnOffset, kDown);
        format(code);
        menu->refresh();
    }
    given_up_ = false;
    end();
    menu.reset();
    message.reset();
}

int16_t alignScreen::change(int16_t v, int row, Change how, int16_t max, int16_t width, int col) {
    if (how == kUp) ++v;
    if (how == kDown) --v;
    if (how == kEdit) {
        display::set_attr(menu1_atr[4]);
        Number_editor ed(width);
        ed.edit(row + kListRow, col, &v, 0);
    }
    if (v < 0) return max;
    if (v > max) return 0;
    return v;
}

void alignFormat(char* text, int size, const char* fmt, ...) {
    if (size <= kLabelWidth) return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text + kLabelWidth, static_cast<size_t>(size - kLabelWidth), fmt, ap);
    va_end(ap);
}

int16_t alignClamp(int value, int16_t max) {
    if (value < 0) return 0;
    if (value > max) return max;
    return static_cast<int16_t>(value);
}

int chIndex(int16_t channel) { return channel >= 1 && channel <= 3 ? channel - 1 : 1; }

Outcome alignScreen::sendStep(const ValueStep& step) {
    if (given_up_) return Outcome::kAbandoned;
    tuneData.mode = step.mode;
    tuneData.setTuneData(step.command, 0, 3, step.selector, step.after);
    Outcome outcome = outcome_of(tuneData.sendTuneData());
    given_up_ = outcome == Outcome::kAbandoned;
    return outcome;
}

bool alignScreen::sendFrame(std::initializer_list<uint8_t> bytes) {
    return command([bytes] { send_command(bytes); });
}

bool alignScreen::toChannel() {
    return command([] { tuneData.setToChFreq(); });
}
