// The menu bar and its four pull-down menus.
#pragma once

#include "toolkit/zTypes.h"

extern const zMenSysSpec menu_spec;

extern const zMenuData mbar, file_menu, general_menu, full_menu, help_menu;
extern const zBitVec16 file_act, general_act, full_act, help_act;
