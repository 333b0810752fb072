// The engine's page export to files: JPEG pages that carry their resolution, and an export over an
// earlier, longer one that leaves no page of the old report beside the new pages.
#include "report/ReportExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {
const QDateTime Now(QDate(2026, 3, 4), QTime(9, 5, 7));

PreparedReport blocks(int records)
{
    auto t = builtInTemplate(QStringLiteral("frxPrintReport"));
    EXPECT_TRUE(t);
    Report r(*t);
    r.dataSet().recordCount = records;
    r.setOnGetValue([&r](const QString&) { return QString::number(r.currentRecord()); });
    return r.prepare(Now);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

TEST(ReportExport, JpegPagesCarryTheirResolution)
{
    QTemporaryDir dir;
    const ReportExportResult r = exportReportJpeg(blocks(1), dir.filePath(QStringLiteral("r.jpg")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray jpeg = readAll(r.files.front());
    // The JFIF segment: density unit 1 (dots per inch), 96 across and 96 down.
    ASSERT_GE(jpeg.size(), 18);
    EXPECT_EQ(jpeg.mid(6, 5), QByteArray("JFIF\0", 5));
    EXPECT_EQ(jpeg.mid(13, 5), QByteArray("\x01\x00\x60\x00\x60", 5));
}

TEST(ReportExport, AnExportOverALongerOneLeavesOnlyItsOwnPages)
{
    struct Case {
        const char* name;
        QStringList before;   // files in the folder before the second export
        QStringList after;    // what the folder holds afterwards
        QStringList removed;  // what the export says it removed
    };
    const Case cases[] = {
        {"three old pages, one new", {"r.jpg", "r_2.jpg", "r_3.jpg"}, {"r.jpg"}, {"r_2.jpg", "r_3.jpg"}},
        {"a gap ends what belongs to the old report", {"r.jpg", "r_2.jpg", "r_4.jpg"}, {"r.jpg", "r_4.jpg"}, {"r_2.jpg"}},
        {"other names stay", {"r.jpg", "r_2.jpg", "s_2.jpg", "r_2.jpeg"}, {"r.jpg", "r_2.jpeg", "s_2.jpg"}, {"r_2.jpg"}},
        {"nothing to remove", {}, {"r.jpg"}, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const QString& f : c.before)
            writeAll(dir.filePath(f), "old page");
        const ReportExportResult r = exportReportJpeg(blocks(2), dir.filePath(QStringLiteral("r.jpg")));
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.files, QStringList{dir.filePath(QStringLiteral("r.jpg"))}) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), c.after) << c.name;
        QStringList removed;
        for (const QString& f : r.removed)
            removed << QFileInfo(f).fileName();
        EXPECT_EQ(removed, c.removed) << c.name;
        EXPECT_NE(readAll(dir.filePath(QStringLiteral("r.jpg"))), "old page") << c.name;
    }
}

TEST(ReportExport, AFailedExportRemovesNothing)
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("r_2.jpg")), "old page");
    // The first page's name is a folder: nothing can be written there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("r.jpg")));
    const ReportExportResult r = exportReportJpeg(blocks(2), dir.filePath(QStringLiteral("r.jpg")));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("r_2.jpg"))), "old page");
}
