// Both programs' answers to scripts about files: exit statuses, files that are no regular files,
// and a disk that is full (a small tmpfs in a mount namespace of its own; the test skips itself
// where the system does not allow one).
#include "tests/support/TestBytes.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
struct ProcessRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProcessRun start(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProcessRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

ProcessRun cli(const QStringList& args) { return start(QStringLiteral(PRESSDIAG_CLI), args); }


// A parameter set of about size bytes: the keys, then comment lines.
QByteArray parameterSet(int size, bool withMatchingChecksum)
{
    QByteArray text = "[Parameter]\r\nKennung=0x00001234\r\nRuecklaufzeit=300\r\nMaxPresszeit=20\r\nFlags=0\r\n";
    text += withMatchingChecksum ? "CS=0\r\n" : "CS=1\r\n";
    while (text.size() < size)
        text += "; Anmerkung der Werkstatt zu diesem Satz\r\n";
    return text;
}

QString today() { return QDate::currentDate().toString("yyyyMMdd"); }
}  // namespace

TEST(CliFiles, ChecksumCheckAnswersInTheExitStatus)
{
    QTemporaryDir dir;
    const QString set = dir.filePath("set.tcf");
    writeAll(set, parameterSet(400, false));
    // The matching CS of this content, as the program computes it.
    const ProcessRun plain = cli({"checksum", set});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const QString sum = plain.out.section('\n', 0, 0);
    ASSERT_FALSE(sum.isEmpty());
    const QString matching = dir.filePath("matching.tcf");
    writeAll(matching, QString::fromLatin1(parameterSet(400, false)).replace("CS=1", "CS=" + sum).toLatin1());

    struct Case {
        QStringList args;
        int exitCode;
    };
    const Case cases[] = {
        {{"checksum", matching, "--check"}, 0},
        {{"checksum", set, "--check"}, 3},
        {{"checksum", set}, 0},  // plain checksum only reports
        {{"checksum", set, "--check", "--write"}, 2},
        {{"checksum", dir.filePath("missing.tcf"), "--check"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(cli(c.args).exitCode, c.exitCode);
    }
    EXPECT_EQ(readAll(set), parameterSet(400, false));
}

// A file that is refused as a parameter set has no checksum: the answer says why, with or
// without --check, and the file stays as it was.
TEST(CliFiles, ChecksumOfARefusedFileSaysWhy)
{
    QTemporaryDir dir;
    QByteArray utf16;
    for (const char c : parameterSet(20, false))
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    struct Case {
        const char* name;
        QByteArray content;
        const char* why;
    };
    const Case cases[] = {
        {"binary.tcf", QByteArray("\x7F" "ELF\0\0\1", 7), "not a text file"},
        {"large.tcf", QByteArray(1024 * 1024 + 1, 'x'), "larger than 1 MB"},
        {"utf16.tcf", utf16, "not a text file"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        writeAll(path, c.content);
        for (const QStringList& extra : {QStringList{}, QStringList{"--check"}, QStringList{"--write"}}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << extra.join(' ').toStdString());
            const ProcessRun r = cli(QStringList{"checksum", path} + extra);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(QLatin1String(c.why))) << r.err.toStdString();
        }
        EXPECT_EQ(readAll(path), c.content);
    }
}

TEST(CliFiles, ExitStatusesOfBothPrograms)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("long.bin"), QByteArray(4961, '\x01'));
    writeAll(dir.filePath("short.bin"), QByteArray(10, '\x01'));
    // Without any display: options are read before the GUI would need one.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(QString::fromLatin1(name));

    struct Case {
        const char* name;
        QString program;
        QStringList args;
        int exitCode;
        const char* printed;  // on stdout
    };
    const Case cases[] = {
        {"render of a file longer than a cycle file", PRESSDIAG_CLI,
         {"render", "--image", "ImgChart", dir.filePath("long.bin"), dir.filePath("o.png")}, 3, ""},
        {"render of a file shorter than the header", PRESSDIAG_CLI,
         {"render", "--image", "ImgChart", dir.filePath("short.bin"), dir.filePath("o.png")}, 3, ""},
        {"unknown scenario, command line", PRESSDIAG_CLI, {"--simulate=nosuch", "info"}, 2, ""},
        {"unknown scenario, GUI", PRESSDIAG_GUI, {"--simulate=nosuch"}, 2, ""},
        {"unknown option, GUI", PRESSDIAG_GUI, {"--nosuch"}, 2, ""},
        {"help, GUI", PRESSDIAG_GUI, {"--help"}, 0, "usage: pressdiag"},
        {"version, GUI", PRESSDIAG_GUI, {"--version"}, 0, "pressdiag "},
        {"version, command line", PRESSDIAG_CLI, {"--version"}, 0, "pressdiag-cli "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessRun r = start(c.program, c.args, noDisplay);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (*c.printed) {
            EXPECT_TRUE(r.out.startsWith(QLatin1String(c.printed))) << r.out.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("o.png")));
}

// --app-dir naming a folder that is not there: it is made; one that cannot be made stops the start.
TEST(CliFiles, TheGuiMakesAMissingAppFolderOrSaysWhyNot)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("file"), "not a folder");
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    const ProcessRun made = start(PRESSDIAG_GUI, {"--simulate", "--app-dir", dir.filePath("new/app"), "--quit-after", "0"}, offscreen);
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("new/app")).isDir());

    for (const QString& bad : {dir.filePath("file"), dir.filePath("file/sub")}) {
        const ProcessRun r = start(PRESSDIAG_GUI, {"--simulate", "--app-dir", bad, "--quit-after", "0"}, offscreen);
        EXPECT_EQ(r.exitCode, 2) << bad.toStdString();
        EXPECT_TRUE(r.err.contains(bad)) << r.err.toStdString();
    }
}

// A FIFO is refused at once by every command that reads a file, instead of blocking in the open.
TEST(CliFiles, FilesThatAreNoRegularFilesAreRefusedWithoutBlocking)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QList<QStringList> commands = {
        {"hex-info", fifo},
        {"checksum", fifo},
        {"checksum", fifo, "--write"},
        {"render", "--image", "ImgChart", fifo, dir.filePath("o.png")},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(cli(args).exitCode, 1);
    }
}

// The full disk of the report: a save that cannot be completed leaves the earlier file as it was
// and ends with exit 1 and the reason, instead of a truncated file and success.
TEST(CliFiles, AFullDiskLeavesEveryOutputAsItWasAndFails)
{
    QTemporaryDir src;
    const QString mount = src.filePath("disk");
    ASSERT_TRUE(QDir().mkpath(mount));
    writeAll(src.filePath("set.tcf"), parameterSet(8805, false));
    writeAll(src.filePath("small.tcf"), parameterSet(405, false));
    const ProcessRun ls = cli({"--simulate", "ls", today() + "\\*"});
    ASSERT_EQ(ls.exitCode, 0);
    const QString cycle = today() + "\\" + ls.out.section('\n', 0, 0);
    ASSERT_EQ(cli({"--simulate", "get", cycle, src.filePath("cycle.bin")}).exitCode, 0);

    // 16 KB: the 8,805-byte set takes three 4 KB pages and leaves one free, as in the report.
    const QString script = QStringLiteral(R"SH(
D="$1"; CLI="$2"; S="$3"; CYCLE="$4"
mount -t tmpfs -o size=16k tmpfs "$D" 2>/dev/null || exit 77
cp "$S/set.tcf" "$D/set.tcf"
"$CLI" checksum "$D/set.tcf" --write >/dev/null 2>"$S/err.checksum"; echo "checksum=$?"
cmp -s "$S/set.tcf" "$D/set.tcf" && echo "set=unchanged"
echo "files=$(ls -A "$D" | tr '\n' ' ')"
umount "$D" && mount -t tmpfs -o size=64k tmpfs "$D" || exit 77
printf 'old picture' > "$D/out.png"
printf 'old cycle' > "$D/cycle.bin"
printf 'old report' > "$D/report.pdf"
cp "$S/small.tcf" "$D/small.tcf"
dd if=/dev/zero of="$D/fill" bs=1k count=128 2>/dev/null
"$CLI" checksum "$D/small.tcf" --write >/dev/null 2>"$S/err.small"; echo "small=$?"
cmp -s "$S/small.tcf" "$D/small.tcf" && echo "small=unchanged"
"$CLI" render --image ImgChart "$S/cycle.bin" "$D/out.png" >/dev/null 2>"$S/err.render"; echo "render=$?"
"$CLI" --simulate get "$CYCLE" "$D/cycle.bin" >/dev/null 2>"$S/err.get"; echo "get=$?"
"$CLI" --simulate report --pdf "$D/report.pdf" >/dev/null 2>"$S/err.report"; echo "report=$?"
echo "out.png=$(cat "$D/out.png") cycle.bin=$(cat "$D/cycle.bin") report.pdf=$(cat "$D/report.pdf")"
echo "files=$(ls -A "$D" | tr '\n' ' ')"
)SH");
    const ProcessRun r = start(QStringLiteral("unshare"), {"-rm", "sh", "-c", script, "sh", mount, PRESSDIAG_CLI, src.path(), cycle});
    if (r.exitCode == 77 || (r.exitCode != 0 && r.out.isEmpty()))
        GTEST_SKIP() << "no tmpfs in a private mount namespace here: " << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        "checksum=1",
        "set=unchanged",
        "files=set.tcf ",
        "small=1",
        "small=unchanged",
        "render=1",
        "get=1",
        "report=1",
        "out.png=old picture cycle.bin=old cycle report.pdf=old report",
        "files=cycle.bin fill out.png report.pdf small.tcf ",
    };
    EXPECT_EQ(lines, expected) << r.err.toStdString();
    for (const char* command : {"checksum", "small", "render", "get", "report"}) {
        const QString err = QString::fromLocal8Bit(readAll(src.filePath(QStringLiteral("err.") + command)));
        EXPECT_TRUE(err.contains("No space left on device")) << command << ": " << err.toStdString();
    }
}
