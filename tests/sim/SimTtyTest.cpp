// The serial device model: what opens, closes and settings do to the lines and the line, and what
// the board behind a USB adapter hears.
#include "platform/Clock.h"
#include "sim/SimController.h"
#include "sim/SimTty.h"

#include <gtest/gtest.h>

namespace {

// Tests of the simulated serial device, driven through SimTtyPort handles on a FakeClock, covering
// modem lines, exclusive opens, stored settings, pseudo-terminal limits, what the simulated board
// answers and the line timing. The lines and settings live on the SimTty, shared by every port on
// it, so one port's close and the next port's open act on the same state. The board answers a Sync
// byte with Ack only when DTR is released and the framing has even parity.
constexpr std::uint8_t Sync = 0x7F, Ack = 0x79;

// Two ports over one device, so an open or close through either one changes the shared lines,
// settings and line history.
struct Adapter {
    FakeClock clock;
    SimController board;
    SimTty tty{clock, SimTty::Kind::UsbAdapter, &board};
    SimTtyPort first{tty}, second{tty};
};

TEST(SimTty, EveryOpenRaisesBothLinesAndTheLastCloseLowersThem)
{
    Adapter a;
    ASSERT_TRUE(a.first.open("/dev/ttyUSB0"));
    EXPECT_EQ(a.first.modemLines(), (ModemLines{true, true}));
    ASSERT_TRUE(a.first.setModemLines(false, false));
    // While the first port is open, the device turns away a second open, even through another
    // port.
    EXPECT_FALSE(a.second.open("/dev/ttyUSB0")) << "opened exclusively";
    a.first.close();
    ASSERT_TRUE(a.second.open("/dev/ttyUSB0"));
    EXPECT_EQ(a.second.modemLines(), (ModemLines{true, true})) << "raised again, right after they were cleared";
    a.second.close();
    EXPECT_EQ(a.tty.lines(), (ModemLines{false, false}));
    // DTR is cleared before RTS.
    EXPECT_EQ(a.tty.lineHistory(),
              (std::vector<ModemLines>{{true, true}, {false, true}, {false, false}, {true, true}, {false, false}}));
}

TEST(SimTty, SettingsStayOnTheDeviceBetweenOpens)
{
    Adapter a;
    ASSERT_TRUE(a.first.open("x"));
    const SerialSettings line{57600, 8, SerialParity::Even, 1};
    ASSERT_TRUE(a.first.applySettings(line));
    // The rejected rate leaves the settings as they were, which the check after the reopen relies
    // on.
    EXPECT_FALSE(a.first.applySettings({12345, 8, SerialParity::Even, 1})) << "no such rate";
    a.first.close();
    ASSERT_TRUE(a.second.open("x"));
    EXPECT_EQ(a.tty.settings(), line);
}

TEST(SimTty, APseudoTerminalHasNoModemLinesAndDropsParity)
{
    FakeClock clock;
    SimTty tty{clock, SimTty::Kind::PseudoTerminal, nullptr};
    SimTtyPort port{tty};
    ASSERT_TRUE(port.open("/dev/pts/3"));
    EXPECT_EQ(port.modemLines(), std::nullopt);
    EXPECT_FALSE(port.setDtr(false));
    EXPECT_TRUE(port.applySettings({57600, 8, SerialParity::Even, 1})) << "the driver says nothing";
    // applySettings reports success, yet the device keeps no parity.
    EXPECT_EQ(tty.settings().parity, SerialParity::None);
    EXPECT_TRUE(tty.lineHistory().empty());
}

TEST(SimTty, TheBoardAnswersOnlyOutOfResetInItsBootloaderAndInItsFraming)
{
    Adapter a;
    std::uint8_t b = 0;
    ASSERT_TRUE(a.first.open("x"));
    ASSERT_TRUE(a.first.applySettings({57600, 8, SerialParity::Even, 1}));
    ASSERT_TRUE(a.first.write(std::span(&Sync, 1)));
    // No byte arrives within the 100 ms wait, because the board gets nothing while the open holds
    // DTR.
    EXPECT_EQ(a.first.readByte(b, 100), 0) << "DTR holds the reset since the open";

    // Released with the boot line set: the ROM bootloader.
    ASSERT_TRUE(a.first.setDtr(false));
    ASSERT_TRUE(a.first.write(std::span(&Sync, 1)));
    ASSERT_EQ(a.first.readByte(b, 100), 1);
    EXPECT_EQ(b, Ack);

    // Without parity the board's UART reads nothing it understands.
    Adapter c;
    ASSERT_TRUE(c.first.open("x"));
    ASSERT_TRUE(c.first.setDtr(false));
    ASSERT_TRUE(c.first.applySettings({57600, 8, SerialParity::None, 1}));
    ASSERT_TRUE(c.first.write(std::span(&Sync, 1)));
    EXPECT_EQ(c.first.readByte(b, 100), 0);
}

TEST(SimTty, BytesTakeTheirTimeAtTheSetBaudRate)
{
    Adapter a;
    ASSERT_TRUE(a.first.open("x"));
    ASSERT_TRUE(a.first.applySettings({57600, 8, SerialParity::Even, 1}));
    ASSERT_TRUE(a.first.setDtr(false));
    const std::uint64_t start = a.tty.nowUs();
    std::uint8_t b = 0;
    ASSERT_TRUE(a.first.write(std::span(&Sync, 1)));
    ASSERT_EQ(a.first.readByte(b, 100), 1);
    // One byte out and one back, 11 bits each.
    EXPECT_EQ(a.tty.nowUs() - start, 2u * ((11u * 1000000u + 57599u) / 57600u));
}

TEST(SimTty, AClockThatMovesBetweenReadingsNeverMakesAWaitWrapRound)
{
    // As the real clock does while the line works out its next byte.
    Adapter a;
    a.clock.setAutoAdvanceMs(1);
    ASSERT_TRUE(a.first.open("x"));
    ASSERT_TRUE(a.first.applySettings({57600, 8, SerialParity::Even, 1}));
    ASSERT_TRUE(a.first.setDtr(false));
    std::uint8_t b = 0;
    const std::uint64_t start = a.clock.tickMs();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(a.first.write(std::span(&Sync, 1)));
        a.first.readByte(b, 5);
    }
    // Every clock reading moves 1 ms. A wait whose remaining time went below zero would wrap round
    // and run far past this bound, whereas 50 waits of about 5 ms each stay well under it.
    EXPECT_LT(a.clock.tickMs() - start, 5000u);
}

}  // namespace
