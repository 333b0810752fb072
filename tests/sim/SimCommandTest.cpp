// The simulated tool answers each command as the wire protocol fixes it; checked byte by byte
// through the real transport over SimHidPlatform.
#include "tests/sim/SimFixture.h"

namespace {

// The info reply is read by offset: single bytes for flags, button and Hall period, big-endian
// fields for temperature, current, battery, work value and counters. Bytes 31 to 37 hold the tool
// clock as day, month, big-endian year, hour, minute and second.
TEST_F(SimFixture, InfoBlockCarriesEveryLiveField)
{
    auto& i = tool.info();
    i.ErrorFlags = 0x18;
    i.WarningFlags = 0x12;
    i.ButtonState = 1;
    i.ChipTempRaw = 0x01F6;
    i.MotorCurrent = 0x1234;
    i.BatteryMillivolts = 16800;
    i.HallPeriod = 77;
    i.WorkValue = 0x00010203;
    i.CycleCount = 100000;
    i.ServiceCount = 42;
    i.MotorTimeMs = 3723000;
    // The 2.5 s advance reaches the tool clock, so byte 37 depends on the injected clock.
    clock.advanceMs(2500);

    const auto r = exchange({0x01});
    ASSERT_TRUE(r);
    const Payload& p = *r;
    EXPECT_EQ(p[0], 0x01);
    EXPECT_EQ(p[5], 0x18);
    EXPECT_EQ(p[6], 0x12);
    EXPECT_EQ(p[7], 1);
    EXPECT_EQ(be16(p, 9), 0x01F6);
    EXPECT_EQ(be16(p, 11), 0x1234);
    EXPECT_EQ(be16(p, 13), 16800);
    EXPECT_EQ(p[19], 77);
    EXPECT_EQ(be32(p, 21), 0x00010203u);
    EXPECT_EQ(p[31], 14);
    EXPECT_EQ(p[32], 3);
    EXPECT_EQ(be16(p, 33), 2026);
    EXPECT_EQ(p[35], 9);
    EXPECT_EQ(p[36], 26);
    EXPECT_EQ(p[37], 55);  // the tool clock runs on the injected clock
    EXPECT_EQ(be32(p, 38), 100000u);
    EXPECT_EQ(be16(p, 42), 42);
    EXPECT_EQ(be32(p, 44), 3723000u);
}

TEST_F(SimFixture, ClockIsSetByTimeAndDateCommands)
{
    // Byte 1 is the argument count: three for hour, minute and second, four for day, month and the
    // big-endian year. 0x07D9 is 2009, so the clock sits two seconds before the year ends.
    ASSERT_TRUE(exchange({0x21, 3, 23, 59, 58}));
    ASSERT_TRUE(exchange({0x23, 4, 31, 12, 0x07, 0xD9}));
    clock.advanceMs(3000);  // across midnight into the new year
    const auto r = exchange({0x01});
    ASSERT_TRUE(r);
    // Three seconds later day and month are 1, the year is 2010, and the time is 00:00:01.
    EXPECT_EQ((*r)[31], 1);
    EXPECT_EQ((*r)[32], 1);
    EXPECT_EQ(be16(*r, 33), 2010);
    EXPECT_EQ((*r)[35], 0);
    EXPECT_EQ((*r)[36], 0);
    EXPECT_EQ((*r)[37], 1);
}

// Each bad request gets the failure form, ReplyBusy with 0x02 in byte 1. The tool clock is
// unchanged and the link stays connected. 0x07DA is 2010.
TEST_F(SimFixture, ImpossibleClockValuesAreRefusedAndChangeNothing)
{
    const QDateTime before = tool.toolDateTime();
    const std::initializer_list<std::uint8_t> bad[] = {
        {0x21, 3, 24, 0, 0},           // hour 24
        {0x21, 3, 12, 60, 0},          // minute 60
        {0x21, 2, 12, 0, 0},           // wrong argument count
        {0x23, 4, 31, 2, 0x07, 0xDA},  // 31 February 2010
        {0x23, 4, 29, 2, 0x07, 0xDA},  // 29 February in a common year
        {0x23, 4, 1, 13, 0x07, 0xDA},  // month 13
        {0x23, 4, 0, 1, 0x07, 0xDA},   // day 0
    };
    for (const auto& req : bad) {
        Payload p = request(req);
        EXPECT_FALSE(link.Exchange(p)) << int(p[0]);
        EXPECT_EQ(p[0], ReplyBusy);
        EXPECT_EQ(p[1], 0x02);
    }
    EXPECT_EQ(tool.toolDateTime(), before);
    EXPECT_TRUE(link.Connected);
}

// The texts start at reply byte 1 and end at a zero byte: "V2.14" fills bytes 1 to 5, so byte 6 is
// the terminator.
TEST_F(SimFixture, VersionTextsAreZeroTerminatedFromByteOne)
{
    tool.firmwareVersion = "V2.14";
    tool.bootloaderVersion = "BL V1.03";
    QString fw, bl;
    ASSERT_TRUE(link.ReadVersions(fw, bl));
    EXPECT_EQ(fw, "V2.14");
    EXPECT_EQ(bl, "BL V1.03");
    const auto r = exchange({0x03});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[6], 0);
}

TEST_F(SimFixture, CountersAreSetBigEndian)
{
    ASSERT_TRUE(link.CmdSetCycleCounter(100000));
    ASSERT_TRUE(link.CmdSetServiceCounter(250));
    ASSERT_TRUE(link.CmdSetOperatingTime(0));
    EXPECT_EQ(tool.info().CycleCount, 100000);
    EXPECT_EQ(tool.info().ServiceCount, 250);
    EXPECT_EQ(tool.info().MotorTimeMs, 0);
    // Warning bit 0x02 means service is due; a nonzero service count keeps it clear.
    EXPECT_EQ(tool.info().WarningFlags & 0x02, 0);

    // A service counter of 0 makes the tool warn that service is due; the 16-bit field saturates.
    ASSERT_TRUE(link.CmdSetServiceCounter(0));
    EXPECT_EQ(tool.info().WarningFlags & 0x02, 0x02);
    // 70000 does not fit in 16 bits and is stored as 0xFFFF, which is nonzero and so clears the
    // warning.
    ASSERT_TRUE(link.CmdSetServiceCounter(70000));
    EXPECT_EQ(tool.info().ServiceCount, 0xFFFF);
    EXPECT_EQ(tool.info().WarningFlags & 0x02, 0);
}

TEST_F(SimFixture, WarrantyIsReadSetAndCleared)
{
    // The arguments are hour, minute, day, month, year. SimWarranty holds day, month, year, hour,
    // minute, the same order as reply bytes 2, 3, 4 and 5 (year), 6 and 7.
    ASSERT_TRUE(link.CmdSetWarranty(14, 30, 1, 2, 2010));
    EXPECT_EQ(tool.warranty(), (SimWarranty{1, 2, 2010, 14, 30}));
    const auto r = exchange({0x57});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[2], 1);
    EXPECT_EQ((*r)[3], 2);
    EXPECT_EQ(be16(*r, 4), 2010);
    EXPECT_EQ((*r)[6], 14);
    EXPECT_EQ((*r)[7], 30);

    // The warranty start is a record: a day the month lacks is kept as given.
    ASSERT_TRUE(link.CmdSetWarranty(12, 0, 31, 2, 2010));
    EXPECT_EQ(tool.warranty(), (SimWarranty{31, 2, 2010, 12, 0}));

    ASSERT_TRUE(link.CmdClearWarranty());
    std::uint32_t d, m, y, h, mi;
    ASSERT_TRUE(link.CmdGetWarranty(d, m, y, h, mi));
    // The five values are small and unsigned, so a zero sum means every field was cleared.
    EXPECT_EQ(d + m + y + h + mi, 0u);
}

// No handler is registered for 0x44 in this fixture, so it gets the failure form.
TEST_F(SimFixture, UnknownCommandGetsTheFailureForm)
{
    Payload p = request({0x44});
    EXPECT_FALSE(link.Exchange(p));
    EXPECT_EQ(p[0], ReplyBusy);
    EXPECT_EQ(p[1], 0x02);
}

// A command a further model adds to the table (a board, a loader) gets the same treatment as the
// firmware's own: its argument count is checked before the handler runs, it fails in the
// bootloader unless marked otherwise, and a handler that refuses gives the failure form.
TEST_F(SimFixture, AddedCommandsAreCheckedLikeTheFirmwaresOwn)
{
    // The board records request byte 2 on every call it receives and writes 0xA5 into reply byte
    // 2. It fails only when refuse is set.
    struct Board {
        std::vector<std::uint8_t> seen;
        bool refuse = false;
        bool handle(const Payload& request, Payload& reply)
        {
            seen.push_back(request[2]);
            reply[2] = 0xA5;
            return !refuse;
        }
    } board;
    // Each entry gives the code, the expected argument count, whether it runs in the bootloader,
    // and the handler. 0x44 wants one argument and is firmware-only.
    tool.setCommand({0x44, 1, false, [&board](const Payload& q, Payload& r) { return board.handle(q, r); }});
    // SimNoArgCount skips the count check, so a count of 200 passes. The comma expression sets
    // reply byte 1 and returns true.
    tool.setCommand({0x45, SimNoArgCount, true, [](const Payload&, Payload& r) { return r[1] = 7, true; }});

    struct Case {
        const char* name;
        std::initializer_list<std::uint8_t> request;
        bool inBootloader;
        bool refuse;
        bool ok;
        std::size_t handled;  // requests the board saw so far
        std::uint8_t at2;     // reply byte 2 when ok
    };
    // handled is cumulative: it rises only when the handler is really called, so the wrong-count
    // and bootloader cases leave it where it was.
    const Case cases[] = {
        {"right count: the handler answers", {0x44, 1, 9}, false, false, true, 1, 0xA5},
        {"wrong count: the handler is not reached", {0x44, 2, 9}, false, false, false, 1, 0},
        {"the handler refuses", {0x44, 1, 9}, false, true, false, 2, 0},
        {"not a bootloader command", {0x44, 1, 9}, true, false, false, 2, 0},
        {"a bootloader command without a count", {0x45, 200}, true, false, true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tool stays in the bootloader once entered, so the case order matters. The link is
        // closed and reopened before the exchange.
        if (c.inBootloader) {
            tool.enterBootloader();
            link.Close();
            ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
        }
        board.refuse = c.refuse;
        const auto reply = exchange(c.request);
        EXPECT_EQ(reply.has_value(), c.ok);
        if (reply) {
            EXPECT_EQ((*reply)[2], c.at2);
        }
        EXPECT_EQ(board.seen.size(), c.handled);
    }
    // The table keeps registered entries and their counts; 0x46 was never added and looks up as
    // null.
    ASSERT_NE(tool.command(0x44), nullptr);
    EXPECT_EQ(tool.command(0x44)->argCount, 1);
    EXPECT_EQ(tool.command(0x46), nullptr);
}

// --- parameter block -------------------------------------------------------------------------

struct LayoutCase {
    SimScenario scenario;
    int layout;
    std::size_t size;
    int pages;
};

class ParamPages : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ParamPages, ReadSendsEveryPageWithMoreFlagsUntilTheLast)
{
    const LayoutCase c = GetParam();
    FakeClock clock;
    SimHidPlatform bus{clock};
    SimulatedTool& tool = bus.addTool(c.scenario);
    TUsbHidInterface link{bus, clock};
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    EXPECT_EQ(tool.parameterLayout(), c.layout);
    EXPECT_EQ(tool.parameterBlock()[0], c.layout);

    for (int page = 0; page < c.pages; ++page) {
        Payload p{};
        p[0] = 0x60;
        p[1] = static_cast<std::uint8_t>(page);
        ASSERT_TRUE(link.Exchange(p));
        // Byte 1 of the reply is 1 while more pages follow and 0 on the last page.
        EXPECT_EQ(p[1], page + 1 < c.pages ? 1 : 0) << page;
        for (std::size_t i = 0; i < 32; ++i) {
            const std::size_t at = static_cast<std::size_t>(page) * 32 + i;
            // Bytes past the block's size are zero-filled. In the 200-byte layout page 6 carries
            // bytes 192 to 199, then 24 zeros.
            EXPECT_EQ(p[2 + i], at < c.size ? tool.parameterBlock()[at] : 0) << at;
        }
    }
    std::array<std::uint8_t, 1024> scratch{};
    ASSERT_TRUE(link.CmdParamRead(scratch));
    const auto codes = tool.receivedCodes();
    // CmdParamRead requests every page once more, so the tool sees 0x60 twice per page.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x60), 2 * c.pages);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ParamPages,
                         ::testing::Values(LayoutCase{SimScenario::V2, 2, 160, 5}, LayoutCase{SimScenario::Demo, 3, 200, 7}));

TEST_F(SimFixture, WrittenPagesTakeEffectOnlyOnStore)
{
    SimParameterBytes block = tool.parameterBlock();
    const SimParameterBytes original = block;
    block[40] = 'X';   // MaschNr
    // 199 falls in page 6 (192 to 223), the last page of the 200-byte block.
    block[199] = 0xAB;  // last byte of page 6
    ASSERT_TRUE(link.CmdParamWrite(block, 200));

    // A write only fills the staged copy; reads keep returning the stored block until
    // CmdParamStore copies the staged one over.
    EXPECT_EQ(tool.parameterBlock(), original);
    EXPECT_EQ(tool.stagedParameterBlock(), block);
    std::array<std::uint8_t, 1024> read{};
    ASSERT_TRUE(link.CmdParamRead(read));
    EXPECT_TRUE(std::equal(original.begin(), original.end(), read.begin()));

    ASSERT_TRUE(link.CmdParamStore());
    EXPECT_EQ(tool.parameterBlock(), block);
    ASSERT_TRUE(link.CmdParamRead(read));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), read.begin()));
}

TEST_F(SimFixture, ParamWriteHonoursTheCountAndRefusesBadPages)
{
    // A write of page 6 with count 8 takes eight data bytes from byte 3 on, bytes 192 to 199 of
    // the block. The fill covers 32 bytes, but only the counted ones land.
    Payload p{};
    p[0] = 0x61;
    p[1] = 6;
    p[2] = 8;
    std::fill(p.begin() + 3, p.begin() + 35, 0xEE);
    ASSERT_TRUE(link.Exchange(p));
    EXPECT_EQ(tool.stagedParameterBlock()[199], 0xEE);
    EXPECT_EQ(tool.stagedParameterBlock()[192], 0xEE);

    Payload count0{};
    count0[0] = 0x61;
    ASSERT_TRUE(link.Exchange(count0));  // a zero-length write is accepted and changes nothing

    // Page 7 lies beyond the 200-byte block, and 33 is more than a page holds; both writes are
    // refused.
    for (auto [page, count] : {std::pair{7, 8}, std::pair{0, 33}}) {
        Payload bad{};
        bad[0] = 0x61;
        bad[1] = static_cast<std::uint8_t>(page);
        bad[2] = static_cast<std::uint8_t>(count);
        EXPECT_FALSE(link.Exchange(bad)) << page << "/" << count;
    }
    // Reading that same out-of-range page is refused as well.
    Payload beyond{};
    beyond[0] = 0x60;
    beyond[1] = 7;
    EXPECT_FALSE(link.Exchange(beyond));
}

// --- production test and calibration commands --------------------------------------------------

TEST_F(SimFixture, MotorModesChangeCurrentAndHallPeriod)
{
    // Mode 1 gives zero current and Hall period, even with the overcurrent button held. Modes 7
    // and 9 run with their own current and Hall period, and the button raises mode 7's current to
    // 2460.
    struct Case {
        std::uint8_t mode;
        bool overcurrent;
        int current, hall;
    } cases[] = {
        {7, false, 262, 78}, {7, true, 2460, 78}, {1, false, 0, 0}, {9, false, 248, 81}, {1, true, 0, 0},
    };
    for (const auto& c : cases) {
        tool.setOvercurrentButton(c.overcurrent);
        ASSERT_TRUE(link.CmdTestMotor(c.mode));
        Payload info{};
        ASSERT_TRUE(link.CmdGetInfo(info));
        EXPECT_EQ(be16(info, 11), c.current) << int(c.mode) << c.overcurrent;
        EXPECT_EQ(info[19], c.hall) << int(c.mode) << c.overcurrent;
    }
    // The production limits: Hall 60..100 ms, current 100..400, raised 2100..2800.
    const auto& m = tool.motorModel();
    EXPECT_TRUE(m.hallPeriodRight >= 60 && m.hallPeriodRight <= 100);
    EXPECT_TRUE(m.runCurrentRight >= 100 && m.runCurrentRight <= 400);
    EXPECT_TRUE(m.overcurrentLoad >= 2100 && m.overcurrentLoad <= 2800);

    // Byte 1 is the argument count of one; byte 2 is the mode.
    Payload bad{};
    bad[0] = 0x71;
    bad[1] = 1;
    bad[2] = 5;
    EXPECT_FALSE(link.Exchange(bad)) << "mode 5 is not a motor mode";
}

TEST_F(SimFixture, LedsAndStandbyAreTakenOver)
{
    ASSERT_TRUE(link.CmdTestLeds(1, 2));
    EXPECT_EQ(tool.ledStates(), (std::pair<std::uint8_t, std::uint8_t>{1, 2}));
    ASSERT_TRUE(link.CmdTestMotor(7));
    ASSERT_TRUE(link.CmdTestStandby());
    EXPECT_TRUE(tool.standby());
    // Standby leaves mode 1, the mode that reads zero current in the motor table above.
    EXPECT_EQ(tool.motorMode(), 1) << "standby stops the motor";
    Payload info{};
    ASSERT_TRUE(link.CmdGetInfo(info));
    EXPECT_FALSE(tool.standby()) << "the next request wakes the board";
}

// ButtonState goes straight into byte 7, and byte 37 follows the injected clock, wrapping at 60.
TEST_F(SimFixture, ButtonStateAndClockSecondsAreLive)
{
    tool.info().ButtonState = 1;
    Payload info{};
    ASSERT_TRUE(link.CmdGetInfo(info));
    EXPECT_NE(info[7], 0);
    const int second = info[37];
    clock.advanceMs(2000);
    ASSERT_TRUE(link.CmdGetInfo(info));
    EXPECT_EQ(info[37], (second + 2) % 60);
}

TEST_F(SimFixture, CalibrationRunStoresBothValues)
{
    ASSERT_TRUE(link.CmdCalibStart());
    EXPECT_TRUE(tool.calibrationRunActive());
    ASSERT_TRUE(link.CmdCalibSet(120000, 60000));
    EXPECT_FALSE(tool.calibrationRunActive());
    EXPECT_EQ(tool.calibrationValues(), (std::pair<std::uint32_t, std::uint32_t>{120000, 60000}));
    // The calibration values sit in the parameter block little-endian, unlike the big-endian
    // fields of the info reply.
    auto le32 = [&](std::size_t at) {
        const auto& b = tool.parameterBlock();
        return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    };
    EXPECT_EQ(le32(132), 120000u);
    EXPECT_EQ(le32(136), 60000u);

    // 0 and 0: calibrate to 120 % by itself; the stored values stay.
    ASSERT_TRUE(link.CmdCalibSet(0, 0));
    EXPECT_EQ(le32(132), 120000u);
}

// The raw count is the low 16 bits of the work value (offsets 23 to 24); the high half stays 0. It
// is linear in pressure: 500 bar gives 1840, the midpoint of 412 and 3268.
TEST(SimSensor, PressureSetsTheRawCountInTheLowBitsOfTheWorkValue)
{
    FakeClock clock;
    SimHidPlatform bus{clock};
    SimulatedTool& tool = bus.addTool(SimScenario::Sensor);
    TUsbHidInterface link{bus, clock};
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    const std::pair<double, int> cases[] = {{0, 412}, {1000, 3268}, {500, 1840}};
    for (auto [bar, count] : cases) {
        tool.setPressureBar(bar);
        Payload info{};
        ASSERT_TRUE(link.CmdGetInfo(info));
        EXPECT_EQ(be16(info, 23), count) << bar;
        EXPECT_EQ(be16(info, 21), 0) << bar;
    }
}

}  // namespace
