// The five alignment screens, each run on allradiodata until the technician
// leaves it: General Alignment, Tone Alignment, TX Power, TX Deviation and
// Receive.
#pragma once

void editGeneral();
void editGenTone();
void editAdvPower();
void editAdvTxDev();
void editReceive();

struct screenTable;
// The screens' tables (alignScreen.h), in the menus' order.
extern const screenTable generalScreen, toneScreen, powerScreen, txDevScreen, receiveScreen;
