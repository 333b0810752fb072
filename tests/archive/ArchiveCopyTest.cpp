// Moving an archive: a workbench's SQLite file into the shared archive and back, on both
// backends as the target. What the target holds is skipped, an interrupted copy goes on where it
// stopped, and a protocol's cycle list follows its cycles to their ids in the target.
#include "archive/ArchiveCopy.h"
#include "tests/support/ArchiveBackend.h"
#include "tests/support/TestCycles.h"

namespace {

// Builds a workbench archive with known content, copies it with ArchiveCopy into a second store,
// and checks both what lands in the target and the counts the copy reports for each kind of
// record. The targets are seeded before the copy, so their ids and protocol numbers differ from
// the source's, and a protocol's cycle ids only resolve correctly if the copy maps them. A second
// ArchiveCopy over the same pair must find everything present. A progress callback that cancels
// part way shows that a later copy writes only the rest.
const QString kSerial = QStringLiteral("4711");
const QString kDay = QStringLiteral("20260302");

// workbench() passes a path in dir_ to openStore, while the targets call openStore() with no path,
// so the target is the store that changes with the test parameter.
class ArchiveCopyTest : public ArchiveBackendTest {
protected:
    // The workbench's own archive: a tool, two snapshots, five cycles, one protocol of three.
    std::unique_ptr<ArchiveStore> workbench()
    {
        auto store = openStore(dir_.filePath(QStringLiteral("workbench.sqlite")));
        ArchiveTool tool;
        tool.serial = kSerial;
        tool.type = QStringLiteral("PZ 60");
        tool.firstSeen = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
        tool.lastSeen = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        EXPECT_TRUE(store->recordTool(tool));
        // Two snapshots a day apart, with cycle counts 100 and 101 and parameter blocks of byte 0
        // and byte 1, so the front of the target's listing shows which one is newer.
        for (int i = 0; i < 2; ++i) {
            ArchiveSnapshot s;
            s.serial = kSerial;
            s.taken = QDateTime(QDate(2026, 3, 1 + i), QTime(8, 0));
            s.cycleCount = 100 + i;
            s.paramBlock = QByteArray(200, char(i));
            EXPECT_NE(store->saveSnapshot(s), 0);
        }
        // Cycles 1 to 5 under one serial and day; the store is fresh, so each must be Added.
        for (std::uint32_t n = 1; n <= 5; ++n)
            EXPECT_EQ(store->storeCycle(kSerial, kDay, testCycleName(n), testCycleBytes(n)), StoreOutcome::Added);
        ArchiveProtocol p;
        p.serial = kSerial;
        p.created = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
        p.customer = QStringLiteral("Stadtwerke");
        // The protocol takes the source ids of cycles 1, 3 and 5, skipping 2 and 4; these ids
        // belong to the source and are only right in the target if the copy translates them.
        for (const auto& c : store->cycles(kSerial))
            if (c.name != testCycleName(2) && c.name != testCycleName(4))
                p.cycleIds.push_back(c.id);
        // As the first protocol in a fresh store it gets number 1.
        EXPECT_EQ(store->createProtocol(p), 1);
        return store;
    }
};

TEST_P(ArchiveCopyTest, CopiesEverythingOnceAndSkipsWhatIsThereOnTheNextRun)
{
    auto from = workbench();
    auto to = openStore();
    ASSERT_TRUE(from && to);
    // The target already holds cycle 3 and another tool's cycle, so ids differ between the two.
    ASSERT_EQ(to->storeCycle(QStringLiteral("9"), kDay, testCycleName(1), testCycleBytes(9)), StoreOutcome::Added);
    ASSERT_EQ(to->storeCycle(kSerial, kDay, testCycleName(3), testCycleBytes(3)), StoreOutcome::Added);

    ArchiveCopy copy(*from, *to);
    // If run() fails, the message shows the last error detail of both stores.
    ASSERT_TRUE(copy.run()) << to->lastErrorDetail().toStdString() << from->lastErrorDetail().toStdString();
    // Cycle 3 is already in the target, so four of the five cycles are copied and one is counted
    // as present; the tool, both snapshots and the protocol are new.
    EXPECT_EQ(copy.counts().tools, 1);
    EXPECT_EQ(copy.counts().cycles, 4);
    EXPECT_EQ(copy.counts().cyclesPresent, 1);
    EXPECT_EQ(copy.counts().snapshots, 2);
    EXPECT_EQ(copy.counts().protocols, 1);

    const auto tool = to->tool(kSerial);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->type, QStringLiteral("PZ 60"));
    EXPECT_EQ(tool->firstSeen, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    const auto snapshots = to->snapshots(kSerial);
    // The snapshot made with i == 1 is a day newer, so the front must have count 101 and a block
    // of byte 1.
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots.front().cycleCount, 101);  // newest first
    EXPECT_EQ(snapshots.front().paramBlock, QByteArray(200, char(1)));
    // Every cycle, copied or already there, must read back with its source bytes; cycle 3 was
    // seeded with the same bytes.
    for (std::uint32_t n = 1; n <= 5; ++n) {
        const auto c = to->cycle(kSerial, kDay, testCycleName(n));
        ASSERT_TRUE(c) << n;
        EXPECT_EQ(to->cycleData(c->id), testCycleBytes(n)) << n;
    }
    const auto protocols = to->protocols(kSerial);
    ASSERT_EQ(protocols.size(), 1u);
    EXPECT_EQ(protocols.front().customer, QStringLiteral("Stadtwerke"));
    // Resolving the protocol's ids in the target must give the names 1, 3 and 5 in that order,
    // which only holds if each source id became the target id with the same serial, day and name.
    std::vector<QString> names;
    for (std::int64_t id : protocols.front().cycleIds)
        names.push_back(to->cycle(id)->name);
    EXPECT_EQ(names, (std::vector<QString>{testCycleName(1), testCycleName(3), testCycleName(5)}));

    // The second copy adds nothing: all five cycles, both snapshots and the protocol are counted
    // as present, and the target still holds five cycles for the serial.
    ArchiveCopy again(*from, *to);
    ASSERT_TRUE(again.run());
    EXPECT_EQ(again.counts().cycles, 0);
    EXPECT_EQ(again.counts().cyclesPresent, 5);
    EXPECT_EQ(again.counts().snapshots, 0);
    EXPECT_EQ(again.counts().snapshotsPresent, 2);
    EXPECT_EQ(again.counts().protocols, 0);
    EXPECT_EQ(again.counts().protocolsPresent, 1);
    EXPECT_EQ(to->cycleCount(kSerial), 5);
}

TEST_P(ArchiveCopyTest, BackIntoAFileAndAnInterruptedCopyGoesOnWhereItStopped)
{
    auto workbenchStore = workbench();
    auto shared = openStore();
    ASSERT_TRUE(workbenchStore && shared);
    // The shared store is filled from the workbench first, so that it can be the source for the
    // copy back into a new file.
    ASSERT_TRUE(ArchiveCopy(*workbenchStore, *shared).run());
    // The shared archive has a protocol of its own with number 1 already: the copy renumbers.
    auto back = openStore(dir_.filePath(QStringLiteral("back.sqlite")));
    ArchiveProtocol own;
    own.serial = kSerial;
    own.customer = QStringLiteral("Werkstatt");
    ASSERT_EQ(back->createProtocol(own), 1);

    ArchiveCopy first(*shared, *back);
    int progressCalls = 0;
    // The callback runs inside run(); once it reports two copied cycles it cancels the same copy,
    // and the test expects run() to return false with exactly two cycles in the target.
    first.setProgress([&](const ArchiveCopyCounts& c) {
        ++progressCalls;
        if (c.cycles == 2)
            first.cancel();
    });
    EXPECT_FALSE(first.run());
    EXPECT_TRUE(first.cancelled());
    EXPECT_GE(progressCalls, 1);
    EXPECT_EQ(back->cycleCount(kSerial), 2);

    // A fresh copy finds the two written cycles present and copies the other three; the incoming
    // protocol finds number 1 taken and is listed in renumbered as the pair (1, 2).
    ArchiveCopy rest(*shared, *back);
    ASSERT_TRUE(rest.run());
    EXPECT_EQ(rest.counts().cycles, 3);
    EXPECT_EQ(rest.counts().cyclesPresent, 2);
    EXPECT_EQ(back->cycleCount(kSerial), 5);
    ASSERT_EQ(rest.counts().renumbered.size(), 1u);
    EXPECT_EQ(rest.counts().renumbered.front(), std::make_pair(1, 2));
}

// Instantiates the parameterised tests for both archive backends.
PD_ON_BOTH_ARCHIVE_BACKENDS(ArchiveCopyTest);

}  // namespace
