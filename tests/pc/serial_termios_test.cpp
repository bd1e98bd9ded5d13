// The serial line's settings on a real pseudo-terminal: what the device runs
// at after a set-up, read back from the device itself, and what it is given
// back on close.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/serial_termios.h"

namespace {

// A pseudo-terminal whose device end the line opens; the test keeps a
// descriptor of its own on that end to set and read its settings.
struct Pty {
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        path = ptsname(master);
        device = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (device >= 0) ::close(device);
        if (master >= 0) ::close(master);
    }
    termios settings() const {
        termios t{};
        tcgetattr(device, &t);
        return t;
    }
    int master = -1;
    int device = -1;
    std::string path;
};

// What another program left on the device: 1200 baud, 7 data bits, odd
// parity, one stop bit, hardware flow control, a line-editing terminal.
termios earlier_settings(termios t) {
    cfsetispeed(&t, B1200);
    cfsetospeed(&t, B1200);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB);
    t.c_cflag |= CS7 | PARENB | PARODD | CRTSCTS | CREAD;
    t.c_iflag |= IXON | ICRNL | ISTRIP;
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK | PARMRK);
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    return t;
}

void expect_9600_8n2_raw(const termios& t) {
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << "8 data bits";
    EXPECT_FALSE(t.c_cflag & PARENB) << "no parity";
    EXPECT_TRUE(t.c_cflag & CSTOPB) << "two stop bits";
    EXPECT_FALSE(t.c_cflag & CRTSCTS) << "no hardware flow control";
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    // Raw: every byte passes as it is, nothing is edited, echoed or turned into a signal.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | IGNBRK | BRKINT | IGNPAR), 0u);
    EXPECT_FALSE(t.c_oflag & OPOST);
    // Line errors arrive marked in the data.
    EXPECT_EQ(t.c_iflag & (INPCK | PARMRK), static_cast<tcflag_t>(INPCK | PARMRK));
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

void expect_same_settings(const termios& got, const termios& want) {
    EXPECT_EQ(got.c_iflag, want.c_iflag);
    EXPECT_EQ(got.c_oflag, want.c_oflag);
    EXPECT_EQ(got.c_cflag, want.c_cflag);
    EXPECT_EQ(got.c_lflag, want.c_lflag);
    EXPECT_EQ(cfgetospeed(&got), cfgetospeed(&want));
    EXPECT_EQ(cfgetispeed(&got), cfgetispeed(&want));
    EXPECT_EQ(got.c_cc[VMIN], want.c_cc[VMIN]);
    EXPECT_EQ(got.c_cc[VTIME], want.c_cc[VTIME]);
}

}  // namespace

TEST(SerialSettings, SetUpRunsTheDeviceAt9600With8DataBitsNoParityTwoStopBitsRaw) {
    Pty pty;
    ASSERT_GE(pty.device, 0) << pty.path;
    termios before = earlier_settings(pty.settings());
    ASSERT_EQ(tcsetattr(pty.device, TCSANOW, &before), 0);

    pc::TermiosSerial line(pty.path);
    ASSERT_TRUE(line.setup()) << line.error_text();
    {
        SCOPED_TRACE("after the first set-up");
        expect_9600_8n2_raw(pty.settings());
    }
    // Changed behind the program's back between two exchanges: the next set-up puts it right.
    ASSERT_EQ(tcsetattr(pty.device, TCSANOW, &before), 0);
    ASSERT_TRUE(line.setup()) << line.error_text();
    {
        SCOPED_TRACE("after a later set-up");
        expect_9600_8n2_raw(pty.settings());
    }
}

TEST(SerialSettings, ClosingGivesTheDeviceBackWithTheSettingsItHadBeforeTheFirstSetUp) {
    Pty pty;
    ASSERT_GE(pty.device, 0) << pty.path;
    termios before = earlier_settings(pty.settings());
    ASSERT_EQ(tcsetattr(pty.device, TCSANOW, &before), 0);
    before = pty.settings();  // as the device took them
    ASSERT_NE(cfgetospeed(&before), static_cast<speed_t>(B9600));
    ASSERT_FALSE(before.c_cflag & CSTOPB);
    ASSERT_TRUE(before.c_lflag & ICANON);

    for (bool by_close : {true, false}) {
        SCOPED_TRACE(by_close ? "closed" : "destroyed");
        auto line = std::make_unique<pc::TermiosSerial>(pty.path);
        ASSERT_TRUE(line->setup()) << line->error_text();
        ASSERT_TRUE(line->setup()) << line->error_text();  // a set-up before every exchange
        if (by_close)
            line->close();
        else
            line.reset();
        expect_same_settings(pty.settings(), before);
    }
}
