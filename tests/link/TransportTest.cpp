// Finding the tool among HID interfaces and the request/reply exchange.
#include "link/Usbhidinterface.h"
#include "tests/support/ScriptedHidPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {
using Iface = ScriptedHidPlatform::Interface;

// Builds one scripted interface with the given ids and version 0x0100, which the diagnostic line
// prints as VERS=256d. By default it is both openable and path-readable, so a plain call gives a
// device that Open can reach.
Iface device(std::uint16_t vid, std::uint16_t pid, bool openable = true, bool pathReadable = true)
{
    Iface i;
    i.attributes = {vid, pid, 0x0100};
    i.openable = openable;
    i.pathReadable = pathReadable;
    return i;
}

// A zeroed payload whose first byte is the command code. The exchange checks the reply's first
// byte against this code: with 0x11 sent, a reply starting 0x03 counts as stale and 0x11 counts as
// the echo.
Payload request(std::uint8_t code)
{
    Payload p{};
    p[0] = code;
    return p;
}
}  // namespace

TEST(Open, ChoosesTheFirstInterfaceThatMatches)
{
    // One search scenario. The scripted platform hands out handle 100 plus the interface's index,
    // so handle 101 means the second interface was the one kept open.
    struct Case {
        const char* name;
        std::vector<Iface> interfaces;
        std::int32_t vid, pid;
        bool opened;
        std::intptr_t handle;  // index + 100 of the interface that must be open
    };
    // Ids 0/0 match any device, so the first one opens as 100. With two tool entries, the lower
    // index (101) wins. An interface whose path cannot be read stops the search before the tool at
    // index 2, so Open fails. An interface that cannot be opened is passed over for the next
    // match.
    const Case cases[] = {
        {"any device with zero ids", {device(0x1234, 0x0001), device(0x16D0, 0x0425)}, 0, 0, true, 100},
        {"lower index of two tools", {device(0x1234, 1), device(0x16D0, 0x0425), device(0x16D0, 0x0425)}, 0x16D0, 0x0425, true, 101},
        {"unreadable path ends the search", {device(0x1234, 1), device(0, 0, true, false), device(0x16D0, 0x0425)}, 0x16D0, 0x0425, false, 0},
        {"unopenable interface is skipped", {device(0x16D0, 0x0425, false), device(0x16D0, 0x0425)}, 0x16D0, 0x0425, true, 101},
        {"no matching device", {device(0x1234, 1)}, 0x16D0, 0x0425, false, 0},
        {"no interfaces at all", {}, 0x16D0, 0x0425, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh platform and clock per case keep the open and enumeration counters from carrying
        // over between cases.
        ScriptedHidPlatform hid;
        hid.interfaces = c.interfaces;
        FakeClock clock;
        TUsbHidInterface link(hid, clock);
        // The return value, Connected and DeviceHandle must agree, and a failed Open leaves the
        // handle at NullHandle.
        EXPECT_EQ(link.Open(c.vid, c.pid, 0), c.opened);
        EXPECT_EQ(link.Connected, c.opened);
        EXPECT_EQ(link.DeviceHandle, c.opened ? c.handle : HidPlatform::NullHandle);
    }
}

// Before Open, VendorId already reads 0x16D0. After Open(0, 0x0425) it reads 0, although the
// device found reports 0x16D0, so the wildcard argument is what is kept.
TEST(Open, StoresTheArgumentsNotTheDeviceIds)
{
    ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
    FakeClock clock;
    TUsbHidInterface link(hid, clock);
    EXPECT_EQ(link.VendorId, 0x16D0);
    ASSERT_TRUE(link.Open(0, 0x0425, 0));
    EXPECT_EQ(link.VendorId, 0);
    EXPECT_EQ(link.ProductId, 0x0425);
}

TEST(Open, OpensOnlyInterfacesWhoseIdsMatchFromOneEnumeration)
{
    // The ids are taken from the single enumeration, so the two foreign interfaces are never
    // opened. The first tool entry is opened as 102, yields no attributes, and is closed again.
    // The search then goes on to open index 3 as 103, which makes two opens in total.
    ScriptedHidPlatform hid;
    Iface gone = device(0x16D0, 0x0425);
    gone.attributesReadable = false;  // enumerated as a tool, but its handle yields no attributes
    hid.interfaces = {device(0x1234, 1), device(0x046D, 0xC077), gone, device(0x16D0, 0x0425)};
    FakeClock clock;
    TUsbHidInterface link(hid, clock);
    ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));
    EXPECT_EQ(hid.enumerations, 1);
    EXPECT_EQ(hid.opens, 2) << "foreign devices are never opened";
    EXPECT_EQ(hid.closed, std::vector<HidPlatform::Handle>{102}) << "the rejected match is closed again";
    EXPECT_EQ(link.DeviceHandle, 103);

    // A long list of foreign interfaces still costs exactly one enumeration and no opens at all.
    SCOPED_TRACE("twenty foreign devices and no tool");
    ScriptedHidPlatform many;
    for (int i = 0; i < 20; ++i)
        many.interfaces.push_back(device(0x1000, static_cast<std::uint16_t>(i)));
    TUsbHidInterface other(many, clock);
    EXPECT_FALSE(other.Open(0x16D0, 0x0425, 0));
    EXPECT_EQ(many.enumerations, 1);
    EXPECT_EQ(many.opens, 0);
}

TEST(Open, WritesDiagnosticLinesOnlyWhileEnabled)
{
    ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
    FakeClock clock;
    TUsbHidInterface link(hid, clock);
    QStringList lines;
    // The sink is installed before the first Open, so the empty list proves that the disabled
    // flag, not a missing sink, keeps it quiet.
    link.setDiagnosticSink([&](const QString& l) { lines << l; });
    link.Open(0x16D0, 0x0425, 0);
    EXPECT_TRUE(lines.isEmpty());
    // Close releases handle 100, so the second Open finds the same interface again and prints
    // "deviceHandle: 100".
    link.Close();
    link.setDiagnosticsEnabled(true);
    link.Open(0x16D0, 0x0425, 0);
    // Five lines in this order: a heading, the enumeration result, the device path, the handle,
    // and the ids in upper-case hex followed by the version in decimal.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Suche nach angeschlossenen USB-Geräten:"),
                                  "\tSetupDiEnumDeviceInterfaces(): 1", "\tDevicePath: /dev/scripted0",
                                  "\tdeviceHandle: 100", "\tVID=16D0h; PID=0425h; VERS=256d"}));
}

TEST(Exchange, RepliesSeenWhilePolling)
{
    struct Case {
        const char* name;
        // Reports the scripted tool returns to successive feature reads. reads is how many of them
        // the exchange must consume before it stops.
        std::vector<std::vector<std::uint8_t>> replies;
        bool result;
        int reads;
    };
    // 0x7F 0x01 n with n nonzero means busy and polling continues, while n = 0 ends in failure.
    // 0x7F 0x02 fails at once. A first byte of 0x00 is an empty report and is polled past. Any
    // first byte other than the sent 0x11 is stale. Only a reply starting 0x11 succeeds.
    const Case cases[] = {
        {"busy keeps polling", {{0x7F, 0x01, 0x05}, {0x11}}, true, 2},
        {"busy form with zero is a failure", {{0x7F, 0x01, 0x00}}, false, 1},
        {"failure form", {{0x7F, 0x02}}, false, 1},
        {"empty report keeps polling", {{0x00}, {0x00}, {0x11, 0xAB}}, true, 3},
        {"stale echo keeps polling", {{0x03}, {0x11}}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
        for (const auto& r : c.replies)
            hid.reply(r);
        FakeClock clock;
        TUsbHidInterface link(hid, clock);
        ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));
        Payload buffer = request(0x11);
        EXPECT_EQ(link.Exchange(buffer), c.result);
        // These failures come from status replies, not from I/O, so the link stays marked as
        // connected.
        EXPECT_TRUE(link.Connected);
        EXPECT_EQ(hid.featureReads, c.reads);
        if (!c.result) {
            EXPECT_EQ(buffer[0], 0x7F);  // the status reply stays in the buffer
        }
    }
}

// On success, the caller's buffer receives every payload byte of the reply in place of the
// request. Reply bytes 1 onwards are 0xFF minus the index, so any shifted copy shows up.
TEST(Exchange, SuccessHandsBackAllSixtyFourReplyBytes)
{
    ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
    Payload reply{};
    for (std::size_t i = 0; i < reply.size(); ++i)
        reply[i] = static_cast<std::uint8_t>(i == 0 ? 0x01 : 0xFF - i);
    hid.replyPayload(reply);
    FakeClock clock;
    TUsbHidInterface link(hid, clock);
    ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));
    Payload buffer = request(0x01);
    // A marker byte inside the request proves the whole request goes out unchanged in a single
    // write.
    buffer[5] = 0x55;
    ASSERT_TRUE(link.Exchange(buffer));
    EXPECT_EQ(buffer, reply);
    ASSERT_EQ(hid.written.size(), 1u);
    EXPECT_EQ(hid.written[0][5], 0x55);
}

TEST(Exchange, FailuresAndTheConnectedFlag)
{
    FakeClock clock;
    {
        // Connected is forced on without an Open. Exchange must notice there is no handle, do no
        // write and no read, and clear the flag.
        SCOPED_TRACE("closed transport: no I/O");
        ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
        TUsbHidInterface link(hid, clock);
        link.Connected = true;
        Payload b = request(0x01);
        EXPECT_FALSE(link.Exchange(b));
        EXPECT_FALSE(link.Connected);
        EXPECT_TRUE(hid.written.empty());
        EXPECT_EQ(hid.featureReads, 0);
    }
    {
        // A failed write counts as losing the device, so Connected drops. The caller's buffer
        // keeps its request bytes, as b[9] shows.
        SCOPED_TRACE("failed write clears Connected, buffer unchanged");
        ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
        TUsbHidInterface link(hid, clock);
        ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));
        hid.writesFail = true;
        Payload b = request(0x01);
        b[9] = 7;
        EXPECT_FALSE(link.Exchange(b));
        EXPECT_FALSE(link.Connected);
        EXPECT_EQ(b[9], 7);
    }
    {
        // Unlike Exchange, a failed WriteRequest on its own leaves Connected as it was.
        SCOPED_TRACE("failed write in WriteRequest keeps Connected");
        ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
        TUsbHidInterface link(hid, clock);
        ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));
        hid.writesFail = true;
        EXPECT_FALSE(link.WriteRequest(request(0x51)));
        EXPECT_TRUE(link.Connected);
    }
    {
        // A read that fails fails the exchange, but unlike a failed write it keeps the link marked
        // as up.
        SCOPED_TRACE("failed feature read keeps Connected");
        ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
        hid.failRead();
        TUsbHidInterface link(hid, clock);
        ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));
        Payload b = request(0x01);
        EXPECT_FALSE(link.Exchange(b));
        EXPECT_TRUE(link.Connected);
    }
}

// Only a whole feature report is a reply. A device that answers shorter gets fewer bytes through
// the kernel, with the rest of the caller's buffer left as it was: for every length short of the
// report, even one that carries the echo, the read fails, the caller's buffer keeps nothing of it,
// the link stays up and the failure says how short the reply was.
TEST(Exchange, OnlyAWholeFeatureReportIsAReply)
{
    // The reply echoes command 0x31, which the Exchange below sends. Its other bytes cycle through
    // 0xA0 to 0xAF so they differ from the 0x5A fill.
    Payload reply{};
    for (std::size_t i = 0; i < reply.size(); ++i)
        reply[i] = static_cast<std::uint8_t>(i == 0 ? 0x31 : 0xA0 + i % 16);
    // Lengths 0 through HidReportSize inclusive, so exactly the last pass delivers a whole report.
    for (int length = 0; length <= static_cast<int>(HidReportSize); ++length) {
        SCOPED_TRACE(testing::Message() << length << " bytes delivered");
        const bool whole = length == static_cast<int>(HidReportSize);
        ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
        // Two replies of this length are queued, one for the direct ReadFeature and one for the
        // Exchange, which is why exactly two feature reads are expected.
        hid.replyPayload(reply);
        hid.lengths.push_back(length);
        FakeClock clock;
        TUsbHidInterface link(hid, clock);
        ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));

        Payload read{};
        // The fill value marks every byte, so any byte that a short read copied into the buffer
        // would show.
        read.fill(0x5A);
        hid.replyPayload(reply);
        hid.lengths.push_back(length);
        EXPECT_EQ(link.ReadFeature(read), whole);
        if (!whole) {
            Payload untouched{};
            untouched.fill(0x5A);
            EXPECT_EQ(read, untouched);
        }

        Payload buffer = request(0x31);
        // A short reply ends the exchange at once and is not polled past. It is recorded as
        // ShortReply with the delivered byte count: length 10 gives the text "(10 of 65 bytes)",
        // and TimedOut stays clear.
        EXPECT_EQ(link.Exchange(buffer), whole);
        EXPECT_EQ(hid.featureReads, 2) << "a short reply is not polled past";
        EXPECT_TRUE(link.Connected);
        EXPECT_FALSE(link.TimedOut);
        if (whole) {
            EXPECT_EQ(buffer, reply);
            EXPECT_EQ(link.LastFailure, LinkFailure::None);
        } else {
            EXPECT_EQ(link.LastFailure, LinkFailure::ShortReply);
            EXPECT_EQ(link.LastReportBytes, length);
            EXPECT_EQ(linkFailureText(link), QStringLiteral("the tool's reply was short (%1 of 65 bytes)").arg(length));
        }
    }
}

// A tool that stays on the bus but never echoes: the exchange ends at the time limit, the device
// is let go (so every further command fails at once and the monitor opens it afresh), and the
// polling waits between reads instead of spinning: on a clock that moves only when slept on, the
// loop still ends, after a bounded number of reads.
TEST(Exchange, AToolThatStopsAnsweringIsLetGoAtTheTimeLimit)
{
    struct Case {
        const char* name;
        std::array<std::uint8_t, 3> reply;  // what every feature read returns
        // How far the fake clock moves on its own at each reading. Zero means only sleeping moves
        // it, so the loop can end only if it waits between polls.
        std::uint64_t autoAdvanceMs;
    };
    // Each reply would keep the loop polling for ever: a stale echo 0x03 for command 0x01, an
    // empty report, or busy with a nonzero count.
    const Case cases[] = {
        {"stale reply, time moves on reads", {0x03, 0, 0}, 1},
        {"stale reply, time moves only when slept", {0x03, 0, 0}, 0},
        {"empty reports", {0x00, 0, 0}, 0},
        {"busy for ever", {ReplyBusy, 1, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
        Payload stale{};
        std::copy(c.reply.begin(), c.reply.end(), stale.begin());
        // Once the scripted queue is empty, every further read returns this payload.
        hid.whenEmpty = stale;
        FakeClock clock;
        clock.setAutoAdvanceMs(c.autoAdvanceMs);
        TUsbHidInterface link(hid, clock);
        ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));
        Payload b = request(0x01);
        const std::uint64_t before = clock.tickMs();
        EXPECT_FALSE(link.Exchange(b));
        EXPECT_GE(clock.tickMs() - before, ExchangeTimeoutMs);
        // The operator waits this long for a tool that never answers: seconds, not minutes.
        EXPECT_LE(clock.tickMs() - before, 20'000u);
        EXPECT_EQ(ExchangeTimeoutMs, 15'000u);
        // Bounds the number of reads: ImmediatePolls without waiting, then at most one per
        // PollWaitMs across the time limit, plus one.
        EXPECT_LE(hid.featureReads, ImmediatePolls + static_cast<int>(ExchangeTimeoutMs / PollWaitMs) + 1);
        EXPECT_FALSE(link.Connected);
        EXPECT_TRUE(link.TimedOut);
        // The timed-out device is closed through the platform (handle 100) and forgotten, which is
        // what makes the next command fail without any I/O.
        EXPECT_EQ(link.DeviceHandle, HidPlatform::NullHandle);
        EXPECT_EQ(hid.closed, std::vector<HidPlatform::Handle>{100});

        // Until the monitor opens it again, a command costs nothing.
        const int reads = hid.featureReads;
        const std::size_t writes = hid.written.size();
        const std::uint64_t after = clock.tickMs();
        Payload next = request(0x01);
        EXPECT_FALSE(link.Exchange(next));
        EXPECT_EQ(hid.featureReads, reads);
        EXPECT_EQ(hid.written.size(), writes);
        // The refused command may take at most one millisecond of fake time, so it neither sleeps
        // nor polls.
        EXPECT_LE(clock.tickMs() - after, 1u);

        // A fresh open keeps the mark until an exchange gets its echo; a search that finds no
        // tool at all clears it.
        ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));
        // Reopening the same tool keeps TimedOut set.
        EXPECT_TRUE(link.TimedOut);
        // The interface list is emptied and the link closed, so the next Open searches and finds
        // nothing, which clears TimedOut.
        hid.interfaces.clear();
        link.Close();
        EXPECT_FALSE(link.Open(0x16D0, 0x0425, 0));
        EXPECT_FALSE(link.TimedOut);
    }
}

// The first polls follow each other at once: a tool answering within them costs no waiting.
TEST(Exchange, AQuickAnswerIsNotDelayed)
{
    // Each count leaves the echo within the first ImmediatePolls reads: with ImmediatePolls − 1
    // busy replies, the echo is the last immediate read. The clock must therefore not move at all.
    for (const int busyPolls : {0, 1, ImmediatePolls - 1}) {
        ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
        Payload busy{};
        busy[0] = ReplyBusy;
        busy[1] = 1;
        busy[2] = 5;
        for (int i = 0; i < busyPolls; ++i)
            hid.replies.push_back(busy);
        // A reply starting 0x01 is the echo of the command 0x01 sent below.
        hid.replies.push_back(request(0x01));
        FakeClock clock;
        TUsbHidInterface link(hid, clock);
        ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));
        Payload b = request(0x01);
        const std::uint64_t before = clock.tickMs();
        EXPECT_TRUE(link.Exchange(b)) << busyPolls;
        EXPECT_EQ(clock.tickMs(), before) << busyPolls;
        EXPECT_TRUE(link.Connected);
        EXPECT_FALSE(link.TimedOut);
    }
}

// Close clears Connected and the handle and closes 100 through the platform. Because the handle is
// already null, a second Close adds nothing to hid.closed.
TEST(Close, ForgetsTheHandleAndTheLink)
{
    ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
    FakeClock clock;
    TUsbHidInterface link(hid, clock);
    ASSERT_TRUE(link.Open(0x16D0, 0x0425, 0));
    link.Close();
    EXPECT_FALSE(link.Connected);
    EXPECT_EQ(link.DeviceHandle, HidPlatform::NullHandle);
    EXPECT_EQ(hid.closed, std::vector<HidPlatform::Handle>{100});
    link.Close();  // a second close touches nothing
    EXPECT_EQ(hid.closed.size(), 1u);
}
