/*
 * Turns the command line into an Options value and words the messages for a run that ends because
 * of it. parse_options only records what it reads and shows nothing; talvo_run acts on the result,
 * handing a path to explain_path and putting a box on the screen. print_after_box then gives the
 * outcome of a box as plain text on the standard streams.
 */
#include "shell/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {
// "/dev/ttyUSB0" is a path, "/c2", "/dttyUSB0" and "/d/dev/ttyUSB0" are options
// (no such file); a lone "/" stays a bad option.
bool names_a_file(const char* a) {
    // lstat does not follow links, so a dangling link counts as a file here too.
    struct stat st;
    return a[0] == '/' && a[1] != '\0' && ::lstat(a, &st) == 0;
}
}  // namespace

// Reads from left to right and leaves at the first argument that ends the run; what earlier ones
// set stays in the result. For -c, -d and -t the last one given wins, while -v and -i collect.
Options parse_options(int argc, char** argv) {
    Options opt;
    using Box = Options::Box;
    auto stop = [&opt](const char* a, Box box) {
        opt.box = box;
        opt.stopped_at = a;
        return opt;
    };
    for (int i = 1; i < argc && argv[i]; ++i) {
        const char* a = argv[i];
        // An argument that begins with neither sign is passed over without a message.
        if (a[0] != '-' && a[0] != '/') continue;
        // Asked before the letter is looked at: /dev/ttyUSB0 would otherwise be read as option d
        // with the device ev/ttyUSB0.
        if (names_a_file(a)) {
            opt.path = true;
            opt.stopped_at = a;
            return opt;
        }
        // Letters count in either case. A lone sign has the terminating zero here and falls to the
        // default, a bad option.
        switch (std::tolower(static_cast<unsigned char>(a[1]))) {
            case 'h':
            case '?':
                return stop(a, Box::kUsage);
            case 'c': {
                // atoi gives 0 when no digits follow, so a bare -c is refused as well.
                int n = std::atoi(a + 2);
                if (n != 1 && n != 2) return stop(a, Box::kBadComPort);
                // Stored counting from 0: -c2 gives 1.
                opt.com_port = static_cast<int16_t>(n - 1);
                break;
            }
            case 'v':
                opt.modes.push_back(std::atoi(a + 2));
                break;
            case 't':
                if (a[2] == '\0') return stop(a, Box::kBadOption);
                opt.trace = a + 2;
                break;
            case 'r':
                // Printing a record is all the run does.
                if (a[2] == '\0') return stop(a, Box::kBadOption);
                // Returning here leaves the arguments after -r unread, so even a bad one among
                // them is not reported.
                opt.record = a + 2;
                return opt;
            case 'p': {
                // -pQM440001 or -pQM440001,2: the run two before the last.
                std::string arg = a + 2;
                // -pQM440001,2 is split at its last comma into QM440001 and 2; without a comma
                // certificate_back stays 0.
                size_t comma = arg.rfind(',');
                if (comma != std::string::npos) {
                    std::string n = arg.substr(comma + 1);
                    // A trailing comma leaves n empty and is refused. At most six digits are
                    // taken, which keeps atoi within the range of int.
                    if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos)
                        return stop(a, Box::kBadOption);
                    opt.certificate_back = std::atoi(n.c_str());
                    arg.resize(comma);
                }
                if (arg.empty()) return stop(a, Box::kBadOption);
                opt.certificate = arg;
                return opt;
            }
            case 'd':
                if (a[2] == '\0') return stop(a, Box::kBadOption);
                opt.device = a + 2;
                break;
            case 'i':
                // The address is looked at when the instrument is connected.
                // Up to four instruments make a bench.
                if (a[2] == '\0' || opt.instruments.size() >= 4) return stop(a, Box::kBadOption);
                opt.instruments.push_back(a + 2);
                break;
            default:
                return stop(a, Box::kBadOption);
        }
    }
    return opt;
}

int explain_path(const Options& opt) {
    const char* p = opt.stopped_at.c_str();
    struct stat st {};
    // stat follows links, so a link to a device or a directory is described by its target. A
    // dangling one leaves known false and gets the last message, as an ordinary file does.
    bool known = ::stat(p, &st) == 0;  // a dangling link is neither
    if (known && S_ISCHR(st.st_mode))
        std::fprintf(stderr, "talvo: %s is a device, not an option: a serial device is given as -d%s\n", p, p);
    else if (known && S_ISDIR(st.st_mode))
        std::fprintf(stderr, "talvo: %s is a directory, not an option (-d<device>, -t<file>)\n", p);
    else
        std::fprintf(stderr, "talvo: %s is a file, not an option: a trace file is given as -t%s\n", p, p);
    return 1;
}

void print_after_box(const Options& opt) {
    switch (opt.box) {
        case Options::Box::kUsage:
            std::fputs(
                "usage: talvo [-h|-?] [-c<n>] [-d<device>] [-i<address>] [-t<file>] [-v<n>]\n"
                "       talvo -r<serial>\n"
                "       talvo -p<serial>[,<n>]\n"
                "  -h, -?       this message\n"
                "  -c<n>        use COM1 (-c1) or COM2 (-c2); COM3, COM4 in Files/Configure\n"
                "  -d<device>   use this serial device (a USB lead): -d/dev/ttyUSB0, -dttyUSB0\n"
                "  -i<address>  the service monitor: tcp:HOST[:PORT], vxi11:HOST,\n"
                "               serial:DEVICE[,BAUD] or usbtmc:/dev/usbtmcN; kept in TALVO.INS\n"
                "               (-inone: none, and the kept one forgotten); up to four -i for\n"
                "               a bench of separate instruments, STEM@ADDRESS names the profile\n"
                "  -t<file>     append a trace of every byte to and from the radio to the file\n"
                "  -v<n>        accepted for compatibility (a video mode): clears the screen\n"
                "  -r<serial>   print the radio's alignment record (records/<serial>.log) and end\n"
                "  -p<serial>   write the certificate of the radio's last F6/F7 run again beside\n"
                "               its record and print its HTML file's path; -p<serial>,<n>: the\n"
                "               run n before the last\n"
                "Options may also begin with / (/h, /c2).  The manual: man talvo\n",
                stdout);
            std::fflush(stdout);
            break;
        case Options::Box::kBadComPort:
            std::fprintf(stderr, "talvo: bad COM port %s: -c1 or -c2 (talvo -h for the options)\n",
                         opt.stopped_at.c_str());
            break;
        case Options::Box::kBadOption:
            std::fprintf(stderr, "talvo: bad option %s (talvo -h for the options)\n", opt.stopped_at.c_str());
            break;
        case Options::Box::kNone:
            break;
    }
}
