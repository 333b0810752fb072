// What the firmware update leaves on the disk, on a disk that fails: the update log shows this run
// up to the failure (or a kill) and says it was lost; the image dump replaces the previous run's
// only when it was written whole; a dump that cannot be
// written does not stop the update but is reported; a FIFO in the HEX file's place fails the load
// at once instead of blocking.
#include "service/HexFile.h"
#include "tests/support/TestBytes.h"
#include "service/UpdateLog.h"
#include "tests/service/HexTestFiles.h"
#include "tests/support/FailingFileLayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
}  // namespace

TEST(UpdateRecord, TheLogShowsThisRunUpToAFailureAndSaysItWasLost)
{
    QByteArray all;
    for (int i = 0; i < 20; ++i)
        all += QStringLiteral("\tpage %1 ok\n").arg(i).toUtf8();
    forEveryFailingCall(
        [&all] {
            QTemporaryDir dir;
            const QString path = dir.filePath("fwupd.log");
            writeAll(path, "previous run\n");
            UpdateLog log;
            EXPECT_TRUE(log.open(dir.path()));
            for (int i = 0; i < 20; ++i)
                log.LogLine(QStringLiteral("\tpage %1 ok").arg(i));
            const bool written = log.close();
            EXPECT_EQ(log.close(), written);  // closing again changes nothing
            const QByteArray content = readAll(path);
            EXPECT_TRUE(written ? content == all : all.startsWith(content)) << content.toStdString();
            EXPECT_TRUE(content.isEmpty() || content.endsWith('\n'));
            EXPECT_EQ(log.errorString().isEmpty(), written);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"fwupd.log"});
            return written;
        },
        [](bool written, int failingCall) { EXPECT_EQ(written, failingCall == 0) << "call " << failingCall; });

    // Killed half way: what was logged is in the file, the previous run's log is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath("fwupd.log");
    writeAll(path, "previous run\n");
    UpdateLog log;
    ASSERT_TRUE(log.open(dir.path()));
    log.LogLine(QStringLiteral("Flash Application App.hex"));
    log.LogLine(QStringLiteral("\tpage 12 ok"));
    EXPECT_EQ(readAll(path), "Flash Application App.hex\n\tpage 12 ok\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"fwupd.log"});

    // A log that cannot even be started: the run goes on, and closing says it was not written.
    UpdateLog none;
    EXPECT_FALSE(none.open(QStringLiteral("/nonexistent-folder")));
    none.LogLine(QStringLiteral("lost"));
    EXPECT_FALSE(none.close());
}

TEST(UpdateRecord, AnUnwrittenDumpIsLoggedAndReportedButTheLoadGoesOn)
{
    HexWriter hex;
    hex.pattern(0x3000, 0x100);
    const QByteArray image = hex.endOfFile().bytes();
    forEveryFailingCall(
        [&] {
            QTemporaryDir dir;
            writeAll(dir.filePath("app.hex"), image);
            writeAll(dir.filePath("debugout.bin"), "previous dump");
            HexImage loaded;
            QStringList log;
            QStringList unwritten;
            EXPECT_TRUE(LoadHexFile(dir.filePath("app.hex"), dir.path(), loaded,
                                    [&log](const QString& l) { log << l; }, &unwritten));
            const bool dumped = unwritten.isEmpty();
            if (dumped) {
                EXPECT_EQ(readAll(dir.filePath("debugout.bin")).size(), 0x3100);
            } else {
                EXPECT_EQ(unwritten, QStringList{dir.filePath("debugout.bin")});
                EXPECT_EQ(readAll(dir.filePath("debugout.bin")), "previous dump");
                EXPECT_TRUE(log.join('\n').contains("debugout.bin")) << log.join('\n').toStdString();
            }
            return dumped;
        },
        [](bool dumped, int failingCall) { EXPECT_EQ(dumped, failingCall == 0) << "call " << failingCall; }, 1000);
}

TEST(UpdateRecord, AHexFileThatIsNoRegularFileFailsTheLoadAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("app.hex");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.hex"));
    for (const QString& path : {fifo, dir.filePath("folder.hex")}) {
        HexImage image;
        QStringList log;
        EXPECT_FALSE(LoadHexFile(path, dir.path(), image, [&log](const QString& l) { log << l; }));
        EXPECT_EQ(log, QStringList{"Can't open " + path});
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("debugout.bin")));
}
