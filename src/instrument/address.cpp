/*
 * Turns the text of an instrument address into a link kind with its host, device, port or serial
 * settings, or into an error message that quotes the text. split_stem has to run first when a
 * profile stem may be present, since parse_address would take the stem as part of the link kind.
 * Parsing fills a local Address whose defaults stand for omitted parts, so a failure leaves the
 * caller's object as it was.
 */
#include "instrument/address.h"

#include <cctype>

#include "instrument/text_file.h"

namespace instrument {

namespace {

const char kForms[] =
    "tcp:HOST[:PORT], vxi11:HOST[/DEVICE], serial:DEVICE[,BAUD][,rtscts|,xonxoff] or usbtmc:/dev/usbtmcN";

}  // namespace

void split_stem(const std::string& text, std::string& stem, std::string& rest) {
    // The stem comes before the link's own colon: "tcp:user@host" has none.
    size_t at = text.find('@'), colon = text.find(':');
    // In "hp8903@serial:/dev/ttyUSB1" the '@' is at 6 and the colon at 13, so the text is split.
    if (at == std::string::npos || (colon != std::string::npos && colon < at)) {
        stem.clear();
        rest = text;
        return;
    }
    // text is read again after stem is written, so the two must not be the same string.
    stem = text.substr(0, at);
    rest = text.substr(at + 1);
}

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
        // Without brackets the last colon starts the port.
        size_t port = rest.rfind(':');
        // A bracketed IPv6 literal keeps its colons: tcp:[::1]:5025.
        if (!rest.empty() && rest[0] == '[') {
            size_t close = rest.find(']');
            if (close == std::string::npos) return fail("a '[' without its ']'");
            // For "[::1]:5025" close is 4: the host becomes "::1" and the tail ":5025". An empty
            // tail keeps the default port.
            a.host = rest.substr(1, close - 1);
            std::string tail = rest.substr(close + 1);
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
        // A LAN-GPIB gateway names the bus and the address: vxi11:HOST/gpib0,14.
        size_t slash = rest.find('/');
        a.host = rest.substr(0, slash);
        // No slash means the default device, while a slash with nothing after it gives an empty
        // name, refused below.
        a.device = slash == std::string::npos ? std::string("inst0") : rest.substr(slash + 1);
        if (a.host.empty()) return fail("no host named (vxi11:HOST[/DEVICE])");
        if (a.device.empty()) return fail("no device named after the '/' (vxi11:HOST/inst0)");
    } else if (kind == "serial") {
        a.link = Link::kSerial;
        size_t comma = rest.find(',');
        a.device = rest.substr(0, comma);
        if (a.device.empty() || a.device[0] != '/')
            return fail("the device is a full path (serial:/dev/ttyUSB0[,BAUD][,rtscts|,xonxoff])");
        bool baud_given = false, flow_given = false;
        // comma stands before the part being read. In "/dev/ttyUSB0,19200,rtscts" it is 12 and
        // next is 18, giving "19200". A trailing comma yields an empty part, which ends in the
        // last error.
        while (comma != std::string::npos) {
            size_t next = rest.find(',', comma + 1);
            std::string part = rest.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
            comma = next;
            if (part == "rtscts" || part == "xonxoff") {
                if (flow_given) return fail("one flow control: rtscts or xonxoff");
                a.flow = part == "rtscts" ? pc::SerialFlow::kRtsCts : pc::SerialFlow::kXonXoff;
                flow_given = true;
            } else if (!baud_given && !flow_given && parse_whole(part, 1, 10000000, a.baud) &&
                       pc::serial_speed_known(a.baud)) {
                baud_given = true;
            } else if (!baud_given && !flow_given && !part.empty() && isdigit(static_cast<unsigned char>(part[0]))) {
                return fail("the speed is one of 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200");
            } else {
                return fail("after the device come the speed and then rtscts or xonxoff, not '" + part + "'");
            }
        }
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
