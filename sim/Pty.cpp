/*
 * Builds the pair step by step, master first, since the slave's name comes from it; a failed step
 * goes through one helper that reports it and closes what was opened.
 */
#include "Pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

bool open_raw_pty(int& master, int& slave, std::string& path, std::string& error) {
    master = slave = -1;
    // The message is made before the descriptors are closed, because close() may change errno.
    auto fail = [&](std::string what) {
        error = what + ": " + std::strerror(errno);
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
        master = slave = -1;
        return false;
    };
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return fail("cannot make a pseudo-terminal");
    char name[256];
    if (ptsname_r(master, name, sizeof name) != 0) return fail("cannot name the pseudo-terminal");
    path = name;
    slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return fail("cannot open " + path);
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    // cfmakeraw has already set eight bits and no parity; CSTOPB makes it two stop bits, and
    // CLOCAL ignores the modem lines.
    t.c_cflag |= CLOCAL | CREAD | CSTOPB;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(slave, TCSANOW, &t);
    return true;
}

}  // namespace sim
