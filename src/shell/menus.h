// The menu bar and its four pull-down menus.
#pragma once

#include "toolkit/zTUI.h"
#include "toolkit/zTypes.h"

extern const zMenSysSpec menu_spec;

extern const zMenuData mbar, file_menu, general_menu, full_menu, help_menu;
extern const zBitVec16 file_act, general_act, full_act, help_act;

// The command codes the menu bar gives for its items: each item carries its
// own (menu_spec's tables), so an item put in between renumbers nothing.
// The codes are those of the items' first places (menu x 256 + item).
enum Command : int {
    kCmdOpen = 257,
    kCmdSave = 258,
    kCmdConfigure = 260,
    kCmdExit = 262,
    kCmdGeneralAlignment = 513,
    kCmdToneDeviation = 514,
    kCmdTxPower = 769,
    kCmdTxDeviation = 770,
    kCmdReceive = 771,
    kCmdAbout = 1025,
    kCmdChanges = 1026,
};
