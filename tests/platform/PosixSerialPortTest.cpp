// The product's serial port against the operating system's own pseudo-terminal: opened raw and
// exclusively, no modem lines to switch, bytes both ways, a read bounded by its time-out.
#include "platform/serial/PosixSerialPort.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

// Opens a pseudo-terminal pair; path is filled only when openpty succeeds, so an empty path marks
// a failure that each test asserts against before using it.
struct Pty {
    int master = -1, slave = -1;
    std::string path;
    Pty()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = name;
    }
    // Closes whichever descriptors openpty set, leaving the -1 defaults alone.
    ~Pty()
    {
        for (int fd : {master, slave})
            if (fd >= 0)
                ::close(fd);
    }
};

TEST(PosixSerialPort, APseudoTerminalCarriesBytesButHasNoModemLines)
{
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.path));
    EXPECT_TRUE(port.applySettings({57600, 8, SerialParity::Even, 1}));
    // Reading the modem lines yields no value, and setting them reports failure instead of
    // appearing to succeed.
    EXPECT_EQ(port.modemLines(), std::nullopt);
    EXPECT_FALSE(port.setModemLines(false, false));

    PosixSerialPort other;
    // Exclusive use binds everyone but the superuser.
    if (::geteuid() != 0) {
        EXPECT_FALSE(other.open(pty.path)) << "exclusive";
    }
    other.close();

    const std::uint8_t out[] = {0x7F, 0x00, 0xFF};
    ASSERT_TRUE(port.write(out));
    std::uint8_t got[3] = {};
    // What the port writes to the slave side arrives unchanged on the master descriptor.
    ASSERT_EQ(::read(pty.master, got, 3), 3);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 3), std::vector<std::uint8_t>(out, out + 3)) << "raw: nothing translated";

    const std::uint8_t answer = 0x79;
    ASSERT_EQ(::write(pty.master, &answer, 1), 1);
    std::uint8_t b = 0;
    ASSERT_EQ(port.readByte(b, 1000), 1);
    EXPECT_EQ(b, answer);
    // With nothing pending, readByte returns 0 once its time-out has run out instead of blocking.
    EXPECT_EQ(port.readByte(b, 1), 0) << "nothing more within the time-out";

    port.close();
    // Closing releases the exclusive hold, so the second port opens even without superuser rights.
    EXPECT_TRUE(other.open(pty.path)) << "free again after the close";
}

TEST(PosixSerialPort, RefusesWhatIsNoTerminalAndSettingsNoPortHas)
{
    PosixSerialPort port;
    EXPECT_FALSE(port.open("/dev/null"));
    EXPECT_FALSE(port.open("/nonexistent/ttyS0"));
    Pty pty;
    ASSERT_TRUE(port.open(pty.path));
    EXPECT_FALSE(port.applySettings({12345, 8, SerialParity::None, 1}));
    EXPECT_FALSE(port.applySettings({57600, 9, SerialParity::None, 1}));
    // Port numbers map one lower onto the device suffix, so port 4 gives /dev/ttyS3, while 0 and
    // 256 give an empty path.
    EXPECT_EQ(serialDeviceForPort(4), "/dev/ttyS3");
    EXPECT_EQ(serialDeviceForPort(0), "");
    EXPECT_EQ(serialDeviceForPort(256), "");
}

}  // namespace
