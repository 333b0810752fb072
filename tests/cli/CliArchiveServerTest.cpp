// Several workbenches on one PostgreSQL archive, as programs: two syncs of the same simulated
// tool at once store every cycle once, two programs numbering protocols at once get 1..N without
// a gap or a twin, and a server killed in the middle of a sync fails it with a message, after
// which the next sync completes.
#include "tests/support/PgTestServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct Finished {
    int exitCode = -1;
    QString out, err;
};

Finished finish(QProcess& p)
{
    Finished r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QStringList syncArgs(const QTemporaryDir& appDir, const QString& url)
{
    return {"--simulate", "--app-dir", appDir.path(), "--archive-db", url, "sync", "--quiet"};
}

// "0815-4711: 142 copied, 0 already archived, 0 refused; 142 in the archive"
int number(const QString& out, const char* what)
{
    const auto m = QRegularExpression(QStringLiteral("(\\d+) %1").arg(QLatin1String(what))).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

TEST(CliArchiveServer, TwoWorkbenchesSyncingTheSameToolAtOnceStoreEveryCycleOnce)
{
    PD_REQUIRE_POSTGRES();
    PgTestDatabase db;
    ASSERT_FALSE(db.url().isEmpty()) << db.reason().toStdString();
    QTemporaryDir benchA, benchB;
    QProcess a, b;
    a.start(QStringLiteral(PRESSDIAG_CLI), syncArgs(benchA, db.url()));
    b.start(QStringLiteral(PRESSDIAG_CLI), syncArgs(benchB, db.url()));
    const Finished ra = finish(a), rb = finish(b);
    ASSERT_EQ(ra.exitCode, 0) << ra.err.toStdString();
    ASSERT_EQ(rb.exitCode, 0) << rb.err.toStdString();
    const int lackedA = number(ra.out, "copied"), lackedB = number(rb.out, "copied");
    ASSERT_GE(lackedA, 0) << ra.out.toStdString();
    ASSERT_GE(lackedB, 0) << rb.out.toStdString();
    ASSERT_GT(lackedA + lackedB, 0) << ra.out.toStdString() << rb.out.toStdString();
    // The archive holds each cycle once (a cycle stored twice would count twice), and a third sync
    // finds it all. Each program's simulated tool may have recorded one cycle of its own while it ran.
    QProcess c;
    c.start(QStringLiteral(PRESSDIAG_CLI), syncArgs(benchA, db.url()));
    const Finished rc = finish(c);
    ASSERT_EQ(rc.exitCode, 0) << rc.err.toStdString();
    const int inArchive = number(rc.out, "in the archive");
    // Which program lists first is up to the scheduler (on a busy machine one may be done before
    // the other looks); either way the archive holds what the one that copied most stored, plus at
    // most the cycle each program's own simulated tool recorded meanwhile.
    EXPECT_GE(inArchive, std::max(lackedA, lackedB));
    EXPECT_LE(inArchive, std::max(lackedA, lackedB) + 2) << ra.out.toStdString() << rb.out.toStdString();
    EXPECT_LE(number(rc.out, "copied"), 1) << rc.out.toStdString();
}

TEST(CliArchiveServer, ProtocolNumbersFromTwoProgramsAtOnceRunOneToNWithoutGaps)
{
    PD_REQUIRE_POSTGRES();
    PgTestDatabase db;
    ASSERT_FALSE(db.url().isEmpty()) << db.reason().toStdString();
    constexpr int each = 25;
    QProcess a, b;
    a.start(QStringLiteral(PRESSDIAG_ARCHIVE_WORKBENCH), {db.url(), QString::number(each)});
    b.start(QStringLiteral(PRESSDIAG_ARCHIVE_WORKBENCH), {db.url(), QString::number(each)});
    const Finished ra = finish(a), rb = finish(b);
    ASSERT_EQ(ra.exitCode, 0) << ra.err.toStdString();
    ASSERT_EQ(rb.exitCode, 0) << rb.err.toStdString();
    std::vector<int> numbers;
    for (const QString& line : (ra.out + rb.out).split('\n', Qt::SkipEmptyParts))
        numbers.push_back(line.toInt());
    std::sort(numbers.begin(), numbers.end());
    std::vector<int> expected(2 * each);
    for (int i = 0; i < 2 * each; ++i)
        expected[i] = i + 1;
    EXPECT_EQ(numbers, expected);
}

TEST(CliArchiveServer, AServerKilledDuringASyncFailsItWithAMessageAndTheNextSyncCompletes)
{
    auto server = PgTestServer::startPrivate();
    if (!server->available())
        GTEST_SKIP() << "PostgreSQL not available: " << server->unavailableReason().toStdString();
    const QString url = server->createDatabase();
    ASSERT_FALSE(url.isEmpty());
    QTemporaryDir bench;
    QProcess sync;
    sync.start(QStringLiteral(PRESSDIAG_CLI), {"--simulate", "--app-dir", bench.path(), "--archive-db", url, "sync"});
    ASSERT_TRUE(sync.waitForStarted(30000));
    // The simulated tool's 140 cycles take a third of a second: the server goes at once, while
    // the program connects, reads the tool or stores its first cycles.
    ASSERT_TRUE(server->kill());
    const Finished failed = finish(sync);
    EXPECT_EQ(failed.exitCode, 1) << failed.out.toStdString() << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(QStringLiteral("The archive cannot be opened"))) << failed.err.toStdString();
    EXPECT_FALSE(failed.err.contains(QStringLiteral("stopped answering"))) << failed.err.toStdString();

    ASSERT_TRUE(server->restart());
    QProcess again;
    again.start(QStringLiteral(PRESSDIAG_CLI), syncArgs(bench, url));
    const Finished done = finish(again);
    ASSERT_EQ(done.exitCode, 0) << done.err.toStdString();
    EXPECT_EQ(number(done.out, "in the archive"), number(done.out, "copied") + number(done.out, "already archived"));
}
