// The simulated bus: enumeration order, foreign devices, presence and handle life.
#include "tests/sim/SimFixture.h"

namespace {

// Devices enumerate in the order they were added to the bus; an unplugged tool is left out, and a
// foreign device whose path cannot be read still appears, with an empty path.
TEST(SimBus, EnumeratesPresentDevicesInOrderWithPathLookups)
{
    FakeClock clock;
    SimHidPlatform bus{clock};
    bus.addForeignDevice(0x046D, 0xC077);
    // The reference is kept so this first tool can be unplugged after the later devices are added,
    // which shows the filtering happens when enumerate runs.
    SimulatedTool& absent = bus.addTool(SimScenario::New);
    // The last two flags are openable and pathReadable, as in the Device struct of the next test,
    // so this device opens but has no readable path.
    bus.addForeignDevice(0x0001, 0x0002, true, false);
    bus.addTool(SimScenario::New);
    absent.unplug();

    const std::vector<HidInterfaceInfo> list = bus.enumerate();
    ASSERT_EQ(list.size(), 3u) << "the unplugged tool is skipped";
    EXPECT_EQ(list[0].attributes.vendorId, 0x046D);
    EXPECT_FALSE(list[0].path.empty());
    EXPECT_TRUE(list[1].path.empty()) << "an unreadable path enumerates without one";
    EXPECT_EQ(list[1].attributes.productId, 0x0002);
    EXPECT_EQ(list[2].attributes.vendorId, ToolVendorId);
    EXPECT_EQ(list[2].attributes.productId, ToolProductId);
    // Both counters are counted by the bus itself: one enumerate call so far, and no handle opened
    // by it.
    EXPECT_EQ(bus.enumerations(), 1);
    EXPECT_EQ(bus.opens(), 0) << "enumerating opens nothing";
}

// Each case lists foreign devices enumerated ahead of the tool and says whether Open succeeds and
// which vendor the opened handle reports. The unreadable-path case shows the search stops there
// rather than reaching the tool behind it; the 0,0 case opens the first openable device of any
// vendor.
TEST(SimBus, OpenFollowsTheTransportRulesOverForeignDevices)
{
    struct Device {
        std::uint16_t vid, pid;
        bool openable, pathReadable;
    };
    struct Case {
        const char* what;
        std::vector<Device> before;  // foreign devices enumerated before the tool
        std::int32_t vid, pid;
        bool opened;
        std::uint16_t openedVid;
    } cases[] = {
        {"other vendor is passed over", {{0x046D, 0xC077, true, true}}, ToolVendorId, ToolProductId, true, 0x16D0},
        {"one that cannot be opened is skipped", {{0x16D0, 0x0425, false, true}}, ToolVendorId, ToolProductId, true, 0x16D0},
        {"an unreadable path ends the search", {{0x046D, 0xC077, true, false}}, ToolVendorId, ToolProductId, false, 0},
        {"0,0,0 takes the first openable device", {{0x1234, 0x5678, false, true}, {0x046D, 0xC077, true, true}}, 0, 0, true, 0x046D},
    };
    // A fresh clock and bus per case keep the handle and open counts from carrying over between
    // cases.
    for (const auto& c : cases) {
        FakeClock clock;
        SimHidPlatform bus{clock};
        for (const auto& d : c.before)
            bus.addForeignDevice(d.vid, d.pid, d.openable, d.pathReadable);
        bus.addTool(SimScenario::New);
        TUsbHidInterface link{bus, clock};
        EXPECT_EQ(link.Open(c.vid, c.pid, 0), c.opened) << c.what;
        if (c.opened) {
            HidAttributes a;
            ASSERT_TRUE(bus.getAttributes(link.DeviceHandle, a)) << c.what;
            EXPECT_EQ(a.vendorId, c.openedVid) << c.what;
        }
        // Exactly one handle stays open on success and none on failure, so each device opened and
        // then rejected during the search must be closed again.
        EXPECT_EQ(bus.openHandles(), c.opened ? 1 : 0) << c.what << ": rejected handles are closed";
    }
}

// CycleCount at info offset 38 tells the two tools apart, so the reply shows which tool the link
// opened.
TEST(SimBus, TwoToolsOpenTheFirstAndEachAnswersItsOwnState)
{
    FakeClock clock;
    SimHidPlatform bus{clock};
    SimulatedTool& a = bus.addTool(SimScenario::New);
    SimulatedTool& b = bus.addTool(SimScenario::New);
    a.info().CycleCount = 11;
    b.info().CycleCount = 22;
    TUsbHidInterface link{bus, clock};
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    Payload info{};
    ASSERT_TRUE(link.CmdGetInfo(info));
    EXPECT_EQ(be32(info, 38), 11u);
    // The tools are indexed in the order they were added, so index 1 is the second tool.
    EXPECT_EQ(bus.tool(1), &b);

    // With the first tool gone, reopening finds the second one.
    a.unplug();
    link.Close();
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    ASSERT_TRUE(link.CmdGetInfo(info));
    EXPECT_EQ(be32(info, 38), 22u);
}

// A handle opened before an unplug stays dead after plugIn: attribute lookups on it fail, and the
// failed exchange clears Connected. Close must still release it before a new Open gets a working
// handle.
TEST(SimBus, AHandleDiesWhenTheToolLeavesTheBusEvenAfterItReturns)
{
    FakeClock clock;
    SimHidPlatform bus{clock};
    SimulatedTool& tool = bus.addTool(SimScenario::New);
    TUsbHidInterface link{bus, clock};
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    const auto old = link.DeviceHandle;
    tool.unplug();
    tool.plugIn();
    HidAttributes a;
    EXPECT_FALSE(bus.getAttributes(old, a));
    Payload info{};
    EXPECT_FALSE(link.CmdGetInfo(info));
    EXPECT_FALSE(link.Connected);
    link.Close();
    EXPECT_EQ(bus.openHandles(), 0);
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    EXPECT_TRUE(link.CmdGetInfo(info));
}

// A foreign device takes output reports but has no feature report (-1). The tool refuses any
// report id other than 0, and an unknown path or the invalid handle yields nothing.
TEST(SimBus, ForeignDevicesHaveNoFeatureReportAndBadReportIdsFail)
{
    FakeClock clock;
    SimHidPlatform bus{clock};
    bus.addForeignDevice(0x046D, 0xC077);
    bus.addTool(SimScenario::New);
    const std::vector<HidInterfaceInfo> list = bus.enumerate();
    ASSERT_EQ(list.size(), 2u);
    const auto foreign = bus.open(list[0].path);
    HidReportBytes report{};
    EXPECT_TRUE(bus.writeOutputReport(foreign, report));
    EXPECT_EQ(bus.getFeatureReport(foreign, report), -1);

    const auto tool = bus.open(list[1].path);
    report[0] = 1;  // the tool has report id 0 only
    EXPECT_FALSE(bus.writeOutputReport(tool, report));
    EXPECT_EQ(bus.getFeatureReport(tool, report), -1);
    EXPECT_EQ(bus.open("no such path"), HidPlatform::InvalidHandle);
    HidAttributes a;
    EXPECT_FALSE(bus.getAttributes(HidPlatform::InvalidHandle, a));
}

}  // namespace
