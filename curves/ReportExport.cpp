// Report exports through the program's JPEG encoder and its file writing.
#include "curves/ReportExport.h"

#include "curves/JpegWriter.h"

#include "platform/CheckedFileWriter.h"

#include <memory>
#include <vector>

namespace {
bool writeWhole(const QString& path, const QByteArray& bytes, QString& error)
{
    return writeFileChecked(path, bytes, &error);
}
}  // namespace

ReportExportResult exportReportPdf(const report::PreparedReport& report, const QString& path, const QString& title,
                                   const report::PageProgress& progress)
{
    ReportExportResult r;
    report::PdfExportSettings settings;
    settings.title = title;
    settings.creator = QStringLiteral("pressdiag " PRESSDIAG_VERSION_TEXT);
    bool stopped = false;
    // stopped records whether the caller's progress asked to stop; without a progress callback,
    // the export never stops.
    const QByteArray pdf = report::pdfDocument(report, settings, [&](int done, int total) {
        stopped = progress && !progress(done, total);
        return !stopped;
    });
    // An empty result after a stop is not an error: ok stays false and error stays empty.
    if (pdf.isEmpty()) {
        if (!stopped)
            r.error = QStringLiteral("the report has no pages");
        return r;
    }
    if (!writeWhole(path, pdf, r.error))
        return r;
    r.ok = true;
    r.files << path;
    return r;
}

ReportExportResult exportReportJpeg(const report::PreparedReport& report, const QString& path,
                                    const report::PageProgress& progress)
{
    ReportExportResult r;
    bool stopped = false;
    const auto pages = report::jpegExport(
        report, path, [](const QImage& page) { return encodeJpeg(page, report::JpegExportQuality); },
        [&](int done, int total) {
            stopped = progress && !progress(done, total);
            return !stopped;
        });
    // As for PDF, no pages after a stop leaves error empty.
    if (pages.empty()) {
        if (!stopped)
            r.error = QStringLiteral("the report's pages could not be encoded");
        return r;
    }
    // Every page reaches the disk before any file is replaced: a failure half way leaves the
    // pages of an earlier export with the same name as they were, none of them mixed in.
    std::vector<std::unique_ptr<CheckedFileWriter>> writers;
    // Every page is written and finished first; the first failure returns its error with no file
    // replaced.
    for (const auto& [file, bytes] : pages) {
        auto& w = writers.emplace_back(std::make_unique<CheckedFileWriter>(file));
        if (!w->open() || !w->write(bytes) || !w->finish()) {
            r.error = w->errorString();
            return r;
        }
    }
    // Files are replaced in page order; files lists only those replaced before a failure.
    for (const auto& w : writers) {
        if (!w->replace()) {
            r.error = w->errorString();
            return r;
        }
        r.files << w->path();
    }
    r.ok = true;
    return r;
}
