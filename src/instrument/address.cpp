/*
 * Parses the text that names an instrument into a link kind with its host, port, device or speed.
 * What stands before the first colon picks the branch, and the rest is read by that branch's own
 * rules. The result grows in a local Address and is moved to the caller only at the end, so a
 * refused text leaves the caller's value untouched.
 */
#include "instrument/address.h"

#include "instrument/text_file.h"
#include "pc/serial_stream.h"

namespace instrument {

namespace {

const char kForms[] = "tcp:HOST[:PORT], vxi11:HOST, serial:DEVICE[,BAUD] or usbtmc:/dev/usbtmcN";

}  // namespace

bool parse_address(const std::string& text, Address& out, std::string& error) {
    Address a;
    a.text = text;
    size_t colon = text.find(':');
    std::string kind = colon == std::string::npos ? text : text.substr(0, colon);
    std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    auto fail = [&](const std::string& why) {
        error = "\"" + text + "\": " + why;
        return false;
    };
    if (colon == std::string::npos) return fail(std::string("an instrument address is ") + kForms);
    if (kind == "tcp") {
        a.link = Link::kTcp;
        // The last colon parts host from port: "bench:5026" gives host bench and port 5026. The
        // bracket test has to come first, since an IPv6 literal has colons of its own.
        size_t port = rest.rfind(':');
        // A bracketed IPv6 literal keeps its colons: tcp:[::1]:5025.
        if (!rest.empty() && rest[0] == '[') {
            size_t close = rest.find(']');
            if (close == std::string::npos) return fail("a '[' without its ']'");
            a.host = rest.substr(1, close - 1);
            std::string tail = rest.substr(close + 1);
            // Behind the bracket comes either nothing, which keeps port 5025, or a colon and a
            // number; "[::1]5025" is refused.
            if (!tail.empty() && (tail[0] != ':' || !parse_whole(tail.substr(1), 1, 65535, a.port)))
                return fail("the port is a number from 1 to 65535");
        } else if (port != std::string::npos) {
            a.host = rest.substr(0, port);
            if (!parse_whole(rest.substr(port + 1), 1, 65535, a.port)) return fail("the port is a number from 1 to 65535");
        } else {
            a.host = rest;
        }
        if (a.host.empty()) return fail("no host named (tcp:HOST[:PORT])");
    } else if (kind == "vxi11") {
        a.link = Link::kVxi11;
        a.host = rest;
        if (a.host.empty()) return fail("no host named (vxi11:HOST)");
    } else if (kind == "serial") {
        a.link = Link::kSerial;
        size_t comma = rest.rfind(',');
        // With no comma, rfind gives npos and substr takes the whole rest, so the speed stays
        // 9600.
        a.device = rest.substr(0, comma);
        if (comma != std::string::npos &&
            (!parse_whole(rest.substr(comma + 1), 1, 10000000, a.baud) || !pc::serial_speed_known(a.baud)))
            return fail("the speed is one of 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200");
        if (a.device.empty() || a.device[0] != '/') return fail("the device is a full path (serial:/dev/ttyUSB0[,BAUD])");
    } else if (kind == "usbtmc") {
        a.link = Link::kUsbtmc;
        a.device = rest;
        if (a.device.empty() || a.device[0] != '/') return fail("the device is a full path (usbtmc:/dev/usbtmc0)");
    } else {
        return fail(std::string("an instrument address is ") + kForms);
    }
    out = std::move(a);
    return true;
}

}  // namespace instrument
