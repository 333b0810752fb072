// The simulated tools' recordings, copied into an archive as the program copies them: together
// they hold presses of every verdict, and the demo tool's worn pump makes its trend warn.
#include "archive/ArchiveStore.h"
#include "archive/Sync.h"
#include "archive/Trend.h"
#include "link/Usbhidinterface.h"
#include "platform/Clock.h"
#include "sim/SimHidPlatform.h"
#include "sim/SimulatedTool.h"
#include "texts/Texte.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

struct Synced {
    QString serial;
    std::vector<ArchivedCycle> cycles;
};

Synced syncScenario(ArchiveStore& store, SimScenario scenario, const QString& serial)
{
    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(15, 40, 12))};
    SimHidPlatform bus{clock};
    SimulatedTool& tool = bus.addTool(scenario);
    tool.setCycleRecording(false);
    TUsbHidInterface link{bus, clock};
    EXPECT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    Sync sync(link, store, clock);
    EXPECT_EQ(sync.run(serial), SyncResult::Complete);
    return {serial, store.cycles(serial)};
}

TEST(SimulatedPresses, TheScenariosTogetherHoldEveryVerdict)
{
    QTemporaryDir dir;
    // PRESSDIAG_KEEP_ARCHIVE keeps the archive for a look at its trend chart and protocol.
    if (qEnvironmentVariableIsSet("PRESSDIAG_KEEP_ARCHIVE"))
        dir.setAutoRemove(false);
    auto store = ArchiveStore::open(dir.filePath("archive.sqlite"));
    ASSERT_TRUE(store);
    std::set<QString> seen;
    for (const auto& [scenario, serial] : {std::pair{SimScenario::Demo, QStringLiteral("0815-4711")},
                                           std::pair{SimScenario::V2, QStringLiteral("0612-0815")},
                                           std::pair{SimScenario::Sensor, QStringLiteral("0901-2231")}}) {
        const Synced s = syncScenario(*store, scenario, serial);
        ASSERT_FALSE(s.cycles.empty()) << serial.toStdString();
        for (const ArchivedCycle& c : s.cycles)
            seen.insert(c.verdict);
        if (scenario == SimScenario::Sensor) {
            for (const ArchivedCycle& c : s.cycles)
                EXPECT_TRUE(c.verdict == "unknown" || c.verdict == "not ok") << c.name.toStdString();
        }
    }
    EXPECT_EQ(seen, (std::set<QString>{"ok", "check", "not ok", "unknown"}));
    // A press stopped short: no switch-off, no error bit, judged not ok all the same.
    const auto demo = store->cycles("0815-4711");
    const auto shortPress = std::find_if(demo.begin(), demo.end(), [](const ArchivedCycle& c) {
        return c.switchOffValue == 0;
    });
    ASSERT_NE(shortPress, demo.end());
    EXPECT_EQ(shortPress->errorBits, 0);
    EXPECT_EQ(shortPress->verdict, "not ok");
    if (!dir.autoRemove())
        std::printf("archive kept: %s\n", qPrintable(dir.filePath("archive.sqlite")));
}

TEST(SimulatedPresses, TheDemoToolsWornPumpMakesItsTrendWarn)
{
    QTemporaryDir dir;
    auto store = ArchiveStore::open(dir.filePath("archive.sqlite"));
    ASSERT_TRUE(store);
    const Synced demo = syncScenario(*store, SimScenario::Demo, QStringLiteral("0815-4711"));
    ASSERT_GT(demo.cycles.size(), 50u);
    const ToolTrend trend = computeToolTrend(*store, demo.serial);
    EXPECT_EQ(trend.rise.state, TrendState::Above);
    EXPECT_GE(trend.rise.warningPercent(), 10);
    const QStringList warnings = trendWarnings(trend, LangEnglish);
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.front().startsWith("takes ")) << warnings.front().toStdString();

    // The same days of a tool with a sound pump stay within.
    const Synced v2 = syncScenario(*store, SimScenario::V2, QStringLiteral("0612-0815"));
    EXPECT_NE(computeToolTrend(*store, v2.serial).rise.state, TrendState::Above);
}

}  // namespace
