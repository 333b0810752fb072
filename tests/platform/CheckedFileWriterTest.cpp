// The checked writer: a file is replaced only when every write, the flush and the close of its new
// content succeeded; any failure leaves the old file exactly as it was and nothing behind.
#include "platform/CheckedFileWriter.h"
#include "tests/support/TestBytes.h"
#include "tests/support/FailingFileLayer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

const QByteArray Original = QByteArray("[Parameter]\r\nKennung=7\r\nCS=1234\r\n").repeated(40);
const QByteArray NewContent = QByteArray("[Parameter]\r\nKennung=8\r\nCS=4321\r\n").repeated(50);

// Calls (writes, flush, close) one successful write of NewContent makes through layer.
int callsOfAWholeWrite(std::size_t maxWrite)
{
    QTemporaryDir dir;
    FailingFileLayer counting(0, maxWrite);
    EXPECT_TRUE(writeFileChecked(dir.filePath("count.bin"), NewContent, nullptr, counting));
    return counting.calls;
}

}  // namespace

// For every call from the first write to the close failing in turn, with the content written
// whole, in short pieces, and with writes that report no progress instead of an error.
TEST(CheckedFileWriter, AFailureAtAnyCallLeavesTheOldFileAndNothingElse)
{
    struct Case {
        const char* name;
        std::size_t maxWrite;
        bool zeroWrite;
        bool targetExists;
    };
    const Case cases[] = {
        {"one write, existing file", 0, false, true},
        {"short writes, existing file", 97, false, true},
        {"short writes reporting 0, existing file", 97, true, true},
        {"short writes, no file yet", 97, false, false},
    };
    for (const Case& c : cases) {
        const int calls = callsOfAWholeWrite(c.maxWrite);
        ASSERT_GE(calls, 3) << c.name;  // at least a write, the flush and the close
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE(testing::Message() << c.name << ", call " << n << " of " << calls << " fails");
            QTemporaryDir dir;
            const QString path = dir.filePath("set.tcf");
            if (c.targetExists)
                writeAll(path, Original);
            FailingFileLayer layer(n, c.maxWrite);
            layer.zeroWrite = c.zeroWrite;
            QString error;
            EXPECT_FALSE(writeFileChecked(path, NewContent, &error, layer));
            EXPECT_FALSE(error.isEmpty());
            EXPECT_TRUE(error.contains(path));
            EXPECT_EQ(layer.renames, 0);
            if (c.targetExists) {
                EXPECT_EQ(readAll(path), Original);
                EXPECT_EQ(entries(dir), QStringList{"set.tcf"});
            } else {
                EXPECT_TRUE(entries(dir).isEmpty());
            }
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("set.tcf");
        if (c.targetExists)
            writeAll(path, Original);
        FailingFileLayer layer(calls + 1, c.maxWrite);
        EXPECT_TRUE(writeFileChecked(path, NewContent, nullptr, layer)) << c.name;
        EXPECT_EQ(readAll(path), NewContent) << c.name;
        EXPECT_EQ(entries(dir), QStringList{"set.tcf"}) << c.name;
    }
}

TEST(CheckedFileWriter, AFailedCreateOrReplaceLeavesTheOldFile)
{
    for (const bool createFails : {true, false}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("pressdiag.ini");
        writeAll(path, Original);
        FailingFileLayer layer;
        layer.failCreate = createFails;
        layer.failRename = !createFails;
        QString error;
        EXPECT_FALSE(writeFileChecked(path, NewContent, &error, layer));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(path), Original);
        EXPECT_EQ(entries(dir), QStringList{"pressdiag.ini"});
    }
    // A folder that is not there takes no file.
    QTemporaryDir dir;
    EXPECT_FALSE(writeFileChecked(dir.filePath("gone/x.jpg"), NewContent));
    EXPECT_FALSE(writeFileChecked(QString(), NewContent));
}

// A writer given up half way (or destroyed without commit) leaves the old file and no new one.
TEST(CheckedFileWriter, AnUncommittedWriterLeavesNoTrace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fwupd.log");
    writeAll(path, Original);
    {
        CheckedFileWriter writer(path);
        ASSERT_TRUE(writer.open());
        EXPECT_TRUE(writer.write(QByteArray("first line\n")));
        EXPECT_EQ(entries(dir).size(), 2);
    }
    EXPECT_EQ(readAll(path), Original);
    EXPECT_EQ(entries(dir), QStringList{"fwupd.log"});

    // Once a write failed, nothing later succeeds: no half file can be committed.
    FailingFileLayer layer(1);
    CheckedFileWriter writer(path, layer);
    ASSERT_TRUE(writer.open());
    EXPECT_FALSE(writer.write(QByteArray("lost\n")));
    EXPECT_FALSE(writer.write(QByteArray("next\n")));
    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(readAll(path), Original);
}

// What is not a regular file is never replaced, and asking does not block on a FIFO.
TEST(CheckedFileWriter, RefusesTargetsThatAreNoRegularFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& target : {fifo, folder}) {
        QString error;
        EXPECT_FALSE(writeFileChecked(target, NewContent, &error)) << target.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
        EXPECT_FALSE(isRegularFile(target));
    }
    EXPECT_TRUE(QFileInfo(fifo).exists());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(isRegularFile(dir.filePath("missing")));
}

// A replaced file keeps what the user set up around it: its permissions, and a link stays a link
// to the file that now holds the new content.
TEST(CheckedFileWriter, KeepsPermissionsAndLinks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pressdiag.ini");
    writeAll(path, Original);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(writeFileChecked(path, NewContent));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const QString link = dir.filePath("link.ini");
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(writeFileChecked(link, Original));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(path), Original);
    EXPECT_TRUE(isRegularFile(link));
}
