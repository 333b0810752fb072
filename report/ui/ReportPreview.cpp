// The preview draws its pages through the same routine as the printer and the exports, so what is
// seen is what is printed and written.
#include "report/ui/ReportPreview.h"

#include "platform/Prompts.h"
#include "report/ReportExport.h"
#include "report/ReportRenderer.h"
#include "report/ReportStrings.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace report {

namespace {
// Room for an A4 page at 100 % beside the outline, where the screen has it.
constexpr QSize PreferredSize(1100, 900);

// A step of a long job in a progress window: false once its user cancelled.
PageProgress stepsOf(ProgressPrompt& window)
{
    // The lambda holds window by reference, so the returned PageProgress must not outlive it;
    // exportTo calls it only while the prompt exists.
    return [&window](int done, int total) { return window.step(done, total); };
}
}  // namespace

PrintTarget PrintTarget::system()
{
    PrintTarget t;
    // The factory gives a high-resolution printer; a null QPrinterInfo from defaultPrinter means
    // no default printer is configured.
    t.makePrinter = [] { return std::make_unique<QPrinter>(QPrinter::HighResolution); };
    t.hasDefaultPrinter = [] { return !QPrinterInfo::defaultPrinter().isNull(); };
    return t;
}

ReportPreview::ReportPreview(PreparedReport prepared, PreviewServices services, QWidget* parent)
    : QDialog(parent), prepared_(std::move(prepared)), services_(std::move(services))
{
    const ReportStrings& s = engineStrings();
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(s.preview);
    setModal(true);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);

    // Each action calls a member-pointer slot through a lambda, which also accepts QDialog::reject
    // for the close button.
    const auto add = [&](const QString& name, const QString& text, void (ReportPreview::*slot)()) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    add(QStringLiteral("BtnPrint"), s.print, &ReportPreview::print);
    add(QStringLiteral("BtnExportPdf"), s.exportPdf, &ReportPreview::exportPdf);
    add(QStringLiteral("BtnExportJpeg"), s.exportJpeg, &ReportPreview::exportJpeg);
    bar->addSeparator();
    add(QStringLiteral("BtnFirst"), s.first, &ReportPreview::firstPage);
    add(QStringLiteral("BtnPrior"), s.prior, &ReportPreview::priorPage);
    pageNumber_ = new QSpinBox(bar);
    pageNumber_->setObjectName(QStringLiteral("EdPage"));
    // The range is at least 1..1, so a report without pages still gives the spin box a valid
    // range.
    pageNumber_->setRange(1, std::max(1, pageCount()));
    // With keyboard tracking off, valueChanged fires only when typing is finished, so typing "12"
    // does not first jump to page 1.
    pageNumber_->setKeyboardTracking(false);
    bar->addWidget(pageNumber_);
    pageOf_ = new QLabel(bar);
    pageOf_->setObjectName(QStringLiteral("LblPage"));
    pageOf_->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(pageOf_);
    add(QStringLiteral("BtnNext"), s.next, &ReportPreview::nextPage);
    add(QStringLiteral("BtnLast"), s.last, &ReportPreview::lastPage);
    bar->addSeparator();
    add(QStringLiteral("BtnClose"), s.close, &QDialog::reject);

    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    outline_ = new QListWidget(this);
    outline_->setObjectName(QStringLiteral("Outline"));
    outline_->setFixedWidth(OutlineWidth);
    // Row r of the outline stands for page r + 1; the handlers at 313 and 339 rely on this
    // mapping.
    for (int p = 1; p <= pageCount(); ++p)
        outline_->addItem(s.outlinePage.arg(p));
    body->addWidget(outline_);

    // The page view paints on its own printer of screen resolution; the zoom stays at 100 %.
    view_ = new QPrintPreviewWidget(this);
    view_->setObjectName(QStringLiteral("PageView"));
    view_->setViewMode(QPrintPreviewWidget::SinglePageView);
    view_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view_->setZoomFactor(1.0);
    connect(view_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { printReport(*printer, prepared_); });
    body->addWidget(view_, 1);

    connect(outline_, &QListWidget::currentRowChanged, this, [this](int row) {
        // following_ is true while showPage pushes the page into the widgets, so their change
        // signals do not call showPage again; row is -1 when the selection is cleared.
        if (!following_ && row >= 0)
            showPage(row + 1);
    });
    connect(pageNumber_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int page) {
        if (!following_)
            showPage(page);
    });
    // Scrolling the view moves the page number and the outline with it.
    connect(view_, &QPrintPreviewWidget::previewChanged, this, [this] { pageShownChanged(); });

    // The pages are laid out now, not on the first show, so that the page count is known at once.
    view_->updatePreview();
    // Without a primary screen the preferred size itself is the bound, so the resize below keeps
    // it unchanged.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(QPoint(0, 0), PreferredSize);
    // A screen of 1280×800 gives 1100×800.
    resize(PreferredSize.boundedTo(screen.size()));
    showPage(1);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showPage(int page)
{
    // With 5 pages, nextPage on page 5 asks for 6 and stays on 5, and priorPage on page 1 asks for
    // 0 and stays on 1; with no pages the upper bound is still 1.
    current_ = std::clamp(page, 1, std::max(1, pageCount()));
    following_ = true;
    view_->setCurrentPage(current_);
    pageNumber_->setValue(current_);
    outline_->setCurrentRow(current_ - 1);
    pageOf_->setText(engineStrings().pageOf.arg(current_).arg(pageCount()));
    following_ = false;
}

void ReportPreview::pageShownChanged()
{
    // Signals caused by showPage itself are ignored, and so are those before the view has laid out
    // pages; a page already current is not shown again.
    if (following_ || view_->pageCount() == 0)
        return;
    const int shown = view_->currentPage();
    if (shown != current_ && shown >= 1)
        showPage(shown);
}

void ReportPreview::print()
{
    if (pageCount() == 0)
        return;
    // A missing factory, or one that returns null, ends the print without a message.
    std::unique_ptr<QPrinter> printer = services_.printing.makePrinter ? services_.printing.makePrinter() : nullptr;
    if (!printer)
        return;
    // A missing hasDefaultPrinter counts as no default printer, so the dialog then chooses,
    // offering pages 1 to pageCount and no selection; cancelling it prints nothing.
    const bool hasDefault = services_.printing.hasDefaultPrinter && services_.printing.hasDefaultPrinter();
    if (!hasDefault) {
        PrintDialogRequest request;
        request.pageRangeEnabled = true;
        request.selectionEnabled = false;
        request.minPage = request.fromPage = 1;
        request.maxPage = request.toPage = pageCount();
        if (!services_.prompts.printDialog(*printer, request))
            return;
    }
    // printReport returns false when the printer cannot be painted on, which is the only case that
    // shows printFailed.
    if (!printReport(*printer, prepared_))
        services_.prompts.message(engineStrings().print, engineStrings().printFailed, PromptIcon::Error);
}

void ReportPreview::exportPdf()
{
    const ReportStrings& s = engineStrings();
    exportTo(s.pdfTitle, QStringLiteral("pdf"), s.pdfFilter, [this](const QString& path, const PageProgress& steps) {
        return exportReportPdf(prepared_, path, services_.documentTitle, steps);
    });
}

void ReportPreview::exportJpeg()
{
    const ReportStrings& s = engineStrings();
    exportTo(s.jpegTitle, QStringLiteral("jpg"), s.jpegFilter, [this](const QString& path, const PageProgress& steps) {
        return exportReportJpeg(prepared_, path, steps);
    });
}

void ReportPreview::exportTo(const QString& title, const QString& extension, const QString& filter,
                             const std::function<ReportExportResult(const QString&, const PageProgress&)>& write)
{
    const ReportStrings& s = engineStrings();
    FileDialogRequest request;
    request.title = title;
    request.initialDir = exportDir();
    request.defaultExtension = extension;
    request.filter = filter;
    const std::optional<QString> path = services_.prompts.saveFile(request);
    if (!path)
        return;
    // The folder is remembered as soon as a path is chosen, so a later dialog opens there even if
    // this write fails or is cancelled.
    exportDir() = QFileInfo(*path).absolutePath();
    ReportExportResult r;
    {
        const std::unique_ptr<ProgressPrompt> progress = services_.prompts.progress(title, s.exporting, s.cancel);
        // Cancelling the progress window makes step return false, which stops write; a result
        // without an error text then shows no message.
        r = write(*path, stepsOf(*progress));
    }
    // The progress window is gone before a message opens, so it cannot cover the message's button.
    if (!r.ok && !r.error.isEmpty())
        services_.prompts.message(title, s.writeFailed.arg(*path) + QStringLiteral("\n\n") + r.error, PromptIcon::Error);
}

std::optional<PreparedReport> prepareWithProgress(Report& report, Prompts& prompts)
{
    const ReportStrings& s = engineStrings();
    const std::unique_ptr<ProgressPrompt> progress = prompts.progress(s.preview, s.preparing, s.cancel);
    // Both passes count: the second one is where the pages get their final contents.
    report.setProgress([&progress](int pass, int record, int count) {
        // Both passes map onto one bar: with count 50, pass 2 at record 10 reports step 60 of 100.
        return progress->step((pass - 1) * count + record, 2 * count);
    });
    PreparedReport prepared = report.prepare();
    // The callback holds the local progress window by reference, so it is cleared before that
    // window is destroyed on return.
    report.setProgress({});
    // A report that yields no pages gives nullopt, the same result as a cancelled preparation, so
    // showPreview returns false in both cases.
    if (prepared.pageCount() == 0)
        return std::nullopt;
    return prepared;
}

void showPrepared(PreparedReport prepared, PreviewServices services, QWidget* parent)
{
    // The reference is taken before services is moved into the dialog; it refers to the caller's
    // Prompts object, which moving the struct leaves in place.
    Prompts& prompts = services.prompts;
    ReportPreview preview(std::move(prepared), std::move(services), parent);
    // The dialog lives on this stack frame, so execDialog must return only after the modal preview
    // has closed.
    prompts.execDialog(preview);
}

bool showPreview(Report& report, PreviewServices services, QWidget* parent)
{
    std::optional<PreparedReport> prepared = prepareWithProgress(report, services.prompts);
    if (!prepared)
        return false;
    showPrepared(std::move(*prepared), std::move(services), parent);
    return true;
}

}  // namespace report
