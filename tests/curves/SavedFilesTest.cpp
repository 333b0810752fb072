// The chart's JPEG and the report exports on a disk that fails at any write, flush or close: the
// files of an earlier save stay exactly as they were, and the caller learns that nothing was saved.
#include "report/JpegWriter.h"
#include "tests/support/TestBytes.h"
#include "curves/ReportExport.h"
#include "curves/SingleCycleReport.h"
#include "tests/support/FailingFileLayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {


report::PreparedReport twoPageReport()
{
    QImage picture(633, 281, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ChartSnapshot s;
    // A single-cycle report has one page; the same page twice makes the multi-page export.
    const SingleCycleReportData d{QStringLiteral("Kommentar"), {QStringLiteral("geprüft")}, picture, Verdict::Ok, 0};
    report::PreparedReport r = frxPrintSingle(s, d)->prepare(QDateTime(QDate(2026, 12, 10), QTime(10, 0)));
    r.pages.push_back(r.pages.front());
    return r;
}

}  // namespace

TEST(SavedFiles, AFailedSaveLeavesTheEarlierFilesAsTheyWere)
{
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const report::PreparedReport report = twoPageReport();
    ASSERT_EQ(report.pageCount(), 2);

    struct Case {
        const char* name;
        QStringList files;  // what the save writes, in the folder
        std::function<bool(const QString& dir, QString& error)> save;
    };
    const Case cases[] = {
        {"chart JPEG", {"000123_SN.jpg"},
         [&](const QString& dir, QString& error) { return writeJpegFile(picture, dir + "/000123_SN.jpg", 75, &error); }},
        {"report PDF", {"report.pdf"},
         [&](const QString& dir, QString& error) {
             const ReportExportResult r = exportReportPdf(report, dir + "/report.pdf", "Report");
             error = r.error;
             return r.ok;
         }},
        {"report JPEG pages", {"report.jpg", "report_2.jpg"},
         [&](const QString& dir, QString& error) {
             const ReportExportResult r = exportReportJpeg(report, dir + "/report.jpg");
             error = r.error;
             EXPECT_EQ(r.files.size(), r.ok ? 2 : 0);
             return r.ok;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forEveryFailingCall(
            [&] {
                QTemporaryDir dir;
                for (const QString& f : c.files)
                    writeAll(dir.filePath(f), "earlier save of " + f.toUtf8());
                QString error;
                const bool ok = c.save(dir.path(), error);
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), c.files);
                for (const QString& f : c.files) {
                    const QByteArray content = readAll(dir.filePath(f));
                    if (ok)
                        EXPECT_NE(content, "earlier save of " + f.toUtf8());
                    else
                        EXPECT_EQ(content, "earlier save of " + f.toUtf8());
                }
                EXPECT_EQ(error.isEmpty(), ok);
                return ok;
            },
            [](bool ok, int failingCall) { EXPECT_EQ(ok, failingCall == 0) << "call " << failingCall; }, 4096);
    }
}
