// The report engine's modal preview: the prepared pages at 100 % beside an outline of the pages,
// with printing, export to PDF and to JPEG and page navigation, and nothing to edit.
#pragma once

#include "report/Report.h"
#include "report/ReportExport.h"
#include "report/ReportRenderer.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Prompts;
class QLabel;
class QListWidget;
class QPrintPreviewWidget;
class QPrinter;
class QSpinBox;

namespace report {

// Where a print from the preview goes.
struct PrintTarget {
    // A printer standing on the system's default printer (tests give one that writes a PDF file).
    std::function<std::unique_ptr<QPrinter>()> makePrinter;
    // Whether a default printer is configured; without one the print dialog chooses the printer.
    std::function<bool()> hasDefaultPrinter;
    // The system's printers.
    static PrintTarget system();
};

struct PreviewServices {
    Prompts& prompts;
    PrintTarget printing = PrintTarget::system();
    QString documentTitle;  // the title an exported PDF carries
    // The folder the export dialogs open in, kept by the caller from one preview to the next and
    // updated to the folder of each export (none: the platform's choice).
    QString* exportDir = nullptr;
};

class ReportPreview final : public QDialog {
    Q_OBJECT
public:
    // The outline lists the pages in a column this wide.
    static constexpr int OutlineWidth = 180;

    ReportPreview(PreparedReport prepared, PreviewServices services, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const PreparedReport& prepared() const { return prepared_; }
    int pageCount() const { return prepared_.pageCount(); }
    // The page shown, from 1.
    int currentPage() const { return current_; }

    // --- the buttons -----------------------------------------------------------------------------
    void showPage(int page);  // clamped to the report's pages
    void firstPage() { showPage(1); }
    void priorPage() { showPage(current_ - 1); }
    void nextPage() { showPage(current_ + 1); }
    void lastPage() { showPage(pageCount()); }
    // On the default printer; where none is configured, on the printer the print dialog chooses.
    void print();
    // Save dialog, then the whole report as PDF or as one JPEG per page; no question before an
    // existing file is replaced.
    void exportPdf();
    void exportJpeg();
    // Asks for the file, then writes it through `write` with a progress window; says a failure.
    void exportTo(const QString& title, const QString& extension, const QString& filter,
                  const std::function<ReportExportResult(const QString&, const PageProgress&)>& write);

    QPrintPreviewWidget* pageView() const { return view_; }
    QListWidget* outline() const { return outline_; }

private:
    void pageShownChanged();
    QString& exportDir() { return services_.exportDir ? *services_.exportDir : ownExportDir_; }

    PreparedReport prepared_;
    PreviewServices services_;
    QPrintPreviewWidget* view_ = nullptr;
    QListWidget* outline_ = nullptr;
    QSpinBox* pageNumber_ = nullptr;
    QLabel* pageOf_ = nullptr;
    QString ownExportDir_;
    int current_ = 1;
    bool following_ = false;
};

// Prepares report, with a progress window while a long one runs, and shows it in the modal
// preview through the prompts. False when the user cancelled the preparation.
bool showPreview(Report& report, PreviewServices services, QWidget* parent);
// The two halves of showPreview, for a caller that has something to say between them: the report
// prepared with a progress window (nullopt when the user cancelled; the window is closed on
// return), then the prepared pages in the modal preview.
std::optional<PreparedReport> prepareWithProgress(Report& report, Prompts& prompts);
void showPrepared(PreparedReport prepared, PreviewServices services, QWidget* parent);

}  // namespace report
