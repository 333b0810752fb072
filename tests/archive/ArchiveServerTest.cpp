// The archive as several workbenches share it: writers at once store each cycle once, on both
// backends (protocol numbers under concurrency: ArchiveStoreTest); a server that goes away fails the
// operation in hand with a message, and the next operation after its return reconnects.
#include "tests/support/ArchiveBackend.h"
#include "tests/support/TestCycles.h"

#include <QSet>
#include <algorithm>
#include <thread>
#include <vector>

namespace {

class ArchiveWriters : public ArchiveBackendTest {};

TEST_P(ArchiveWriters, TheSameCyclesFromTwoProgramsAtOnceAreStoredOnce)
{
    auto first = openStore();
    auto second = openStore();
    ASSERT_TRUE(first && second);
    constexpr int cycles = 40;
    int added[2] = {0, 0};
    int failed[2] = {0, 0};
    auto sync = [&](ArchiveStore* store, int who) {
        for (int i = 1; i <= cycles; ++i) {
            // The two run through the day in opposite orders, so they meet in the middle.
            const int n = who == 0 ? i : cycles + 1 - i;
            const StoreOutcome o = store->storeCycle(QStringLiteral("4711"), QStringLiteral("20260302"),
                                                     testCycleName(n), testCycleBytes(n));
            added[who] += o == StoreOutcome::Added;
            failed[who] += o == StoreOutcome::Failed || o == StoreOutcome::Refused;
        }
    };
    std::thread a(sync, first.get(), 0), b(sync, second.get(), 1);
    a.join();
    b.join();
    EXPECT_EQ(failed[0] + failed[1], 0);
    EXPECT_EQ(added[0] + added[1], cycles);
    EXPECT_EQ(first->cycleCount(QStringLiteral("4711")), cycles);
    const auto stored = second->cycles(QStringLiteral("4711"));
    QSet<QString> names;
    for (const auto& c : stored)
        names.insert(c.name);
    EXPECT_EQ(names.size(), cycles);
    EXPECT_EQ(second->cycleData(stored.front().id), testCycleBytes(1));
}

PD_ON_BOTH_ARCHIVE_BACKENDS(ArchiveWriters);

// A server of this test's own, which it kills and starts again.
TEST(ArchiveServerLost, FailsTheOperationWithAMessageAndReconnectsOnTheNext)
{
    auto server = PgTestServer::startPrivate();
    if (!server->available())
        GTEST_SKIP() << "PostgreSQL not available: " << server->unavailableReason().toStdString();
    const QString url = server->createDatabase();
    ASSERT_FALSE(url.isEmpty());
    QString detail;
    auto store = ArchiveStore::open(url, nullptr, &detail);
    ASSERT_TRUE(store) << detail.toStdString();
    const QString serial = QStringLiteral("4711"), day = QStringLiteral("20260302");
    ASSERT_EQ(store->storeCycle(serial, day, testCycleName(1), testCycleBytes(1)), StoreOutcome::Added);

    ASSERT_TRUE(server->kill());
    EXPECT_EQ(store->storeCycle(serial, day, testCycleName(2), testCycleBytes(2)), StoreOutcome::Failed);
    EXPECT_EQ(store->lastError(), ArchiveError::CannotOpen) << store->lastErrorDetail().toStdString();
    const QString message = archiveErrorText(store->lastError(), store->location(), 1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("The archive cannot be opened:"))) << message.toStdString();
    // While the server is away every operation fails at once, and says so.
    store->cycleCount(serial);
    EXPECT_EQ(store->lastError(), ArchiveError::CannotOpen);
    ArchiveProtocol p;
    p.serial = serial;
    EXPECT_EQ(store->createProtocol(p), 0);

    ASSERT_TRUE(server->restart());
    EXPECT_EQ(store->storeCycle(serial, day, testCycleName(2), testCycleBytes(2)), StoreOutcome::Added)
        << store->lastErrorDetail().toStdString();
    EXPECT_EQ(store->cycleCount(serial), 2);
    EXPECT_EQ(store->createProtocol(p), 1);
}

}  // namespace
