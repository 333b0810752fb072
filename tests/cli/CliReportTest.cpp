// pressdiag-cli report: single- and multi-cycle reports of the simulated tool as files, as a
// script would make a press protocol.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Outcome of one CLI run; exitCode stays -1 when the process does not finish within the wait or
// does not exit normally, and out and err then stay empty.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the binary whose path the build passes in as PRESSDIAG_CLI and waits up to 60 s; on a
// timeout it returns the default CliRun, so the exit-code assertions fail instead of hanging.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(PRESSDIAG_CLI), args);
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    // After a crash the exit code Qt reports has no meaning, so it becomes -1 and can never pass
    // as an expected 0, 1 or 2.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Text of a PDF as printed by pdftotext, with -layout keeping captions and values on one line and
// "-" sending the text to stdout; if pdftotext is absent or hangs, the result is empty and every
// contains check fails.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Today's date as yyyyMMdd, the folder part of the cycle paths given to ls and to --day.
QString today() { return QDate::currentDate().toString("yyyyMMdd"); }

QStringList todaysCycles()
{
    // The backslash-star pattern lists every cycle in today's folder, one name per output line; a
    // failing ls gives an empty list.
    return cli({"--simulate", "ls", today() + "\\*"}).out.split('\n', Qt::SkipEmptyParts);
}
}  // namespace

TEST(CliReport, SingleCycleReportOfTheMostRecentCycleAsPdf)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("protocol.pdf");
    // No cycle path and no --day, so the report covers the most recent cycle; --lang 1 gives the
    // English captions checked below, and the comment's embedded newline must come out as two
    // lines.
    const CliRun r = cli({"--simulate", "report", "--lang", "1", "--comment", "checked by A\nline two", "--pdf", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // On success stdout carries only the written path and a newline, so a script can capture it.
    EXPECT_EQ(r.out, out + "\n");
    const QString text = pdfText(out);
    for (const char* expected : {"Analysis Software for battery powered", "Power graph", "Counter:", "Serial number:",
                                 "Comment:", "checked by A", "line two"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // The cycle's verdict in the report's language.
    static const QRegularExpression verdict(QStringLiteral("Verdict:\\s+(ok|check|not ok|unknown)\\n"));
    // The verdict must end its layout line, so a longer word that merely starts with one of the
    // four cannot match.
    EXPECT_TRUE(verdict.match(text).hasMatch()) << text.toStdString();
    // The most recent cycle: the last of today's list.
    const QStringList cycles = todaysCycles();
    ASSERT_FALSE(cycles.isEmpty());
    // The report names its cycle, and that name must be the last one ls lists for today.
    EXPECT_TRUE(text.contains(cycles.last())) << cycles.last().toStdString();
}

TEST(CliReport, MultiCycleReportInTheGivenOrderAsPdfAndJpeg)
{
    const QStringList cycles = todaysCycles();
    // Three cycles are the fewest that let a reordering differ from the listing order.
    ASSERT_GE(cycles.size(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("day.pdf");
    // Order 2, 0, 1 differs from the tool's order, so matching positions prove the report follows
    // --cycles.
    const QStringList order = {cycles[2], cycles[0], cycles[1]};
    const CliRun r = cli({"--simulate", "report", "--day", today(), "--cycles", order.join(','), "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = pdfText(pdf);
    // Each block is headed by "#" and the cycle name; a missing name gives -1, which fails a >= 0
    // or breaks the rising order.
    const qsizetype a = text.indexOf("#" + order[0]), b = text.indexOf("#" + order[1]), c = text.indexOf("#" + order[2]);
    EXPECT_TRUE(a >= 0 && a < b && b < c) << text.toStdString();
    EXPECT_TRUE(text.contains("Betriebsstunden:"));  // German by default
    // Each block has its verdict.
    static const QRegularExpression verdict(QStringLiteral("Bewertung:\\s+(i\\.O\\.|prüfen|n\\.i\\.O\\.|unbekannt)"));
    int judged = 0;
    // globalMatch counts every verdict in the text; exactly three means one per requested cycle
    // and no extras.
    for (auto it = verdict.globalMatch(text); it.hasNext(); it.next())
        ++judged;
    EXPECT_EQ(judged, 3) << text.toStdString();

    // Every cycle of the day, one JPEG per page.
    const QString jpeg = dir.filePath("day.jpg");
    const CliRun j = cli({"--simulate", "report", "--day", today(), "--jpeg", jpeg});
    ASSERT_EQ(j.exitCode, 0) << j.err.toStdString();
    // Thirteen cycles fit on a JPEG page, rounded up: 13 cycles give (13 + 12) / 13 = 1 page, 14
    // give 2.
    const int pages = static_cast<int>((cycles.size() + 12) / 13);
    // The first page keeps the given name; pages 2 and on get _2, _3 before the extension, and
    // stdout lists them all separated by spaces.
    QStringList expected = {jpeg};
    for (int p = 2; p <= pages; ++p)
        expected << dir.filePath(QStringLiteral("day_%1.jpg").arg(p));
    EXPECT_EQ(j.out, expected.join(' ') + "\n");
    for (const QString& f : expected) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
        // Each page file must begin with the JPEG start-of-image bytes, not merely exist.
        EXPECT_TRUE(file.read(3) == QByteArray("\xFF\xD8\xFF")) << f.toStdString();
    }

    // A shorter report under the same name: the earlier report's further pages go, and the
    // command says so.
    ASSERT_GE(pages, 2);
    // A single cycle makes one page under the same name, so the pages 2..n from the day export
    // above are now stale.
    const CliRun one = cli({"--simulate", "report", "--day", today(), "--cycles", cycles[0], "--jpeg", jpeg});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_EQ(one.out, jpeg + "\n");
    // Only the first page file survives.
    EXPECT_EQ(QDir(dir.path()).entryList({"day*.jpg"}, QDir::Files), QStringList{"day.jpg"});
    // stderr names the removed files; mid(1) leaves out day.jpg, which was rewritten, not removed.
    EXPECT_TRUE(one.err.contains("removed the pages of an earlier, longer export: " + expected.mid(1).join(' ')))
        << one.err.toStdString();
}

TEST(CliReport, FailuresAndUsageErrors)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("r.pdf");
    // Exit 2 marks arguments that are refused; exit 1 marks accepted arguments whose run then
    // fails: an unknown cycle, an unwritable folder, or no tool when --simulate is absent.
    struct Case { QStringList args; int exit; };
    // The usage cases include both outputs at once, a language out of range, an impossible date,
    // --cycles without --day, and a comment on a day report.
    const Case cases[] = {
        {{"--simulate", "report"}, 2},                                              // no output
        {{"--simulate", "report", "--pdf", out, "--jpeg", out}, 2},
        {{"--simulate", "report", "--pdf", out, "2026\\000001"}, 2},                // not a cycle path
        {{"--simulate", "report", "--pdf", out, "--lang", "7"}, 2},
        {{"--simulate", "report", "--pdf", out, "--day", "20261332"}, 2},
        {{"--simulate", "report", "--pdf", out, "--cycles", "000001"}, 2},           // cycles without a day
        {{"--simulate", "report", "--pdf", out, "--day", today(), "--cycles", "1,2"}, 2},
        {{"--simulate", "report", "--pdf", out, "--day", today(), "--comment", "x"}, 2},
        {{"--simulate", "report", "--pdf", out, "--unknown"}, 2},
        {{"--simulate", "report", "--pdf", out, "20000101\\000001"}, 1},             // no such cycle
        {{"--simulate", "report", "--pdf", out, "--day", "20000101", "--cycles", "000001"}, 1},
        {{"--simulate=new", "report", "--pdf", out, "--day", "20000101", "--cycles", "000001,000002"}, 1},
        {{"--simulate", "report", "--pdf", dir.filePath("no/such/folder/r.pdf")}, 1},
        {{"report", "--pdf", out}, 1},                                                // no tool
    };
    // Every failure must print something on stderr and nothing on stdout, so a script never takes
    // an error for a written path.
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // Nothing half-written is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

// A cycle the tool does not have fails the report before any file is written, naming the cycle.
TEST(CliReport, AnUnreadCycleFailsTheReportAndIsNamed)
{
    // One readable cycle is needed so that the report mixes a cycle the tool has with 999999,
    // which it is taken not to have.
    const QStringList cycles = todaysCycles();
    ASSERT_FALSE(cycles.isEmpty());
    QTemporaryDir dir;
    // Both export formats must fail the same way.
    for (const char* out : {"r.pdf", "r.jpg"}) {
        const QString path = dir.filePath(out);
        const bool pdf = QString::fromLatin1(out).endsWith("pdf");
        const CliRun r = cli({"--simulate", "report", "--day", today(), "--cycles", cycles[0] + ",999999",
                              pdf ? "--pdf" : "--jpeg", path});
        EXPECT_EQ(r.exitCode, 1) << out;
        // The message counts the unread cycles against the requested ones and names each unread
        // cycle.
        EXPECT_TRUE(r.err.contains("1 of 2 cycles could not be read from the tool: 999999")) << r.err.toStdString();
        // The cycle that could not be read must be reported as the cause, not as a drawing failure
        // in the export.
        EXPECT_FALSE(r.err.contains("could not be drawn")) << "the reason, not the export's own failure\n"
                                                          << r.err.toStdString();
        // Not even the readable cycle gets written, so no partial report is left under the
        // requested name.
        EXPECT_FALSE(QFile::exists(path)) << out;
    }
}
