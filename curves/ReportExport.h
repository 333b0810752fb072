// Writing a prepared report as PDF or as JPEG pages: rendered completely in memory first, then
// written file by file, so that a failure leaves no cut file behind.
#pragma once

#include "report/ReportRenderer.h"

#include <QString>
#include <QStringList>

struct ReportExportResult {
    bool ok = false;
    QStringList files;  // written, in page order
    QString error;      // why not, for a message
};

// The PDF the preview exports: A4, author " ", subject "PDF export".
// A progress that stops the export leaves no file and an empty error.
ReportExportResult exportReportPdf(const report::PreparedReport& report, const QString& path, const QString& title,
                                   const report::PageProgress& progress = {});
// One JPEG per page: path for page 1, "_2", "_3" ... before the extension for the others. Every
// page is on the disk before any file is replaced: when a page cannot be written, no existing file
// changes.
ReportExportResult exportReportJpeg(const report::PreparedReport& report, const QString& path,
                                    const report::PageProgress& progress = {});
