// sync, archive, erase and report --archive as scripts run them, and sync killed at many moments.
#include "archive/ArchiveStore.h"
#include "archive/CsvExport.h"
#include "curves/CycleFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <csignal>
#include <gtest/gtest.h>

namespace {
struct CliRun {
    // −1 remains when the program does not finish within 60 s or exits abnormally. The outputs
    // then stay empty.
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun cli(const QStringList& args)
{
    // On timeout the function returns at once; QProcess's destructor then kills the program.
    QProcess p;
    p.start(QStringLiteral(PRESSDIAG_CLI), args);
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The serial the simulated tool reports, as the sync summaries below show.
const QString Serial = QStringLiteral("0815-4711");

// Every archived cycle whole: its bytes match its size and hash and form a valid cycle file, and
// SQLite finds the file sound.
void expectSoundArchive(const QString& appDir)
{
    auto store = ArchiveStore::open(QDir(appDir).filePath(QLatin1String(ArchiveFileName)));
    ASSERT_TRUE(store);
    QSqlQuery q(store->database());
    // SQLite's integrity check answers a single row "ok" for a sound file.
    ASSERT_TRUE(q.exec("PRAGMA integrity_check") && q.next());
    EXPECT_EQ(q.value(0).toString(), "ok");
    // For each cycle of the tool: its byte count must equal the stored size, its SHA-256 in hex
    // must equal the stored hash, and its bytes must decode as a cycle file.
    store->forEachCycle(Serial, {}, {}, true, [](const ArchivedCycle& c, const QByteArray& data) {
        EXPECT_EQ(data.size(), c.size) << c.name.toStdString();
        EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()), c.hash);
        EXPECT_TRUE(CycleFile::decode(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                                 static_cast<std::size_t>(data.size()))));
        return true;
    });
}
}  // namespace

TEST(CliArchive, SyncFillsTheArchiveThatListsExportsAndReportsWithoutTheTool)
{
    QTemporaryDir tmp;
    // A directory that does not exist yet. sync must create it along with the archive.
    const QString appDir = tmp.filePath("not/yet/there");
    const CliRun sync = cli({"--simulate", "--app-dir", appDir, "sync"});
    ASSERT_EQ(sync.exitCode, 0) << sync.err.toStdString();
    // A first sync into an empty archive must copy everything and find nothing already there or
    // refused. "copied" therefore equals the archive total.
    const QRegularExpression summary(QStringLiteral("^0815-4711: (\\d+) copied, 0 already archived, 0 refused; (\\d+) in the archive\\n$"));
    const auto m = summary.match(sync.out);
    ASSERT_TRUE(m.hasMatch()) << sync.out.toStdString();
    const int copied = m.captured(1).toInt();
    EXPECT_GT(copied, 20);
    EXPECT_EQ(m.captured(2).toInt(), copied);
    // Progress goes to stderr and must end at "copied/copied cycles" with a rate.
    EXPECT_TRUE(sync.err.contains(QStringLiteral("%1/%1 cycles").arg(copied))) << sync.err.toStdString();
    EXPECT_TRUE(sync.err.contains("cycles/s"));

    // A second sync copies nothing. --quiet leaves stderr empty.
    const CliRun again = cli({"--simulate", "--app-dir", appDir, "sync", "--quiet"});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.startsWith("0815-4711: 0 copied, ")) << again.out.toStdString();
    EXPECT_TRUE(again.err.isEmpty()) << again.err.toStdString();

    const CliRun tools = cli({"--app-dir", appDir, "archive", "tools"});
    ASSERT_EQ(tools.exitCode, 0);
    // The tools listing is tab-separated: serial and type first, the archived count last.
    EXPECT_TRUE(tools.out.startsWith("0815-4711\tAKP 120\t")) << tools.out.toStdString();
    EXPECT_TRUE(tools.out.endsWith(QStringLiteral("\t%1\n").arg(copied)));

    const CliRun ls = cli({"--app-dir", appDir, "archive", "ls", Serial});
    ASSERT_EQ(ls.exitCode, 0);
    const QStringList lines = ls.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), copied);
    // An ls line holds the day folder, the six-digit cycle name, the recording time and one of the
    // four CSV verdict words.
    const QRegularExpression line(QStringLiteral("^(\\d{8})\\t(\\d{6})\\t\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\t(ok|check|not ok|unknown)$"));
    for (const QString& l : lines)
        EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
    const QString firstDay = lines.front().left(8);
    // --from and --to set to the same day must keep only that day's lines: some, but fewer than
    // all.
    const CliRun oneDay = cli({"--app-dir", appDir, "archive", "ls", Serial, "--from", firstDay, "--to", firstDay});
    ASSERT_EQ(oneDay.exitCode, 0);
    const QStringList dayLines = oneDay.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_GT(dayLines.size(), 0);
    EXPECT_LT(dayLines.size(), lines.size());
    for (const QString& l : dayLines)
        EXPECT_TRUE(l.startsWith(firstDay));

    const QString csv = tmp.filePath("cycles.csv");
    const CliRun exported = cli({"--app-dir", appDir, "archive", "export", Serial, "--csv", csv});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // One CSV row per cycle plus the header line, with CRLF line ends.
    EXPECT_EQ(rows.size(), copied + 1);
    EXPECT_EQ(rows.front(), QLatin1String(CsvColumns));

    const QString pdf = tmp.filePath("day.pdf");
    const CliRun report = cli({"--app-dir", appDir, "report", "--archive", Serial, "--day", firstDay, "--pdf", pdf});
    ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
    // A PDF over 1000 bytes is taken as one with content. Without --day a report is still made; an
    // unknown serial exits with 1.
    EXPECT_TRUE(QFileInfo(pdf).size() > 1000);
    const CliRun single = cli({"--app-dir", appDir, "report", "--archive", Serial, "--pdf", tmp.filePath("one.pdf")});
    EXPECT_EQ(single.exitCode, 0) << single.err.toStdString();
    const CliRun unknown = cli({"--app-dir", appDir, "report", "--archive", "nobody", "--pdf", tmp.filePath("none.pdf")});
    EXPECT_EQ(unknown.exitCode, 1);
    expectSoundArchive(appDir);
}

TEST(CliArchive, EraseRefusesAToolWhoseCyclesAreNotArchived)
{
    QTemporaryDir tmp;
    // erase on a tool whose cycles are not archived fails with 1. After a sync the same erase
    // succeeds, and --force erases even into an empty application directory.
    const CliRun refused = cli({"--simulate", "--app-dir", tmp.path(), "erase"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("are not in the archive")) << refused.err.toStdString();
    ASSERT_EQ(cli({"--simulate", "--app-dir", tmp.path(), "sync", "--quiet"}).exitCode, 0);
    const CliRun erased = cli({"--simulate", "--app-dir", tmp.path(), "erase"});
    EXPECT_EQ(erased.exitCode, 0) << erased.err.toStdString();
    EXPECT_TRUE(erased.out.startsWith("erased; the archive holds ")) << erased.out.toStdString();
    QTemporaryDir other;
    const CliRun forced = cli({"--simulate", "--app-dir", other.path(), "erase", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
}

TEST(CliArchive, ArchiveCommandsRefuseMalformedUseAndADamagedArchive)
{
    QTemporaryDir tmp;
    const QStringList usage[] = {
        {"archive"},
        {"archive", "nonsense"},
        {"archive", "ls"},
        {"archive", "ls", "X", "--from", "2026-13-01"},
        {"archive", "export", "X"},
        {"archive", "export", "X", "--csv", "o.csv", "--locale", "9"},
        {"archive", "import", "dir"},
        {"sync", "--bogus"},
        {"erase", "now"},
        {"report", "--archive", "X", "--day", "20261311", "--pdf", "x.pdf"},
    };
    for (const QStringList& args : usage)
        EXPECT_EQ(cli(QStringList{"--app-dir", tmp.path()} + args).exitCode, 2) << args.join(' ').toStdString();
    EXPECT_EQ(cli({"--app-dir"}).exitCode, 2);

    const QString db = QDir(tmp.path()).filePath(QLatin1String(ArchiveFileName));
    {
        // A file with text in place of the archive database.
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no database\n");
    }
    const CliRun damaged = cli({"--app-dir", tmp.path(), "archive", "tools"});
    EXPECT_EQ(damaged.exitCode, 1);
    // A damaged archive makes archive commands exit with 1 and say "damaged".
    EXPECT_TRUE(damaged.err.contains("damaged")) << damaged.err.toStdString();
    // Reading the tool still works; only recording is left out.
    const CliRun info = cli({"--simulate", "--app-dir", tmp.path(), "info"});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_TRUE(info.err.contains("not recorded"));
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The damaged file must be left byte for byte as it was.
    EXPECT_EQ(f.readAll(), QByteArray("this is no database\n"));
}

// kill -9 at ten moments of a sync: after each the archive is sound with no cycle stored in part,
// and the next sync completes the set.
TEST(CliArchive, ASyncKilledAnywhereLeavesASoundArchiveAndTheNextCompletesIt)
{
    QTemporaryDir tmp;
    const QRegularExpression progress(QStringLiteral("(\\d+)/(\\d+) cycles"));
    int total = 0, kills = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        QProcess p;
        p.start(QStringLiteral(PRESSDIAG_CLI), {"--simulate", "--app-dir", tmp.path(), "sync"});
        // Progress is written to stderr, so that is the channel waitForReadyRead watches.
        p.setReadChannel(QProcess::StandardError);
        ASSERT_TRUE(p.waitForStarted(10000));
        // Kill points spread over the run: after the listing, then after ever more cycles.
        const int killAfter = round * 3;
        QString err;
        bool killed = false;
        while (!killed && p.state() == QProcess::Running && p.waitForReadyRead(20000)) {
            // Output is accumulated because a chunk may end mid-line. The last match over the
            // whole text gives the latest done and total counts.
            err += QString::fromLocal8Bit(p.readAllStandardError());
            auto it = progress.globalMatch(err);
            int done = -1;
            while (it.hasNext()) {
                const auto m = it.next();
                done = m.captured(1).toInt();
                total = m.captured(2).toInt();
            }
            // A sync that finishes before reaching killAfter ends the loop unkilled. That is why
            // at least 5 kills are required rather than 10.
            if (done >= killAfter) {
                ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
                killed = true;
            }
        }
        p.waitForFinished(20000);
        if (killed)
            ++kills;
        // The archive must be sound after every round, whether the sync was killed or finished.
        expectSoundArchive(tmp.path());
    }
    EXPECT_GT(total, 0);
    EXPECT_GE(kills, 5);
    // One more sync must complete the set, and a further one must find nothing left to copy.
    const CliRun last = cli({"--simulate", "--app-dir", tmp.path(), "sync", "--quiet"});
    ASSERT_EQ(last.exitCode, 0) << last.err.toStdString();
    const CliRun after = cli({"--simulate", "--app-dir", tmp.path(), "sync", "--quiet"});
    EXPECT_TRUE(after.out.startsWith("0815-4711: 0 copied")) << after.out.toStdString();
    expectSoundArchive(tmp.path());
}
