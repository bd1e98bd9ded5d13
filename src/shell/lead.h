// The USB lead chosen in Configure, remembered beside TALVO.CFG in TALVO.DEV:
// one line holding the device's path, the serial/by-id path where the lead
// has one, so that it is found again on another USB socket.
#pragma once

extern const char kLeadFile[];

// serial_lead from the file; empty when there is none or it holds no path.
void read_lead();
// Writes serial_lead to the file, or removes the file when serial_lead is
// empty (a COM port is used). False when that failed; the choice then holds
// for this run only.
bool remember_lead();
