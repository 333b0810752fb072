// Report exports through the JPEG encoder and the checked file writer.
#include "report/ReportExport.h"

#include "report/JpegWriter.h"

#include "platform/CheckedFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <memory>
#include <vector>

namespace report {

namespace {
// QPdfWriter writes into the checked writer's new file as the pages come.
class CheckedDevice final : public QIODevice {
public:
    explicit CheckedDevice(CheckedFileWriter& writer) : writer_(writer) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        return writer_.write(std::string_view(data, static_cast<std::size_t>(len))) ? len : -1;
    }

private:
    CheckedFileWriter& writer_;
};

PdfExportSettings settingsFor(const QString& title)
{
    PdfExportSettings settings;
    settings.title = title;
    settings.creator = QStringLiteral("pressdiag " PRESSDIAG_VERSION_TEXT);
    return settings;
}

// Whether the progress window's Cancel stopped the job, as against a failure.
struct StopWatch {
    const PageProgress& progress;
    bool stopped = false;
    PageProgress steps()
    {
        return [this](int done, int total) {
            stopped = progress && !progress(done, total);
            return !stopped;
        };
    }
};
}  // namespace

ReportExportResult exportReportPdf(const PageStream& pages, const QString& path, const QString& title,
                                   const PageProgress& progress)
{
    ReportExportResult r;
    CheckedFileWriter writer(path);
    if (!writer.open()) {
        r.error = writer.errorString();
        return r;
    }
    StopWatch watch{progress};
    bool ok = false;
    {
        CheckedDevice device(writer);
        ok = writePdf(device, pages, settingsFor(title), watch.steps());
    }
    if (!ok) {
        writer.discard();
        if (!watch.stopped)
            r.error = !writer.errorString().isEmpty() ? writer.errorString()
                                                      : QStringLiteral("the report could not be drawn as PDF");
        return r;
    }
    if (!writer.commit()) {
        r.error = writer.errorString();
        return r;
    }
    r.ok = true;
    r.files << path;
    return r;
}

ReportExportResult exportReportPdf(const PreparedReport& report, const QString& path, const QString& title,
                                   const PageProgress& progress)
{
    if (report.pages.empty())
        return {false, {}, {}, QStringLiteral("the report has no pages")};
    return exportReportPdf(pageStream(report), path, title, progress);
}

ReportExportResult exportReportJpeg(const PageStream& pages, const QString& path, const PageProgress& progress)
{
    ReportExportResult r;
    StopWatch watch{progress};
    const PageProgress steps = watch.steps();
    // Every page reaches the disk before any file is replaced: a failure half way leaves the
    // pages of an earlier export with the same name as they were, none of them mixed in.
    std::vector<std::unique_ptr<CheckedFileWriter>> writers;
    const bool complete = pages.run([&](const PreparedPage& page, int index, int count) {
        const std::optional<QByteArray> bytes = encodeJpeg(pageImage(page, pages.pageSize), JpegExportQuality);
        if (!bytes) {
            r.error = QStringLiteral("the report's pages could not be encoded");
            return false;
        }
        auto& w = writers.emplace_back(std::make_unique<CheckedFileWriter>(jpegPagePath(path, index)));
        if (!w->open() || !w->write(*bytes) || !w->finish()) {
            r.error = w->errorString();
            return false;
        }
        return steps(index + 1, count);
    });
    if (!complete || writers.empty()) {
        if (writers.empty() && r.error.isEmpty() && !watch.stopped)
            r.error = QStringLiteral("the report has no pages");
        return r;
    }
    for (const auto& w : writers) {
        if (!w->replace()) {
            r.error = w->errorString();
            return r;
        }
        r.files << w->path();
    }
    r.ok = true;
    // Pages of an earlier, longer report under the same name would read as part of this one.
    for (int index = static_cast<int>(writers.size());; ++index) {
        const QString stale = jpegPagePath(path, index);
        const QFileInfo info(stale);
        if (!info.exists() || !info.isFile() || info.isSymLink() || !QFile::remove(stale))
            break;
        r.removed << stale;
    }
    return r;
}

ReportExportResult exportReportJpeg(const PreparedReport& report, const QString& path, const PageProgress& progress)
{
    return exportReportJpeg(pageStream(report), path, progress);
}

}  // namespace report
