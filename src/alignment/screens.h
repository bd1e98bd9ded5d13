// The five alignment screens, each run on allradiodata until the technician
// leaves it: General Alignment, Tone Alignment, TX Power, TX Deviation and
// Receive.
#pragma once

#include <memory>
#include <span>
#include <string>

void editGeneral();
void editGenTone();
void editAdvPower();
void editAdvTxDev();
void editReceive();

class alignScreen;
class allRadioData;
struct screenTable;
// The screens' tables (alignScreen.h), in the menus' order.
extern const screenTable generalScreen, toneScreen, powerScreen, txDevScreen, receiveScreen;
// All five, in that order: what targets.txt and procedure.txt may name.
std::span<const screenTable* const> all_screens();
// The table of that name in targets.txt (general, ...), or null; and the names, for a message.
const screenTable* screen_named(const std::string& name);
std::string screen_names();

// A screen made on a data set, with the title its list opens with (TX
// Power and TX Deviation name the test channel's frequency in it).
struct MadeScreen {
    std::unique_ptr<alignScreen> screen;
    std::string title;
};
MadeScreen make_screen(const screenTable& table, allRadioData& d);
// The screen run until the technician leaves it.
void run_made(const MadeScreen& s);
MadeScreen make_general(allRadioData& d);
MadeScreen make_tone(allRadioData& d);
MadeScreen make_power(allRadioData& d);
MadeScreen make_tx_dev(allRadioData& d);
MadeScreen make_receive(allRadioData& d);
