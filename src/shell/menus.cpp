/*
 * Builds the constant tables that describe the menu bar and its pull-down menus and joins them in
 * menu_spec, from which the main screen makes its zTUI. Within a menu, texts, comments, hot
 * letters, commands and mask bits are matched by position alone, so an item put in or moved must
 * be put in or moved in each of them. The menus are matched in the same way across the bar's own
 * tables.
 */
#include "shell/menus.h"

#include "toolkit/colours.h"

namespace {
const char* const top_line[] = {" Files", " General", " Advanced", " Help"};
// Hot letters of the bar count from after the leading blank.
const int16_t tlab[] = {'F', 'G', 'A', 'H'};

const char sep[] = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
const char* const file_items[] = {"Open", "Save", sep, "Configure", sep, "EXit"};
const char* const file_comments[] = {"Retrieve screen data from disk", "Save screen data to disk", "",
                                     "Configure PC diplay, COM Port.", "", "Return to DOS"};
// The high byte is the place of the hot letter in its item, counted from 0: the X of EXit is at 1,
// hence 0x0100. Separators have no letter and hold 0.
const int16_t file_hot[] = {'O', 'S', 0, 'C', 0, 0x0100 | 'X'};

const char* const general_items[] = {"General Alignment", "Tone Deviation"};
const char* const general_comments[] = {"", ""};
const int16_t general_hot[] = {'G', 'T'};

const char* const full_items[] = {"TX Power", "TX Deviation", "Receive"};
const char* const full_comments[] = {"Adjust TX Power (High, Mid, Low)", "Adjust Max., CTCSS, DCS Deviation",
                                     "Adjust Receive Audio Line out and SQL.."};
const int16_t full_hot[] = {'T', 0x0300 | 'D', 'R'};

const char* const help_items[] = {"About", "Changes"};
const char* const help_comments[] = {"Information on TALVO", "Values changed since the radio was connected"};
const int16_t help_hot[] = {'A', 'C'};

const uint16_t initkeys[] = {pc::key::AltF, pc::key::AltG, pc::key::AltA, pc::key::AltH};
}  // namespace

const zMenuData mbar = {4, top_line, nullptr, tlab};
const zMenuData file_menu = {6, file_items, file_comments, file_hot};
const zMenuData general_menu = {2, general_items, general_comments, general_hot};
const zMenuData full_menu = {3, full_items, full_comments, full_hot};
const zMenuData help_menu = {2, help_items, help_comments, help_hot};

// One bit for each item, the lowest for the first: 0x002B is binary 101011, so Open, Save,
// Configure and EXit are set and the two separators, bits 2 and 4, are clear.
const zBitVec16 file_act(0x002B), general_act(0x0003), full_act(0x0007), help_act(0x0003);

namespace {
const zBitVec* const accept[] = {&file_act, &general_act, &full_act, &help_act};
const zMenuData menus[] = {file_menu, general_menu, full_menu, help_menu};

// Each item's command, beside its text above.
const int file_cmds[] = {kCmdOpen, kCmdSave, 0, kCmdConfigure, 0, kCmdExit};
const int general_cmds[] = {kCmdGeneralAlignment, kCmdToneDeviation};
const int full_cmds[] = {kCmdTxPower, kCmdTxDeviation, kCmdReceive};
const int help_cmds[] = {kCmdAbout, kCmdChanges};
const int* const commands[] = {file_cmds, general_cmds, full_cmds, help_cmds};
}  // namespace

const zMenSysSpec menu_spec = {mbar, menu_atr, accept, menus, initkeys, commands};
