// Where an instrument is: tcp:HOST[:PORT] (raw SCPI, port 5025 unless
// given), vxi11:HOST[/DEVICE] (inst0 unless given), serial:DEVICE[,BAUD]
// [,rtscts|,xonxoff] (9600 unless given) or usbtmc:/dev/usbtmcN; any of them
// as STEM@ADDRESS to name the profile to use.
#pragma once

#include <string>

#include "pc/serial_stream.h"

namespace instrument {

enum class Link { kTcp, kVxi11, kSerial, kUsbtmc };

struct Address {
    Link link = Link::kTcp;
    std::string host;    // tcp, vxi11
    int port = 5025;     // tcp
    std::string device;  // serial, usbtmc; vxi11: the device name (inst0, gpib0,14)
    int baud = 9600;     // serial
    pc::SerialFlow flow = pc::SerialFlow::kNone;  // serial
    std::string text;    // as given
};

// False with the words for the technician in `error`.
bool parse_address(const std::string& text, Address& out, std::string& error);

// "hp8903@serial:/dev/ttyUSB1": the stem "hp8903" and the address after the
// '@'; an address without a stem is all `rest`, with `stem` empty.
void split_stem(const std::string& text, std::string& stem, std::string& rest);

}  // namespace instrument
