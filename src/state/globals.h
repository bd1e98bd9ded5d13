// Globals of the program that every subsystem shares.
#pragma once

#include <cstdint>
#include <string>

extern int16_t com_port;    // 0..3 for COM1..COM4
extern int32_t count_10ms;  // calibration-loop rounds per hundredth

// Members of the session (state/session.h).
extern int16_t& data_edited;   // a value was sent to the radio since the last file read
extern char (&curr_file)[81];  // the current data file, shown on the main screen
extern int16_t& curr_band;     // the band worked on: its entry in state/bands.h

// The serial device for the whole run when -d names one.
extern std::string serial_device;
// The USB lead chosen in Configure and remembered beside TALVO.CFG; empty:
// the COM port, COM1..COM4 being /dev/ttyS0../dev/ttyS3.
extern std::string serial_lead;

// The device path the serial line uses: that of -d, else the lead, else
// that of com_port.
std::string serial_device_path();

// The directory TALVO was started in: TALVO.CFG and the files kept beside it
// live there, whichever directory the file dialog has moved to since.
extern std::string start_dir;
// The path of a file kept beside TALVO.CFG (name alone while start_dir is unknown).
std::string start_dir_path(const std::string& name);

// Resets every global to its start value and starts a fresh session (tests).
void reset_globals();
