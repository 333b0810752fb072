// The reply model of the simulated tool (answer on the next feature read, repeated until the next
// request), its injected failures and its USB timing model.
#include "tests/sim/SimFixture.h"

namespace {

// Builds a payload with the code in byte 0 and one argument in byte 1; the rest is zero.
Payload req(std::uint8_t code, std::uint8_t arg = 0)
{
    Payload p{};
    p[0] = code;
    p[1] = arg;
    return p;
}

// Drives the tool directly, without the transport, so each read() is exactly one feature-report
// read.
struct WireTest : ::testing::Test {
    FakeClock clock;
    SimulatedTool tool{clock, SimScenario::Demo};
    // Recording off keeps the demo content from changing as the clock moves.
    void SetUp() override { tool.setCycleRecording(false); }

    Payload read()
    {
        Payload r{};
        // Every feature read returns the full payload size, even when it carries a busy or stale
        // reply.
        EXPECT_EQ(tool.replyForFeatureRead(r), static_cast<int>(PayloadSize));
        return r;
    }
};

TEST_F(WireTest, FeatureReportIsZeroBeforeTheFirstRequestAndRepeatsTheLastReply)
{
    EXPECT_EQ(read(), Payload{});
    ASSERT_TRUE(tool.receiveRequest(req(0x03)));
    const Payload first = read();
    EXPECT_EQ(first[0], 0x03);
    EXPECT_EQ(read(), first);
    EXPECT_EQ(read(), first);
}

TEST_F(WireTest, BusyAndStaleDelayTheAnswerByTheirPollCount)
{
    struct Case {
        SimFailure mode;
        int count;
    } cases[] = {{SimFailure::Busy, 3}, {SimFailure::Stale, 2}, {SimFailure::Busy, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(tool.receiveRequest(req(0x02)));
        const Payload before = read();
        tool.injectFailure(c.mode, 0x01, c.count);
        ASSERT_TRUE(tool.receiveRequest(req(0x01)));
        for (int i = 0; i < c.count; ++i) {
            const Payload r = read();
            if (c.mode == SimFailure::Busy) {
                // A busy poll carries ReplyBusy, then 0x01, then 0x05.
                EXPECT_EQ(r[0], ReplyBusy);
                EXPECT_EQ(r[1], 0x01);
                EXPECT_EQ(r[2], 0x05);
            } else {
                EXPECT_EQ(r, before) << "the previous echo";
            }
        }
        // Once the count is used up, the next read carries the real echo of 0x01.
        EXPECT_EQ(read()[0], 0x01);
    }
}

TEST_F(WireTest, InjectionsApplyOnlyToTheirCommand)
{
    // The injection is tied to code 0x57, so the 0x01 request just after it is answered normally.
    tool.injectFailure(SimFailure::FailureReply, 0x57, 1);
    ASSERT_TRUE(tool.receiveRequest(req(0x01)));
    EXPECT_EQ(read()[0], 0x01);
    ASSERT_TRUE(tool.receiveRequest(req(0x57)));
    const Payload r = read();
    // A failure reply also starts with ReplyBusy; byte 1 is 0x02 here instead of the busy poll's
    // 0x01.
    EXPECT_EQ(r[0], ReplyBusy);
    EXPECT_EQ(r[1], 0x02);
    ASSERT_TRUE(tool.receiveRequest(req(0x57)));
    EXPECT_EQ(read()[0], 0x57) << "used up after one exchange";
}

TEST_F(WireTest, FailureReplyDoesNotExecuteTheCommand)
{
    // Code 0 matches any command, so with a count of 2 both the 0x55 and the 0x11 request below
    // are struck.
    tool.injectFailure(SimFailure::FailureReply, 0, 2);
    Payload set = req(0x55, 4);
    // Argument 4 with 7 at byte 5 sets CycleCount to 7 when the command really runs, which the
    // third send shows.
    set[5] = 7;
    ASSERT_TRUE(tool.receiveRequest(set));
    ASSERT_TRUE(tool.receiveRequest(req(0x11)));
    EXPECT_NE(tool.info().CycleCount, 7);
    // The file list is still non-empty, so the struck 0x11 request had no effect either.
    EXPECT_FALSE(tool.files().empty());
    ASSERT_TRUE(tool.receiveRequest(set));
    EXPECT_EQ(tool.info().CycleCount, 7);
}

TEST_F(WireTest, ForeverLastsUntilCleared)
{
    // SimForever is never used up; only clearFailures removes it.
    tool.injectFailure(SimFailure::FailureReply, 0, SimForever);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(tool.receiveRequest(req(0x01)));
        EXPECT_EQ(read()[0], ReplyBusy);
    }
    tool.clearFailures();
    ASSERT_TRUE(tool.receiveRequest(req(0x01)));
    EXPECT_EQ(read()[0], 0x01);
}

// Through the transport: what each malformed or failing reply does to a real caller.
struct FailureOverLink : SimFixture {};

TEST_F(FailureOverLink, UnplugAnswersCountExchangesThenWritesFail)
{
    // Two exchanges are answered and the third fails. The link then drops, the tool is absent and
    // the bus enumerates nothing until plugIn.
    tool.injectFailure(SimFailure::Unplug, 0, 2);
    Payload buf{};
    EXPECT_TRUE(link.CmdGetInfo(buf));
    EXPECT_TRUE(link.CmdGetInfo(buf));
    EXPECT_FALSE(link.CmdGetInfo(buf));
    EXPECT_FALSE(link.Connected);
    EXPECT_FALSE(tool.present());
    EXPECT_TRUE(bus.enumerate().empty());

    tool.plugIn();
    link.Close();
    // After plugIn the link is closed and opened again before the next command succeeds.
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    EXPECT_TRUE(link.CmdGetInfo(buf));
}

TEST_F(FailureOverLink, BusyPollsEndInTheAnswerAndFailureFormsFail)
{
    // Fifty busy polls still end in the answer, so CmdGetInfo keeps polling at least that long.
    tool.injectFailure(SimFailure::Busy, 0x01, 50);
    Payload buf{};
    EXPECT_TRUE(link.CmdGetInfo(buf));
    EXPECT_EQ(buf[0], 0x01);

    // Given no count, the failure reply strikes the warranty read. Its day output comes back as
    // 255, and the link stays connected because a failure reply is not a transport error.
    tool.injectFailure(SimFailure::FailureReply, 0x57);
    std::uint32_t d, m, y, h, mi;
    EXPECT_FALSE(link.CmdGetWarranty(d, m, y, h, mi));
    EXPECT_EQ(d, 255u);
    EXPECT_TRUE(link.Connected);
}

TEST_F(FailureOverLink, StaleEchoOfTheSameCommandIsTakenForTheAnswer)
{
    // Two reads in a row: a stale reply of the first looks like the answer to the second. This is
    // the hazard the firmware's behaviour creates; the simulator must reproduce it.
    tool.files()["F"] = std::vector<std::uint8_t>(64, 'a');
    // A 0x33 request carrying the name F at offset 1 comes before the two 0x31 reads.
    ASSERT_TRUE(exchangePayload(withText({0x33}, 1, "F")));
    const auto first = exchange({0x31});
    ASSERT_TRUE(first);
    tool.injectFailure(SimFailure::Stale, 0x31, 1);
    const auto second = exchange({0x31});
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
}

TEST_F(FailureOverLink, MalformedRepliesAreBoundedByTheCaller)
{
    tool.files()["20260314\\000001"] = std::vector<std::uint8_t>(100, 7);
    std::array<std::uint8_t, 5000> file{};
    // One bad chunk count makes the first file read return 0. The tool sends 100 bytes of content.
    tool.injectFailure(SimFailure::BadChunkCount, 0x31);
    EXPECT_EQ(link.ReadToolFile("20260314\\000001", file), 0);
    EXPECT_EQ(link.ReadToolFile("20260314\\000001", file), 100) << "one injection, one bad chunk";

    tool.injectFailure(SimFailure::TextWithoutZero, 0x03);
    Payload v{};
    v[0] = 0x03;
    ASSERT_TRUE(link.Exchange(v));
    // Every one of the payload bytes is non-zero, so the reader has no terminator to find.
    EXPECT_EQ(std::count(v.begin(), v.end(), 0), 0) << "no zero byte anywhere";
    QString fw, bl;
    tool.injectFailure(SimFailure::TextWithoutZero, 0x03);
    // Even without a terminator, the version text is cut at 63 characters and still starts with
    // the real firmware version.
    ASSERT_TRUE(link.ReadVersions(fw, bl));
    EXPECT_EQ(fw.size(), 63);
    EXPECT_TRUE(fw.startsWith(QString::fromStdString(tool.firmwareVersion)));

    tool.injectFailure(SimFailure::TextWithoutZero, 0x37);
    QString name;
    // A file name without a terminator is cut at 62 characters.
    ASSERT_TRUE(link.CmdFindFile(true, "20260314\\*", name));
    EXPECT_EQ(name.size(), 62);

    tool.injectFailure(SimFailure::EndlessPages, 0x60, SimForever);
    std::array<std::uint8_t, 1024> block{};
    // Endless pages on 0x60 make the parameter read fail after at most 33 requests of that code.
    EXPECT_FALSE(link.CmdParamRead(block));
    const auto codes = tool.receivedCodes();
    EXPECT_LE(std::count(codes.begin(), codes.end(), 0x60), 33);
}

// What a short answer looks like on the bus: the report id and the bytes the tool sent, the
// caller's bytes after them untouched; the transport takes none of it.
TEST_F(FailureOverLink, AShortAnswerArrivesShortAndFailsTheExchange)
{
    // The first half reads the raw report from the bus, past the transport.
    tool.injectFailure(SimFailure::Short, 0x01, 1);
    ASSERT_TRUE(tool.receiveRequest(request({0x01})));
    const auto handle = link.DeviceHandle;
    HidReportBytes report{};
    // 0xEE marks bytes the tool did not write. Byte 0 is the report id.
    report.fill(0xEE);
    report[0] = 0;
    // The returned length counts the report id plus the bytes of the short reply. Everything after
    // them keeps 0xEE.
    ASSERT_EQ(bus.getFeatureReport(handle, report), SimShortReplyBytes + 1);
    EXPECT_EQ(report[1], 0x01);
    EXPECT_EQ(report[SimShortReplyBytes + 1], 0xEE);
    EXPECT_EQ(report[HidReportSize - 1], 0xEE);

    tool.injectFailure(SimFailure::Short, 0x01, 1);
    // Through the transport the short reply fails the exchange with ShortReply but keeps the link
    // connected.
    EXPECT_FALSE(exchange({0x01}));
    EXPECT_EQ(link.LastFailure, LinkFailure::ShortReply);
    EXPECT_TRUE(link.Connected);
    EXPECT_TRUE(exchange({0x01})) << "once only";
}

TEST(SimFaultPlan, ParsesModeCountAndCode)
{
    struct Case {
        const char* text;
        std::optional<SimFailure> mode;  // nullopt: refused
        int after;
        std::uint8_t code;
    };
    // Accepted form: mode[@count][:code]. "stall" maps to Hang and "fail" to FailureReply, and
    // mode names are case-sensitive. The count must be non-negative decimal that fits an int, with
    // nothing trailing. The code must be 1 to 255, in decimal or with 0x/0X, so 0, 256, a bare 0x
    // and a bad hex digit are refused.
    const Case cases[] = {
        {"busy", SimFailure::Busy, 0, 0},
        {"fail@3", SimFailure::FailureReply, 3, 0},
        {"stale:0x31", SimFailure::Stale, 0, 0x31},
        {"short@10", SimFailure::Short, 10, 0},
        {"stall@200", SimFailure::Hang, 200, 0},
        {"unplug@1:49", SimFailure::Unplug, 1, 49},
        {"garbage@0:0XFF", SimFailure::Garbage, 0, 0xFF},
        {"", std::nullopt, 0, 0},
        {"Busy", std::nullopt, 0, 0},
        {"slow@3", std::nullopt, 0, 0},
        {"short@", std::nullopt, 0, 0},
        {"short@-1", std::nullopt, 0, 0},
        {"short@1x", std::nullopt, 0, 0},
        {"short@9999999999", std::nullopt, 0, 0},
        {"short:0", std::nullopt, 0, 0},
        {"short:256", std::nullopt, 0, 0},
        {"short:0x", std::nullopt, 0, 0},
        {"short:0x1G", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto plan = parseSimFault(c.text);
        ASSERT_EQ(plan.has_value(), c.mode.has_value());
        if (!plan)
            continue;
        EXPECT_EQ(plan->mode, *c.mode);
        EXPECT_EQ(plan->afterExchanges, c.after);
        EXPECT_EQ(plan->code, c.code);
    }
}

// A planned fault lets the given number of (matching) exchanges pass, strikes the next one once,
// and the tool answers normally after it.
TEST_F(FailureOverLink, APlannedFaultStrikesOnceAfterItsCount)
{
    struct Case {
        const char* plan;
        LinkFailure failure;
        bool connectedAfter;
    };
    const Case cases[] = {
        {"fail@2", LinkFailure::FailureReply, true},
        {"short@2", LinkFailure::ShortReply, true},
        {"stall@2", LinkFailure::TimedOut, false},
        {"unplug@2", LinkFailure::WriteFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        // Every case starts clean: failures cleared, link closed, tool plugged in, the replug
        // delay waited, link reopened.
        tool.clearFailures();
        link.Close();
        tool.plugIn();
        clock.advanceMs(SimReplugMs);
        ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
        // With a count of 2, the 0x03 and 0x01 exchanges pass and the third exchange is struck.
        tool.planFailure(*parseSimFault(c.plan));
        EXPECT_TRUE(exchange({0x03}));
        EXPECT_TRUE(exchange({0x01}));
        const std::uint64_t before = clock.tickMs();
        EXPECT_FALSE(exchange({0x01}));
        EXPECT_EQ(link.LastFailure, c.failure);
        EXPECT_EQ(link.Connected, c.connectedAfter);
        if (c.failure == LinkFailure::TimedOut) {
            // A stall lasts at least ExchangeTimeoutMs of virtual time before the exchange gives
            // up.
            EXPECT_GE(clock.tickMs() - before, ExchangeTimeoutMs);
        }
        // Stall and unplug leave the link disconnected, so it is reopened after the replug delay
        // before the check that the tool runs on.
        if (!link.Connected) {
            clock.advanceMs(SimReplugMs);
            link.Close();
            ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
        }
        EXPECT_TRUE(exchange({0x01})) << "the tool runs on after the fault";
    }

    SCOPED_TRACE("counted on one command only; the others pass");
    // Only 0x02 is counted. The first 0x02 passes, 0x01 and 0x03 don't count, and the second 0x02
    // is struck.
    tool.planFailure(*parseSimFault("fail@1:0x02"));
    EXPECT_TRUE(exchange({0x02}));
    EXPECT_TRUE(exchange({0x01}));
    EXPECT_TRUE(exchange({0x03}));
    EXPECT_FALSE(exchange({0x02}));

    SCOPED_TRACE("garbage keeps the echo");
    tool.planFailure(*parseSimFault("garbage"));
    const auto reply = exchange({0x03});
    ASSERT_TRUE(reply);
    // Garbage keeps byte 0 as the echo, so the exchange itself succeeds.
    EXPECT_EQ((*reply)[0], 0x03);
}

TEST(SimLatency, EveryWriteAndFeatureReadCostsTheLatencyOnTheClock)
{
    FakeClock clock;
    SimHidPlatform bus{clock};
    SimulatedTool& tool = bus.addTool(SimScenario::New);
    TUsbHidInterface link{bus, clock};
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));

    struct Case {
        double ms;
        int exchanges;
        std::uint64_t expectedMs;
    } cases[] = {{0, 10, 0}, {1, 10, 20}, {0.25, 10, 5}, {2.5, 2, 10}};
    for (const auto& c : cases) {
        tool.setLatencyMs(c.ms);
        const std::uint64_t start = clock.tickMs();
        Payload buf{};
        for (int i = 0; i < c.exchanges; ++i)
            ASSERT_TRUE(link.CmdGetInfo(buf));  // one write and one read each
        EXPECT_EQ(clock.tickMs() - start, c.expectedMs) << c.ms;
    }
}

}  // namespace
