// Recording what is read, sync and erase against the simulated tool: what reaches the archive,
// what sync reads, where an interrupted sync continues, and that erasing after a sync loses nothing.
#include "archive/ArchiveRecorder.h"
#include "archive/ArchiveStore.h"
#include "archive/Sync.h"
#include "curves/CycleArchive.h"
#include "curves/CycleFile.h"
#include "link/Usbhidinterface.h"
#include "params/ParameterBlock.h"
#include "service/Diary.h"
#include "sim/SimHidPlatform.h"
#include "sim/SimulatedTool.h"
#include "tests/support/ArchiveBackend.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

const QString Serial = QStringLiteral("0815-4711");

// On both backends: the archive a sync writes into is a file or a server's database.
struct SyncFixture : ArchiveBackendTest {
    FakeClock clock{QDateTime(QDate(2026, 12, 10), QTime(15, 30, 0))};
    SimHidPlatform hid{clock};
    // Members are built in declaration order, so the platform and clock exist before the tool
    // reference into the platform and the link that uses both are set up.
    SimulatedTool& tool = hid.addTool(SimScenario::Demo);
    TUsbHidInterface link{hid, clock};
    std::unique_ptr<ArchiveStore> store;

    void SetUp() override
    {
        ArchiveBackendTest::SetUp();
        // When the base class skips the test or fails fatally, the store and link are not opened;
        // gtest then does not run the test body.
        if (IsSkipped() || HasFatalFailure())
            return;
        tool.setCycleRecording(false);
        store = openStore();
        ASSERT_TRUE(store);
        ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    }

    // The tool's cycle files by "day/name".
    std::map<QString, QByteArray> toolCycles() const
    {
        std::map<QString, QByteArray> out;
        for (const auto& [path, bytes] : tool.files()) {
            const QString p = QString::fromStdString(path);
            QString day, name;
            // Only paths the recorder accepts as cycle files are kept. The key is built as day +
            // '/' + name, the same way archived() builds it, so the two maps can be compared
            // directly with ==.
            if (ArchiveRecorder::splitCyclePath(p, day, name))
                out[day + '/' + name] = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        }
        return out;
    }
    std::map<QString, QByteArray> archived() const
    {
        std::map<QString, QByteArray> out;
        store->forEachCycle(Serial, {}, {}, true, [&](const ArchivedCycle& c, const QByteArray& data) {
            // This uses the same "day/name" key as toolCycles().
            out[c.day + '/' + c.name] = data;
            return true;
        });
        return out;
    }
    int fileOpens() const
    {
        // Only commands received since the last clearReceived() are counted. The tests take the
        // number of FileOpen codes as the number of cycle files read from the tool.
        const auto codes = tool.receivedCodes();
        return static_cast<int>(std::count(codes.begin(), codes.end(), static_cast<std::uint8_t>(Cmd::FileOpen)));
    }
};

}  // namespace

TEST_P(SyncFixture, TheRecorderKeepsWhatTheProgramReadsWithoutAnExchangeOfItsOwn)
{
    ArchiveRecorder recorder(*store, clock);
    link.setReadObserver(&recorder);
    recorder.connected();
    const auto cycles = toolCycles();
    // std::map orders by key, so this is the cycle with the smallest "day/name".
    const QString first = cycles.begin()->first;
    CycleBuffer buffer{};
    // A cycle read before the tool's serial is known waits for it.
    ASSERT_GT(link.ReadToolFile(QString(first).replace('/', '\\'), buffer), 0);
    EXPECT_EQ(store->cycleCount(Serial), 0);

    // The received codes are cleared so that expectedExchanges counts only the reads below.
    tool.clearReceived();
    Payload info{};
    ASSERT_TRUE(link.CmdGetInfo(info));
    QString fw, bl;
    ASSERT_TRUE(link.ReadVersions(fw, bl));
    ASSERT_TRUE(readParameterPages(link));
    std::uint32_t d, m, y, h, mi;
    ASSERT_TRUE(link.CmdGetWarranty(d, m, y, h, mi));
    std::string diary;
    ASSERT_TRUE(ReadDiary(link, DiaryKind::Customer, diary));
    const auto codes = tool.receivedCodes();
    // The wire traffic is captured once all the program's reads are done. The check further down
    // compares against it after the archive has been queried, to show the recorder sent nothing of
    // its own.
    const std::size_t expectedExchanges = codes.size();

    // By now the cycle that was waiting has been stored, and its bytes match the tool's exactly.
    EXPECT_EQ(archived()[first], cycles.at(first));
    const auto t = store->tool(Serial);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, "AKP 120");
    EXPECT_EQ(t->swVersion, fw);
    const auto history = store->snapshots(Serial);
    // One connection gives one snapshot, filled from the parameter, warranty and diary reads
    // above.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].paramBlock.size(), 200);
    EXPECT_FALSE(history[0].warrantyStart.isEmpty());
    EXPECT_TRUE(history[0].diaryCustomer.contains("Einweisung"));
    EXPECT_EQ(history[0].cycleCount, tool.info().CycleCount);
    // Recording added nothing on the wire.
    EXPECT_EQ(tool.receivedCodes().size(), expectedExchanges);

    // A new connection is a new snapshot; reading the same cycle again stores nothing new.
    link.Close();
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    ASSERT_TRUE(readParameterPages(link));
    ASSERT_GT(link.ReadToolFile(QString(first).replace('/', '\\'), buffer), 0);
    EXPECT_EQ(store->snapshots(Serial).size(), 2u);
    // The second read of the same cycle leaves the count at 1.
    EXPECT_EQ(store->cycleCount(Serial), 1);
    // The recorder is a local of the test, while the link is a fixture member that outlives it, so
    // the observer is detached before the recorder is destroyed.
    link.setReadObserver(nullptr);
}

TEST_P(SyncFixture, SyncCopiesWhatIsMissingAndReadsNothingTwice)
{
    const auto cycles = toolCycles();
    ASSERT_GT(cycles.size(), 20u);
    // One cycle the program already read (the chart, say).
    ASSERT_EQ(store->storeCycle(Serial, cycles.begin()->first.left(8), cycles.begin()->first.mid(9), cycles.begin()->second),
              StoreOutcome::Added);
    std::vector<SyncProgress> seen;
    Sync sync(link, *store, clock);
    sync.setProgress([&](const SyncProgress& p) { seen.push_back(p); });
    tool.clearReceived();
    ASSERT_EQ(sync.run(Serial), SyncResult::Complete);
    EXPECT_EQ(archived(), cycles);
    // The pre-stored cycle is not opened again. With 25 cycles on the tool, for example, the sync
    // opens 24 files and reports 24 missing.
    EXPECT_EQ(fileOpens(), static_cast<int>(cycles.size()) - 1);
    EXPECT_EQ(sync.missing(), static_cast<int>(cycles.size()) - 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().done, 0);
    // Progress starts at 0 done and ends with done equal to total.
    EXPECT_EQ(seen.back().done, seen.back().total);

    tool.clearReceived();
    ASSERT_EQ(sync.run(Serial), SyncResult::Complete);
    // Once everything is archived, a second run opens no file and copies nothing.
    EXPECT_EQ(fileOpens(), 0);
    EXPECT_EQ(sync.copied(), 0);
    EXPECT_EQ(Sync::countUnarchived(link, *store, Serial), 0);
}

TEST_P(SyncFixture, AnInterruptedSyncKeepsWhatItStoredAndTheNextOneGoesOnFromThere)
{
    const auto cycles = toolCycles();
    int calls = 0;
    {
        Sync sync(link, *store, clock);
        // The check returns true from its eighth call on, and the test expects the run to stop
        // after 7 copies. Those copies stay in the store after the Sync object is destroyed.
        sync.setCancelCheck([&] { return ++calls > 7; });
        EXPECT_EQ(sync.run(Serial), SyncResult::Cancelled);
        EXPECT_EQ(sync.copied(), 7);
    }
    EXPECT_EQ(store->cycleCount(Serial), 7);
    EXPECT_EQ(Sync::countUnarchived(link, *store, Serial), static_cast<int>(cycles.size()) - 7);

    // The tool is pulled in the middle of the next run.
    {
        Sync sync(link, *store, clock);
        int copied = 0;
        sync.setProgress([&](const SyncProgress& p) {
            // The guard on copied makes the unplug happen only once, at the fifth progress report.
            if (p.done == 5 && copied == 0) {
                copied = p.done;
                tool.unplug();
            }
        });
        EXPECT_EQ(sync.run(Serial), SyncResult::ToolLost);
    }
    // The 7 cycles from the cancelled run plus the 5 stored before the tool was lost give 12.
    EXPECT_EQ(store->cycleCount(Serial), 12);

    tool.plugIn();
    link.Close();
    // The link is closed and reopened after plugging the tool back in, so the last run talks to
    // the tool afresh.
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    tool.clearReceived();
    Sync sync(link, *store, clock);
    ASSERT_EQ(sync.run(Serial), SyncResult::Complete);
    // Only the cycles not yet archived are read, so 12 fewer files are opened than the tool holds.
    EXPECT_EQ(fileOpens(), static_cast<int>(cycles.size()) - 12);
    EXPECT_EQ(archived(), cycles);
}

TEST_P(SyncFixture, AfterSyncAndEraseTheArchiveStillHoldsEveryDayByteForByte)
{
    const auto cycles = toolCycles();
    QStringList days;
    // The day folders are listed before the sync and the erase, because the erase empties the
    // tool.
    ASSERT_TRUE(Sync::listDays(link, days));
    ASSERT_FALSE(days.isEmpty());
    Sync sync(link, *store, clock);
    ASSERT_EQ(sync.run(Serial), SyncResult::Complete);
    ASSERT_TRUE(link.CmdFormatStore());
    EXPECT_TRUE(toolCycles().empty());
    // From here on only the archive is consulted.
    link.Close();

    for (const QString& day : days) {
        // From and to are the same date, so this lists exactly one day's cycles.
        const auto listed = store->cycles(Serial, dayFromFolder(day), dayFromFolder(day));
        EXPECT_FALSE(listed.empty()) << day.toStdString();
        for (const ArchivedCycle& c : listed)
            EXPECT_EQ(store->cycleData(c.id), cycles.at(c.day + '/' + c.name)) << c.name.toStdString();
    }
    EXPECT_EQ(archived(), cycles);
}

PD_ON_BOTH_ARCHIVE_BACKENDS(SyncFixture);
