// pressdiag-cli protocol and archive trend, run as a script runs them against an archive file:
// the protocol PDF read back with pdftotext must match the archive line by line.
#include "archive/ArchiveStore.h"
#include "tests/support/ArchivedCycles.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct CliResult {
    int exitCode = -1;
    QString out, err;
};

// Waits up to two minutes; if the process has not finished by then, exitCode stays -1 and out and
// err stay empty.
CliResult cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(PRESSDIAG_CLI), args);
    CliResult r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// -layout keeps each table row on one text line, which the per-cycle row match depends on. If
// pdftotext cannot run, the text is empty and every check on it fails.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test gets a fresh archive in its own temporary folder, holding 100 cycles for serial
// starting on first. The protocol range 20260302..20260305 covers all of them, as the expected
// "Total: 100" shows.
class CliJudgement : public testing::Test {
protected:
    void SetUp() override
    {
        db = dir.filePath("archive.sqlite");
        auto store = ArchiveStore::open(db);
        ASSERT_TRUE(store);
        fillArchive(*store, serial, 100, first, 25);
    }
    QTemporaryDir dir;
    QString db;
    const QString serial = "0815-4711";
    const QDate first{2026, 3, 2};
};

TEST_F(CliJudgement, ProtocolOfAHundredCyclesReadsBackAsTheArchiveHasThem)
{
    const QString pdf = dir.filePath("protocol.pdf");
    const QStringList args = {"protocol", serial, "--from", "20260302", "--to", "20260305", "--customer",
                              "Stadtwerke Nord", "--site", "Umspannwerk West", "--technician", "A. Maier",
                              "--pdf", pdf, "--archive-db", db};
    const CliResult r = cli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // stdout is the protocol number, a tab, then the PDF path.
    EXPECT_EQ(r.out, QStringLiteral("1\t%1\n").arg(pdf));
    const QString text = pdfText(pdf);
    // The verdict counts 60 + 20 + 10 + 10 add up to the total of 100.
    for (const char* expected : {"Press protocol", "Protocol no. 1", "Stadtwerke Nord", "Umspannwerk West", "A. Maier",
                                 "Total: 100", "ok: 60", "check: 20", "not ok: 10", "unknown: 10"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // Every cycle's row: its name followed on the same line by the archive's verdict.
    auto store = ArchiveStore::open(db);
    ASSERT_TRUE(store);
    const auto cycles = store->cycles(serial);
    ASSERT_EQ(cycles.size(), 100u);
    for (const ArchivedCycle& c : cycles) {
        // The cycle name must appear as a whole word, and a verdict must end the same line. The
        // lazy .*? tries the earliest whitespace first, so a row ending "   not ok" captures "not
        // ok" and not the trailing "ok".
        const QRegularExpression row(QStringLiteral("^.*\\b%1\\b.*?\\s(ok|check|not ok|unknown)\\s*$").arg(c.name),
                                     QRegularExpression::MultilineOption);
        const auto m = row.match(text);
        ASSERT_TRUE(m.hasMatch()) << c.name.toStdString();
        EXPECT_EQ(m.captured(1), c.verdict) << c.name.toStdString();
    }

    // The next protocol takes the next number; the archive keeps both.
    const CliResult second = cli(QStringList(args).replaceInStrings(pdf, dir.filePath("second.pdf")));
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.startsWith("2\t"));
    // The store opened above sees the protocol that the second process wrote.
    EXPECT_EQ(store->protocols(serial).size(), 2u);
}

// Usage errors exit with 2, data and file problems with 1. After all of them no PDF exists and no
// protocol is recorded.
TEST_F(CliJudgement, ProtocolRefusals)
{
    const QString pdf = dir.filePath("p.pdf");
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
    };
    const Case cases[] = {
        {"no customer", {"protocol", serial, "--from", "20260302", "--to", "20260305", "--site", "X", "--pdf", pdf, "--archive-db", db}, 2},
        {"range backwards", {"protocol", serial, "--from", "20260305", "--to", "20260302", "--customer", "C", "--site", "X", "--pdf", pdf, "--archive-db", db}, 2},
        {"bad cycle name", {"protocol", serial, "--from", "20260302", "--to", "20260305", "--cycles", "12a", "--customer", "C", "--site", "X", "--pdf", pdf, "--archive-db", db}, 2},
        {"no cycles in range", {"protocol", serial, "--from", "20250101", "--to", "20250102", "--customer", "C", "--site", "X", "--pdf", pdf, "--archive-db", db}, 1},
        {"archive folder missing", {"protocol", serial, "--from", "20260302", "--to", "20260305", "--customer", "C", "--site", "X", "--pdf", pdf, "--archive-db", dir.filePath("p.pdf.none/x")}, 1},
    };
    for (const Case& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
    auto store = ArchiveStore::open(db);
    ASSERT_TRUE(store);
    // protocols() without a serial covers the whole archive.
    EXPECT_TRUE(store->protocols().empty());
}

TEST_F(CliJudgement, TrendOfAToolThatSlowsDownWarnsAndExitsZero)
{
    {
        auto store = ArchiveStore::open(db);
        ASSERT_TRUE(store);
        const QDate later = first.addDays(10);
        // Adds 100 cycles with a longer rise, ten days after the fixture's cycles: 50 a day, one
        // minute apart from 08:00. For example, k = 73 falls on the second day at 08:23 and gets
        // the name 002073.
        for (int k = 0; k < 100; ++k) {
            PressShape s;
            s.riseSamples = 130;
            const QDateTime when(later.addDays(k / 50), QTime(8, 0).addSecs(60 * (k % 50)));
            store->storeCycle(serial, dayFolder(when.date()), QString::asprintf("%06d", 2000 + k), pressCycle(when, 2000 + k, s));
        }
    }
    const QString png = dir.filePath("trend.png");
    const CliResult r = cli({"archive", "trend", serial, "--archive-db", db, "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The first line is the serial and the cycle count: 100 from the fixture plus 100 added here.
    EXPECT_TRUE(r.out.startsWith(serial + "\t200\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QRegularExpression("WARNING: takes \\d+ % longer to reach switch-off than its reference")))
        << r.out.toStdString();
    QImage image(png);
    EXPECT_EQ(image.size(), QSize(1000, 640));

    const CliResult unknown = cli({"archive", "trend", "9999", "--archive-db", db});
    EXPECT_EQ(unknown.exitCode, 1);
    // A missing serial is a usage error (exit 2), while an unknown serial exits with 1.
    EXPECT_EQ(cli({"archive", "trend"}).exitCode, 2);
}

}  // namespace
