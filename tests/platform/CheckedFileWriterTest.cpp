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

#include <map>
#include <string>

#include <fcntl.h>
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

namespace {

std::string native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The real calls, except that some paths report another owner and the process is user 1000: what
// a shared folder with other people's links looks like, without being those people.
class OwnersLayer final : public FileLayer {
public:
    std::map<std::string, unsigned> owners;
    bool createDenied = false;  // the folder takes no new file
    int failWriteAt = 0;        // the n-th write fails as on a full disk (0: none)
    int writes = 0;

    int create(const std::string& path, unsigned mode, bool exactMode) override
    {
        if (createDenied) {
            errno = EACCES;
            return -1;
        }
        return system().create(path, mode, exactMode);
    }
    long write(int fd, const char* data, std::size_t size) override
    {
        if (++writes == failWriteAt) {
            errno = ENOSPC;
            return -1;
        }
        return system().write(fd, data, std::min<std::size_t>(size, 64));
    }
    bool flush(int fd) override { return system().flush(fd); }
    bool close(int fd) override { return system().close(fd); }
    bool rename(const std::string& from, const std::string& to) override { return system().rename(from, to); }
    void remove(const std::string& path) override { system().remove(path); }
    bool status(const std::string& path, Status& status, bool followLink) override
    {
        if (!system().status(path, status, followLink))
            return false;
        if (const auto it = owners.find(path); it != owners.end())
            status.uid = it->second;
        return true;
    }
    unsigned user() override { return 1000; }
};

constexpr unsigned Me = 1000;
constexpr unsigned Other = 2000;
constexpr unsigned FolderOwner = 3000;

}  // namespace

// A link is followed only as the kernel's protected_symlinks rule allows: in a sticky
// world-writable folder only the user's own links and the folder owner's; elsewhere any. A link
// that is not followed leaves the file it points to exactly as it was, and nothing is created.
TEST(CheckedFileWriter, FollowsLinksOnlyWhereTheKernelWould)
{
    struct Case {
        const char* name;
        bool shared;        // the link's folder is sticky and world-writable
        unsigned linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"someone else's link in a shared folder", true, Other, false},
        {"own link in a shared folder", true, Me, true},
        {"the shared folder's owner's link", true, FolderOwner, true},
        {"someone else's link in an ordinary folder", false, Other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home, shared;
        const QString victim = home.filePath("pressdiag.ini");
        writeAll(victim, Original);
        ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), c.shared ? 01777 : 0755), 0);
        const QString link = shared.filePath("x.pdf");
        ASSERT_TRUE(QFile::link(victim, link));
        OwnersLayer layer;
        layer.owners = {{native(link), c.linkOwner}, {native(shared.path()), FolderOwner}};
        QString error;
        EXPECT_EQ(writeFileChecked(link, NewContent, &error, layer), c.followed) << error.toStdString();
        EXPECT_EQ(readAll(victim), c.followed ? NewContent : Original);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
        if (!c.followed) {
            EXPECT_TRUE(error.contains("someone else")) << error.toStdString();
        }
    }
}

// Chains are followed link by link, each under the rule; a link (or the end of a chain) pointing
// to nothing is refused rather than creating a file where it points.
TEST(CheckedFileWriter, ChainsAndDanglingLinks)
{
    QTemporaryDir dir, shared;
    const QString file = dir.filePath("set.tcf");
    writeAll(file, Original);
    const QString middle = dir.filePath("middle.tcf");
    const QString first = dir.filePath("first.tcf");
    ASSERT_TRUE(QFile::link("set.tcf", middle));  // relative: to the link's own folder
    ASSERT_TRUE(QFile::link(middle, first));
    ASSERT_TRUE(writeFileChecked(first, NewContent));
    EXPECT_EQ(readAll(file), NewContent);
    EXPECT_TRUE(QFileInfo(middle).isSymLink());
    EXPECT_TRUE(QFileInfo(first).isSymLink());

    SCOPED_TRACE("a chain through someone else's link in a shared folder");
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString planted = shared.filePath("planted");
    const QString mine = dir.filePath("mine.pdf");
    ASSERT_TRUE(QFile::link(file, planted));
    ASSERT_TRUE(QFile::link(planted, mine));
    OwnersLayer layer;
    layer.owners = {{native(planted), Other}, {native(mine), Me}};
    EXPECT_FALSE(writeFileChecked(mine, Original, nullptr, layer));
    EXPECT_EQ(readAll(file), NewContent);
    EXPECT_TRUE(QFileInfo(planted).isSymLink());

    SCOPED_TRACE("dangling links, at the start and at the end of a chain, and a loop");
    const QString nowhere = dir.filePath("nowhere.pdf");
    const QString dangling = dir.filePath("dangling.pdf");
    const QString toDangling = dir.filePath("to-dangling.pdf");
    const QString loop = dir.filePath("loop");
    ASSERT_TRUE(QFile::link(nowhere, dangling));
    ASSERT_TRUE(QFile::link(dangling, toDangling));
    ASSERT_TRUE(QFile::link(loop, loop));
    for (const QString& target : {dangling, toDangling, loop}) {
        QString error;
        EXPECT_FALSE(writeFileChecked(target, NewContent, &error)) << target.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}

// The real thing where the suite runs as root (as in a user namespace, `unshare -r`): a link
// that really belongs to another user, planted in a real sticky world-writable folder.
TEST(CheckedFileWriter, ARealForeignLinkInAStickyFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root (or unshare -r) to give a link to another user";
    // The victim (user 65533) owns a folder and a file in it; another user (65534) plants a link
    // to that file in a shared folder of root's; the victim saves to the link's name.
    QTemporaryDir home, shared;
    const QString victim = home.filePath("important.txt");
    writeAll(victim, Original);
    ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), 65533, 65533), 0);
    ASSERT_EQ(::chown(QFile::encodeName(victim).constData(), 65533, 65533), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(shared.path()).constData(), 0, 0), 0);
    const QString link = shared.filePath("x.pdf");
    ASSERT_TRUE(QFile::link(victim, link));
    if (::lchown(QFile::encodeName(link).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "no other user can be given the link here";
    if (::seteuid(65533) != 0)
        GTEST_SKIP() << "cannot act as a third user";
    const bool written = writeFileChecked(link, NewContent);
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(victim), Original);
}

// A replaced file keeps its group where the user may give it.
TEST(CheckedFileWriter, KeepsTheGroup)
{
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    gid_t other = ::getegid();
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid())
            other = groups[i];
    if (::geteuid() == 0)
        other = 4242;
    if (other == ::getegid())
        GTEST_SKIP() << "the user is in one group only";
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    writeAll(path, Original);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), static_cast<uid_t>(-1), other), 0);
    ASSERT_TRUE(writeFileChecked(path, NewContent));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
}

// A writable file in a folder that takes no new file is written in place, through the same checks;
// a failure then puts the old content back.
TEST(CheckedFileWriter, AWritableFileInAClosedFolderIsWrittenInPlace)
{
    for (const int failAt : {0, 1, 3}) {
        SCOPED_TRACE(failAt);
        QTemporaryDir dir;
        const QString path = dir.filePath("pressdiag.ini");
        writeAll(path, Original);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        OwnersLayer layer;
        layer.createDenied = true;
        layer.failWriteAt = failAt;
        CheckedFileWriter writer(path, layer);
        ASSERT_TRUE(writer.open()) << writer.errorString().toStdString();
        EXPECT_TRUE(writer.inPlace());
        EXPECT_TRUE(writer.write(NewContent));
        EXPECT_EQ(readAll(path), Original) << "nothing touches the file before the commit";
        EXPECT_EQ(writer.commit(), failAt == 0);
        EXPECT_EQ(readAll(path), failAt == 0 ? NewContent : Original);
        EXPECT_EQ(entries(dir), QStringList{"pressdiag.ini"});
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    SCOPED_TRACE("a FIFO or a missing file is still refused");
    QTemporaryDir dir;
    OwnersLayer layer;
    layer.createDenied = true;
    EXPECT_FALSE(writeFileChecked(dir.filePath("new.ini"), NewContent, nullptr, layer));
    EXPECT_TRUE(entries(dir).isEmpty());
}
