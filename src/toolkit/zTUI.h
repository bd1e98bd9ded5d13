// The main window, the message line and the menu bar.
#pragma once

#include <memory>
#include <string>

#include "toolkit/zScreenArea.h"

class zTUI {
public:
    zTUI(const zScreenSpec& main, const zScreenSpec& msg, const zMenSysSpec& menus, const char* status,
         void* vscroll = nullptr, void* hscroll = nullptr);
    ~zTUI();  // clears the screen
    // Waits for the next event and offers it to the menu bar.  Result: menu x 256 + item;
    // -1 error; -2 used; -3 menu closed, timer or Ctrl-Break; -4 the caller's event.
    int source(zEvent& ev, int16_t& out, int16_t redraw_status);
    zScreenArea& area(int n);  // 0 the main window, 1 the message line
    void status(const char* text);  // rewrite the status text now

private:
    int run_menu(int menu, zEvent& ev);
    void draw_bar(int open);
    zScreenArea main_;
    zScreenArea msg_;
    const zMenSysSpec& spec_;
    std::string status_;
};
