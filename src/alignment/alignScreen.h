// The alignment screens' common construction: a pop-up list of rows over the
// main screen, the highlighted row's instruction on the message line, Page
// Up / Page Down stepping the row's value, RETURN typing it in place, the
// row redrawn after each action, Esc, the right button or F1 to leave.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "toolkit/zTypes.h"

class alignScreen {
public:
    // How the technician asked to change a row.
    enum Change { kEdit, kUp, kDown };

    alignScreen(const zMenuData& rows, const zBitVec& allowed) : rows_(rows), allowed_(allowed) {}
    virtual ~alignScreen() = default;

    // Formats the rows, opens the list with its title, runs start(), serves
    // row actions until the technician leaves, runs end() and closes.
    void run(const char* title);

protected:
    // Prints row's value into its row text; rows outside the list change nothing.
    virtual void format(int row) = 0;
    virtual void start() {}
    // The row action for row (1..N).
    virtual void action(int row, Change how) = 0;
    virtual void end() {}

    // The common part of a row action: v stepped by one, or typed in a field
    // of `width` at screen row row + 5, column `col`; then wrapped into
    // 0..max (below 0 gives max, above max gives 0).
    static int16_t change(int16_t v, int row, Change how, int16_t max, int16_t width, int col = kValueCol);

    static constexpr int kListRow = 5, kListCol = 20, kValueCol = 39;

private:
    const zMenuData& rows_;
    const zBitVec& allowed_;
};

// A row's value printed from position 17 of its row text, after the label.
void alignFormat(char* text, int size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Clamps a value derived for another channel or bandwidth to 0..max.
int16_t alignClamp(int value, int16_t max);

// The volume last set on the Receive screen (kept for the run, never saved).
extern int16_t rxVolume;

// Index 0..2 of the current test channel.
int chIndex(int16_t channel);

// A raw set-value frame (command, aux, count, parameters), sent once with its
// checksum; the outcome is not looked at.
void sendRawFrame(std::initializer_list<uint8_t> bytes);
