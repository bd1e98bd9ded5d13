// The five alignment screens, each run on allradiodata until the technician
// leaves it: General Alignment, Tone Alignment, TX Power, TX Deviation and
// Receive.
#pragma once

void editGeneral();
void editGenTone();
void editAdvPower();
void editAdvTxDev();
void editReceive();

struct zMenuData;
// The screens' rows (their texts begin with the row's label).
extern const zMenuData genAlignMenu, toneAlignMenu, advPwrMenu, advTxDevMenu, receiveMenu;
