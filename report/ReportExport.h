// Writing a report as a PDF document or as JPEG pages through the checked writer. Pages are drawn
// one at a time as the report hands them over and written straight on, so a report of any length
// is exported in the memory of one page; no file is replaced before the whole export is on disk.
#pragma once

#include "report/Report.h"
#include "report/ReportRenderer.h"

#include <QString>
#include <QStringList>

namespace report {

struct ReportExportResult {
    bool ok = false;
    QStringList files;    // written, in page order
    QStringList removed;  // pages of an earlier, longer JPEG export under the same name, removed
    QString error;        // why not, for a message ("No space left on device")
};

// The PDF the preview exports: A4, author " ", subject "PDF export", creator and producer the
// program and its version. A progress that stops the export leaves no file and an empty error.
ReportExportResult exportReportPdf(const PageStream& pages, const QString& path, const QString& title,
                                   const PageProgress& progress = {});
ReportExportResult exportReportPdf(const PreparedReport& report, const QString& path, const QString& title,
                                   const PageProgress& progress = {});
// One JPEG per page at 96 dpi: path for page 1, "_2", "_3" ... before the extension for the others.
// Every page is on the disk before any file is replaced: when a page cannot be written, no
// existing file changes. Pages an earlier export left beyond the new last one ("_N" on from the
// page after it, as long as they follow on) are removed, so the folder holds this report only.
ReportExportResult exportReportJpeg(const PageStream& pages, const QString& path, const PageProgress& progress = {});
ReportExportResult exportReportJpeg(const PreparedReport& report, const QString& path,
                                    const PageProgress& progress = {});

}  // namespace report
