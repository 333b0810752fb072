// pressdiag-cli against the simulated tool, as a production script would run it.
#include "curves/CycleFile.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Outcome of one CLI run; exitCode stays -1 on a timeout or an abnormal exit.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the PRESSDIAG_CLI binary for up to 60 s; a run that does not finish returns the default
// CliRun.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(PRESSDIAG_CLI), args);
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    // A crashed process reports no usable exit code, so it is mapped to -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Today's date in the yyyyMMdd form of the tool's cycle folders.
QString today() { return QDate::currentDate().toString("yyyyMMdd"); }
}  // namespace

TEST(CliTool, InfoDescribesTheSimulatedTool)
{
    // info describes the connected tool; each key must appear on stdout.
    const CliRun r = cli({"--simulate", "info"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* key : {"Firmware:", "Bootloader:", "Clock:", "CycleCount:", "Warranty start:", "LayoutVersion:", "MaschNr:",
                            "Parameter block (200 bytes):"})
        EXPECT_TRUE(r.out.contains(QLatin1String(key))) << key;
    // The v2 variant of the simulated tool reports a 160-byte parameter block instead of 200
    // bytes.
    EXPECT_TRUE(cli({"--simulate=v2", "info"}).out.contains("Parameter block (160 bytes):"));
    // The "new" variant has no warranty start, so it prints "none" after the caption's padding.
    EXPECT_TRUE(cli({"--simulate=new", "info"}).out.contains(QRegularExpression("Warranty start: +none")));
}

TEST(CliTool, TodaysCyclesAreListedAndOneCopiesAsAValidCycleFile)
{
    const CliRun ls = cli({"--simulate", "ls", today() + "\\*"});
    ASSERT_EQ(ls.exitCode, 0) << ls.err.toStdString();
    const QStringList names = ls.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& n : names)
        EXPECT_EQ(n.size(), 6) << n.toStdString();

    QTemporaryDir dir;
    const QString out = dir.filePath("cycle.bin");
    // get copies one cycle, addressed as day folder, backslash and name, into a local file.
    const CliRun get = cli({"--simulate", "get", today() + "\\" + names.first(), out});
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Keeps the checks below off a stub file; in the renderer tests, 63 bytes already counts as
    // too short to draw.
    ASSERT_GE(bytes.size(), 64);
    // The span views the QByteArray's bytes in place for the CycleFile checks.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             static_cast<std::size_t>(bytes.size()));
    EXPECT_TRUE(CycleFile::headerValid(data));
    EXPECT_TRUE(CycleFile::decode(data).has_value());
}

TEST(CliTool, ExitStatusTellsUsageFromFailure)
{
    // Exit codes: 0 for success, --help and --version, 2 for refused arguments, 1 for a run that
    // fails.
    struct Case { QStringList args; int exitCode; };
    // A fault option is accepted before or after --simulate but is refused without it; an unknown
    // fault name, a non-numeric position or a zero after the colon are usage errors.
    const Case cases[] = {
        {{}, 2},
        {{"--simulate", "nonsense"}, 2},
        {{"--simulate", "ls"}, 2},
        {{"--simulate", "get", "x"}, 2},
        {{"--simulate=nosuch", "info"}, 2},
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"--simulate", "get", "19990101\\000001", "/tmp/never-written.bin"}, 1},
        {{"--sim-fault", "short", "--simulate", "info"}, 0},
        {{"--sim-fault", "short", "info"}, 2},
        {{"--simulate", "--sim-fault", "slow", "info"}, 2},
        {{"--simulate", "--sim-fault", "stall@x", "info"}, 2},
        {{"--simulate", "--sim-fault", "busy:0", "info"}, 2},
        {{"--simulate", "--sim-fault=busy@3:0x01", "info"}, 0},
    };
    for (const auto& c : cases) {
        // Names the arguments of the failing case in the assertion output.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(cli(c.args).exitCode, c.exitCode);
    }
}

// A tool whose answer comes back short mid-transfer: the copy fails with the reason, and no file of
// zeros is left where the cycle file was asked for. Every other fault the simulated tool can be
// given from outside ends a copy with the reason as well, or is ridden out.
TEST(CliTool, ACopyFromAFailingToolSaysWhyAndWritesNothing)
{
    const CliRun ls = cli({"--simulate", "ls", today() + "\\*"});
    ASSERT_EQ(ls.exitCode, 0) << ls.err.toStdString();
    // The first of today's cycles, in the same day-backslash-name form get expects.
    const QString path = today() + "\\" + ls.out.split('\n', Qt::SkipEmptyParts).first();
    struct Case {
        const char* fault;
        int exitCode;
        const char* says;
    };
    // Fault specs read as name@position, optionally with a colon and a byte; both short faults end
    // the copy with the same 25-of-65 message.
    const Case cases[] = {
        {"short@10", 1, "the tool's reply was short (25 of 65 bytes)"},
        {"short@0:0x33", 1, "the tool's reply was short (25 of 65 bytes)"},
        {"fail@2", 1, "the tool refused the command"},
        {"unplug@3", 1, "the request could not be sent"},
        {"busy@4", 0, ""},
        {"stale@4", 0, ""},
        {"short@3:0x01", 0, ""},  // a command the copy never sends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QTemporaryDir dir;
        const QString out = dir.filePath("cycle.bin");
        const CliRun r = cli({"--simulate", "--sim-fault", c.fault, "get", path, out});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // An empty `says` is contained in any text, so the faults that are ridden out are checked
        // only by exit code and file.
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        // The file exists exactly when the copy succeeded; a failed copy leaves no file behind.
        EXPECT_EQ(QFile::exists(out), c.exitCode == 0);
    }
}

namespace {
// One Intel HEX record; a damaged one carries a wrong checksum.
QByteArray hexRecord(int type, int address, const QByteArray& data, bool damaged = false)
{
    // Record layout: byte count, big-endian 16-bit address, type, data, then one checksum byte.
    QByteArray bytes;
    bytes.append(static_cast<char>(data.size()));
    bytes.append(static_cast<char>(address >> 8));
    bytes.append(static_cast<char>(address & 0xFF));
    bytes.append(static_cast<char>(type));
    bytes.append(data);
    int sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    // Checksum is the two's complement of the byte sum: for the end record, the sum 1 gives 0xFF,
    // so ":00000001FF"; a damaged record adds 1.
    bytes.append(static_cast<char>((0x100 - sum + (damaged ? 1 : 0)) & 0xFF));
    // Upper-case hex after the colon, ended by CRLF as in the files the loader reads.
    return ":" + bytes.toHex().toUpper() + "\r\n";
}
}  // namespace

// Records the loader finds damaged or cannot use are said on the terminal as well as in the log,
// and the log holds the run's lines.
TEST(CliTool, FlashWarnsAboutDamagedAndIgnoredRecordsOnTheTerminal)
{
    QTemporaryDir dir;
    QByteArray hex;
    for (int a = 0; a < 0x400; a += 16)
        hex += hexRecord(0, 0x3000 + a, QByteArray(16, static_cast<char>(a)), a == 0x40);
    // A type-5 record, which the loader logs as not implemented and skips.
    hex += hexRecord(5, 0, QByteArray("\0\0\x30\0", 4));
    // End-of-file record with no data.
    hex += hexRecord(1, 0, {});
    const QString file = dir.filePath("App.hex");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(hex);
    f.close();

    QProcess p;
    // fwupd.log is written to the working directory, so the temp dir both receives the log and
    // lets the test read it back.
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(PRESSDIAG_CLI), {"--simulate", "flash", file});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    // Warnings reach stderr with the log's name as a prefix, so an operator sees them without
    // opening the log.
    EXPECT_TRUE(err.contains("fwupd.log: Warning: checksum error in line 5")) << err.toStdString();
    EXPECT_TRUE(err.contains("fwupd.log: RecordType 05 not yet implemented")) << err.toStdString();
    QFile log(dir.filePath("fwupd.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // In the log the same lines are tab-indented, and the run ends with an execution-time line.
    EXPECT_TRUE(logged.contains("\tWarning: checksum error in line 5\n"));
    EXPECT_TRUE(logged.contains("\tExecution time"));
}
