// Where an instrument is: tcp:HOST[:PORT] (raw SCPI, port 5025 unless
// given), vxi11:HOST, serial:DEVICE[,BAUD] (9600 unless given) or
// usbtmc:/dev/usbtmcN.
#pragma once

#include <string>

namespace instrument {

enum class Link { kTcp, kVxi11, kSerial, kUsbtmc };

struct Address {
    Link link = Link::kTcp;
    std::string host;    // tcp, vxi11
    int port = 5025;     // tcp
    std::string device;  // serial, usbtmc
    int baud = 9600;     // serial
    std::string text;    // as given
};

// False with the words for the technician in `error`.
bool parse_address(const std::string& text, Address& out, std::string& error);

}  // namespace instrument
