/*
 * Holds the colour sets, menu tables and screen areas that the main screen is built from. Only
 * set_colors does any work: it fills the attribute arrays in place, and they are all zero until it
 * has run, so it must come before drawing. The menu tables are tied together by position alone, so
 * an item added to one needs its counterpart in the others.
 */
#include "shell/screen.h"

#include <cstring>

uint8_t main_atr[6], menu_atr[6], msg_atr[6], warning_atr[6], upload_atr[6], download_atr[6], save_atr[6],
    retrieve_atr[6], channel_atr[6], menu1_atr[6], menu2_atr[6], menu3_atr[6];

// The order must match the rows of both default tables: set_colors copies row i into entry i, so
// row 11 goes to menu3_atr.
uint8_t* const colour_sets[12] = {main_atr,     menu_atr,    msg_atr,   warning_atr, upload_atr, download_atr,
                                  save_atr,     retrieve_atr, channel_atr, menu1_atr,  menu2_atr,  menu3_atr};

namespace {
// Bytes 0-4 of each set: frame style, normal, highlight, barred, hot letter.
const uint8_t color_defaults[12][5] = {
    {0x00, 0x71, 0x7F, 0x3E, 0x7F}, {0x01, 0x31, 0x13, 0x38, 0x34}, {0x00, 0x4F, 0x1F, 0x00, 0x00},
    {0x01, 0x5F, 0x5E, 0x00, 0x00}, {0x00, 0x2F, 0xAE, 0x00, 0x00}, {0x00, 0x4F, 0xCE, 0x00, 0x00},
    {0x01, 0x4F, 0x74, 0x4C, 0x4E}, {0x01, 0x3F, 0x73, 0x3B, 0x3E}, {0x00, 0x71, 0x4F, 0x78, 0x75},
    {0x00, 0x3E, 0x4E, 0x38, 0x3F}, {0x01, 0x3F, 0x4F, 0x38, 0x3E}, {0x01, 0x1F, 0x4E, 0x19, 0x1E},
};
// Same rows and byte order as color_defaults, since set_colors reads either table through one
// pointer.
const uint8_t mono_defaults[12][5] = {
    {0x00, 0x07, 0x70, 0x70, 0x0F}, {0x01, 0x07, 0x70, 0x07, 0x0F}, {0x00, 0x70, 0x70, 0x07, 0x0F},
    {0x01, 0x70, 0x7F, 0x07, 0x0F}, {0x00, 0x07, 0x70, 0x07, 0x0F}, {0x00, 0x07, 0x70, 0x07, 0x0F},
    {0x01, 0x07, 0x70, 0x07, 0x0F}, {0x01, 0x07, 0x70, 0x07, 0x0F}, {0x00, 0x07, 0x70, 0x08, 0x0F},
    {0x00, 0x07, 0x70, 0x07, 0x0F}, {0x01, 0x07, 0x70, 0x07, 0x0F}, {0x01, 0x07, 0x70, 0x07, 0x0F},
};

const char* const top_line[] = {" Files", " General", " Advanced", " Help"};
// Hot letters of the bar count from after the leading blank.
const int16_t tlab[] = {'F', 'G', 'A', 'H'};

const char sep[] = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
// Names, comments and hot letters share one index. The separators at 2 and 4 take up places as
// well, with an empty comment and hot letter 0.
const char* const file_items[] = {"Open", "Save", sep, "Configure", sep, "EXit"};
const char* const file_comments[] = {"Retrieve screen data from disk", "Save screen data to disk", "",
                                     "Configure PC diplay, COM Port.", "", "Return to DOS"};
// The low byte is the letter, the high byte its position in the name counted from 0: the X of
// "EXit" is at 1.
const int16_t file_hot[] = {'O', 'S', 0, 'C', 0, 0x0100 | 'X'};

const char* const general_items[] = {"General Alignment", "Tone Deviation"};
const char* const general_comments[] = {"", ""};
const int16_t general_hot[] = {'G', 'T'};

const char* const full_items[] = {"TX Power", "TX Deviation", "Receive"};
const char* const full_comments[] = {"Adjust TX Power (High, Mid, Low)", "Adjust Max., CTCSS, DCS Deviation",
                                     "Adjust Receive Audio Line out and SQL.."};
// TX Power already uses T, so TX Deviation takes its D, at position 3.
const int16_t full_hot[] = {'T', 0x0300 | 'D', 'R'};

const char* const help_items[] = {"About"};
const char* const help_comments[] = {"Information on TALVO"};
const int16_t help_hot[] = {'A'};

// One key for each top menu, in the order of top_line.
const uint16_t initkeys[] = {0x2100, 0x2200, 0x1E00, 0x2300};
}  // namespace

const zMenuData mbar = {4, top_line, nullptr, tlab};
// The first number is the length of the arrays behind it, separators included; nothing checks it
// against them.
const zMenuData file_menu = {6, file_items, file_comments, file_hot};
const zMenuData general_menu = {2, general_items, general_comments, general_hot};
const zMenuData full_menu = {3, full_items, full_comments, full_hot};
const zMenuData help_menu = {1, help_items, help_comments, help_hot};

// One bit for each item, the lowest for the first. 0x002B sets bits 0, 1, 3 and 5: Open, Save,
// Configure and EXit, leaving out the separators at 2 and 4.
const zBitVec16 file_act(0x002B), general_act(0x0003), full_act(0x0007), help_act(0x0001);

namespace {
const zBitVec* const accept[] = {&file_act, &general_act, &full_act, &help_act};
// In the order of the bar, like accept. The entries are copies, so the menus must be defined
// above.
const zMenuData menus[] = {file_menu, general_menu, full_menu, help_menu};
}  // namespace

const zScreenSpec scr_spec = {1, 0, 23, 79, main_atr};
const zScreenSpec msg_spec = {24, 0, 1, 80, msg_atr};
const zMenSysSpec menu_spec = {mbar, menu_atr, accept, menus, initkeys};

// Any value but 0 picks the mono table.
void set_colors(int16_t mono) {
    const uint8_t(*table)[5] = mono ? mono_defaults : color_defaults;
    for (int i = 0; i < 12; ++i) {
        // The tables give five bytes for each set of six; the sixth is cleared separately.
        std::memcpy(colour_sets[i], table[i], 5);
        colour_sets[i][5] = 0;
    }
}
