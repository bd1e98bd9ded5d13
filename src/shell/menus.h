// The menu bar and its four pull-down menus.
#pragma once

#include "toolkit/zTUI.h"
#include "toolkit/zTypes.h"

extern const zMenSysSpec menu_spec;

extern const zMenuData mbar, file_menu, general_menu, full_menu, help_menu;
extern const zBitVec16 file_act, general_act, full_act, help_act;

// The command codes the menu bar gives for its items: menu x 256 + item.
// Files items 3 and 5 are separators, so 259 and 261 never come.
enum Command : int {
    kCmdOpen = zTUI::command(1, 1),              // 257
    kCmdSave = zTUI::command(1, 2),              // 258
    kCmdConfigure = zTUI::command(1, 4),         // 260
    kCmdExit = zTUI::command(1, 6),              // 262
    kCmdGeneralAlignment = zTUI::command(2, 1),  // 513
    kCmdToneDeviation = zTUI::command(2, 2),     // 514
    kCmdTxPower = zTUI::command(3, 1),           // 769
    kCmdTxDeviation = zTUI::command(3, 2),       // 770
    kCmdReceive = zTUI::command(3, 3),           // 771
    kCmdAbout = zTUI::command(4, 1),             // 1025
    kCmdChanges = zTUI::command(4, 2),           // 1026
};
