// The board in its test adapter: the simulated operator's pushes, the raised current, the board
// scenario and the faults a test can give the board, seen through the real transport.
#include "tests/sim/SimFixture.h"

namespace {

struct BoardFixture : SimFixture {
    // Status reads every `everyMs` for `forMs`; the button states seen, in order, without repeats.
    std::vector<int> pollButton(std::uint64_t everyMs, std::uint64_t forMs)
    {
        std::vector<int> seen;
        for (std::uint64_t t = 0; t < forMs; t += everyMs) {
            Payload info{};
            EXPECT_TRUE(link.CmdGetInfo(info));
            if (seen.empty() || seen.back() != (info[7] != 0))
                seen.push_back(info[7] != 0);
            clock.advanceMs(everyMs);
        }
        return seen;
    }
    std::uint64_t lastAt_ = 0;
};

TEST_F(BoardFixture, OperatorPushesTheButtonOnceWhileATestWaitsForIt)
{
    EXPECT_EQ(pollButton(10, 3000), (std::vector<int>{0, 1, 0})) << "pressed and released once per wait";
    clock.advanceMs(2000);
    EXPECT_EQ(pollButton(10, 2000), (std::vector<int>{0, 1, 0})) << "and again in the next wait";
    EXPECT_EQ(pollButton(1000, 5000), (std::vector<int>{0})) << "the monitor's once-a-second read is no wait";

    tool.board().setOperatorPresent(false);
    clock.advanceMs(2000);
    EXPECT_EQ(pollButton(10, 3000), (std::vector<int>{0}));
}

TEST_F(BoardFixture, OperatorHoldsTheOvercurrentButtonForAboutASecondOfARightRun)
{
    ASSERT_TRUE(link.CmdTestMotor(SimMotorMode::Right));
    std::vector<std::pair<std::uint64_t, int>> changes;  // ms after the start, current
    for (std::uint64_t t = 0; t <= 3000; t += 10) {
        Payload info{};
        ASSERT_TRUE(link.CmdGetInfo(info));
        const int current = be16(info, 11);
        if (changes.empty() || changes.back().second != current)
            changes.emplace_back(t, current);
        clock.advanceMs(10);
    }
    const std::vector<std::pair<std::uint64_t, int>> expected = {{0, 262}, {700, 2460}, {1700, 262}};
    EXPECT_EQ(changes, expected);
    ASSERT_TRUE(link.CmdTestMotor(SimMotorMode::Stop));
    EXPECT_FALSE(tool.board().overcurrentButton());
}

// A busy machine may read the status less often than the operator's hold lasts: the press is held
// on until a read has reported it, then let go.
TEST_F(BoardFixture, APressIsHeldUntilASlowReadHasSeenIt)
{
    ASSERT_TRUE(link.CmdTestMotor(SimMotorMode::Right));
    std::vector<int> currents;
    for (const std::uint64_t at : {0u, 1200u, 2500u, 3000u}) {  // no read inside 700..1700 but 1200
        clock.advanceMs(at - (currents.empty() ? 0 : lastAt_));
        lastAt_ = at;
        Payload info{};
        ASSERT_TRUE(link.CmdGetInfo(info));
        currents.push_back(be16(info, 11));
    }
    EXPECT_EQ(currents, (std::vector<int>{262, 2460, 262, 262}));

    ASSERT_TRUE(link.CmdTestMotor(SimMotorMode::Stop));
    ASSERT_TRUE(link.CmdTestMotor(SimMotorMode::Right));
    currents.clear();
    lastAt_ = 0;
    for (const std::uint64_t at : {0u, 600u, 1900u, 2000u}) {  // the first read after the press is past its end
        clock.advanceMs(at - (currents.empty() ? 0 : lastAt_));
        lastAt_ = at;
        Payload info{};
        ASSERT_TRUE(link.CmdGetInfo(info));
        currents.push_back(be16(info, 11));
    }
    EXPECT_EQ(currents, (std::vector<int>{262, 262, 2460, 262}));
    ASSERT_TRUE(link.CmdTestMotor(SimMotorMode::Stop));
}

TEST_F(BoardFixture, FaultsShowWhereTheTestLooks)
{
    // Refusals: the command fails and is not carried out.
    const std::pair<SimBoardFault, Payload> refusals[] = {
        {SimBoardFault::CardFormatRefused, request({0x11})},
        {SimBoardFault::CardWriteRefused, withText({0x32, 1, 2}, 3, "Endtest")},
        {SimBoardFault::CardOpenRefused, withText({0x34}, 1, "Endtest")},
        {SimBoardFault::CardReadRefused, request({0x31})},
        {SimBoardFault::MotorRefused, request({0x71, 1, 7})},
    };
    for (const auto& [fault, req] : refusals) {
        SCOPED_TRACE(static_cast<int>(fault));
        tool.board().clearFaults();
        tool.board().setFault(fault);
        EXPECT_FALSE(exchangePayload(req));
        tool.board().clearFaults();
        EXPECT_TRUE(exchangePayload(req));
    }
    ASSERT_TRUE(link.CmdTestMotor(SimMotorMode::Stop));

    // The status read fails only while the motor draws current.
    tool.board().setFault(SimBoardFault::InfoFailsUnderLoad);
    Payload info{};
    EXPECT_TRUE(link.CmdGetInfo(info));
    ASSERT_TRUE(link.CmdTestMotor(SimMotorMode::Left));
    EXPECT_FALSE(link.CmdGetInfo(info));
    ASSERT_TRUE(link.CmdTestMotor(SimMotorMode::Stop));
    tool.board().clearFaults();

    // The card reads back its second byte wrong.
    tool.board().setFault(SimBoardFault::CardReadBackWrong);
    Payload write = withText({0x32, 1, 2}, 3, "Endtest");
    write[20] = 'X';
    write[21] = 'Y';
    ASSERT_TRUE(exchangePayload(write));
    ASSERT_TRUE(exchangePayload(withText({0x34}, 1, "Endtest")));
    const auto read = exchange({0x31});
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[3], 'X');
    EXPECT_EQ((*read)[4], 'Z');
    EXPECT_EQ((*tool.file("Endtest"))[1], 'Y') << "the data on the card is right, the read-back is not";

    // The clock stands still.
    tool.board().setFault(SimBoardFault::ClockStopped);
    ASSERT_TRUE(link.CmdGetInfo(info));
    const int second = info[37];
    clock.advanceMs(5000);
    ASSERT_TRUE(link.CmdGetInfo(info));
    EXPECT_EQ(info[37], second);
    tool.board().setFault(SimBoardFault::ClockStopped, false);
    ASSERT_TRUE(link.CmdGetInfo(info));
    EXPECT_EQ(info[37], (second + 5) % 60);

    // Stuck contacts win over the operator.
    tool.board().setFault(SimBoardFault::ButtonNeverReleased);
    EXPECT_EQ(pollButton(10, 2000), (std::vector<int>{1}));
    tool.board().clearFaults();
    tool.board().setFault(SimBoardFault::ButtonNeverPressed);
    clock.advanceMs(1000);
    EXPECT_EQ(pollButton(10, 2000), (std::vector<int>{0}));
}

TEST(SimBoardScenario, BoardFreshFromProgrammingRunsItsTestFirmware)
{
    ASSERT_EQ(parseSimScenario("Board"), SimScenario::Board);
    FakeClock clock;
    SimulatedTool tool(clock, SimScenario::Board);
    EXPECT_TRUE(tool.files().empty()) << "an empty data card";
    EXPECT_EQ(tool.info().CycleCount, 0);
    EXPECT_EQ(tool.warranty(), SimWarranty{});
    EXPECT_EQ(tool.info().BatteryMillivolts, 16000);
    EXPECT_EQ(tool.info().ChipTempRaw, 24);
    EXPECT_FALSE(tool.cycleRecording());
    EXPECT_EQ(tool.ledStates(), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
}

}  // namespace
