// The work-curve controls of the main window: cycle archive, chart, printing and JPEG export.
#include "curves/ui/CurvesFeature.h"

#include "curves/ui/Druckdlg.h"

#include "texts/Texte.h"
#include "ui/MainState.h"
#include "ui/WaitCursor.h"
#include "curves/CycleArchive.h"
#include "curves/CycleChart.h"
#include "report/JpegWriter.h"
#include "curves/MeasuredData.h"
#include "archive/ArchiveRecorder.h"
#include "archive/ArchiveStore.h"
#include "curves/Verdict.h"
#include "texts/JudgementTexts.h"
#include "curves/PrintLayout.h"
#include "curves/PrintPicture.h"
#include "curves/SingleCycleReport.h"
#include "link/Usbhidinterface.h"
#include "platform/Prompts.h"

#include "ui/StatusNote.h"
#include "ui_Main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QTextCursor>
#include <utility>

// Sets the spin ranges, wires the controls, takes the memo's first text and installs the default
// printer.
CurvesFeature::CurvesFeature(MainContext& ctx) : ctx_(ctx)
{
    Ui::THauptDialog& ui = ctx_.ui;
    ui.SpinEditMonat->setRange(1, 12);
    ui.SpinEditJahr->setRange(ArchiveFirstYear, ArchiveLastYear);

    // A spin change sets the calendar's date, whose selectionChanged then relists the day through
    // CalendarChange.
    connect(ui.SpinEditMonat, qOverload<int>(&QSpinBox::valueChanged), this, [this] { SpinEditMonatChange(); });
    connect(ui.SpinEditJahr, qOverload<int>(&QSpinBox::valueChanged), this, [this] { SpinEditJahrChange(); });
    connect(ui.Calendar, &QCalendarWidget::selectionChanged, this, [this] { CalendarChange(); });
    connect(ui.BtnZyklenAktualisieren, &QPushButton::clicked, this, [this] { BtnZyklenAktualisierenClick(); });
    // A click on a line loads it, and so does moving the selection with the keyboard. A press
    // that moves the selection has loaded already; the click that ends that press loads nothing more.
    connect(ui.LbZyklen, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 comes from a cleared list. A disabled list means LbZyklenClick is still drawing a
        // row. Blocked signals mean ListCycles is refilling.
        if (row < 0 || !ctx_.ui.LbZyklen->isEnabled() || ctx_.ui.LbZyklen->signalsBlocked())
            return;
        // True when a mouse press moved the current row; the press that follows reads this flag.
        rowChangedByPress_ = QApplication::mouseButtons() != Qt::NoButton;
        LbZyklenClick();
    });
    connect(ui.LbZyklen, &QListWidget::itemPressed, this, [this] {
        // Moves the flag into skipNextClick_ and clears it. A press on the row already current
        // leaves skipNextClick_ false, so its click loads that row.
        skipNextClick_ = std::exchange(rowChangedByPress_, false);
    });
    connect(ui.LbZyklen, &QListWidget::itemClicked, this, [this] {
        // Consumes the skip flag, so only the one click after a row-moving press is ignored.
        if (std::exchange(skipNextClick_, false))
            return;
        LbZyklenClick();
    });

    connect(ui.Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ui.Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(ui.BtnPrintChart, &QPushButton::clicked, this, [this] { BtnPrintChartClick(); });
    connect(ui.BtnSaveChart, &QPushButton::clicked, this, [this] { BtnSaveChartClick(); });
    // The memo's starting text, so the first textChanged can work out what was inserted.
    commentText_ = ui.PrintInfo->toPlainText();
    connect(ui.PrintInfo, &QPlainTextEdit::textChanged, this, [this] { PrintInfoChange(); });

    // Tests may swap this through setPrinterFactory; BtnPrintChartClick prints nothing when the
    // factory returns null.
    printerFactory_ = [] { return std::make_unique<QPrinter>(QPrinter::HighResolution); };
}

CurvesFeature::~CurvesFeature() = default;

QLabel* CurvesFeature::imageLabel(ChartImage image) const
{
    Ui::THauptDialog& ui = ctx_.ui;
    switch (image) {
    case ChartImage::ImgChart: return ui.ImgChart;
    case ChartImage::PrintImage: return ui.PrintImage;
    case ChartImage::PrintImgSingle: return ui.PrintImgSingle;
    case ChartImage::PrintImgReport: return ui.PrintImgReport;
    }
    // Reached only for a value outside the four enumerators.
    return ui.ImgChart;
}

// ------------------------------------------------------------------------------------------------
// Cycle archive

void CurvesFeature::ListCycles()
{
    WaitCursor wait;
    QListWidget* list = ctx_.ui.LbZyklen;
    // The names come from the tool over the link, for the calendar's selected day.
    const QStringList names = findCycles(ctx_.link, ctx_.ui.Calendar->selectedDate());
    // Refilling moves the current row; that is not a click.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(names);
    markListedCycles();
}

// The lines stay the plain names; an archived cycle gets its verdict's coloured dot and word.
void CurvesFeature::markListedCycles()
{
    QListWidget* list = ctx_.ui.LbZyklen;
    // Without an archive, a recorder or its serial, the lines are left plain.
    if (!ctx_.archive || !ctx_.archiveRecorder || ctx_.archiveRecorder->serial().isEmpty())
        return;
    const QString day = dayFolder(ctx_.ui.Calendar->selectedDate());
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const auto cycle = ctx_.archive->cycle(ctx_.archiveRecorder->serial(), day, item->text());
        // A cycle missing from the archive, or one whose stored word is not one of the four, gets
        // no dot.
        const auto verdict = cycle ? verdictFromCsvWord(cycle->verdict) : std::nullopt;
        if (!verdict)
            continue;
        // A transparent 10 x 10 icon with an 8 px circle inset by one pixel, so the antialiased
        // edge is not clipped.
        QPixmap dot(10, 10);
        dot.fill(Qt::transparent);
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(verdictColor(*verdict));
        p.drawEllipse(1, 1, 8, 8);
        item->setIcon(QIcon(dot));
        item->setToolTip(verdictText(*verdict, ctx_.state.LanguageIndex));
    }
}

void CurvesFeature::SpinEditMonatChange()
{
    QCalendarWidget* calendar = ctx_.ui.Calendar;
    const QDate date = withMonth(calendar->selectedDate(), ctx_.ui.SpinEditMonat->value());
    // An invalid date leaves the calendar, and so the list, unchanged.
    if (date.isValid())
        calendar->setSelectedDate(date);
}

void CurvesFeature::SpinEditJahrChange()
{
    QCalendarWidget* calendar = ctx_.ui.Calendar;
    const QDate date = withYear(calendar->selectedDate(), ctx_.ui.SpinEditJahr->value());
    if (date.isValid())
        calendar->setSelectedDate(date);
}

void CurvesFeature::CalendarChange()
{
    ListCycles();
}

void CurvesFeature::BtnZyklenAktualisierenClick()
{
    ListCycles();
}

void CurvesFeature::LbZyklenClick()
{
    QListWidget* list = ctx_.ui.LbZyklen;
    const QListWidgetItem* item = list->currentItem();
    if (!item)
        return;  // a click beside the lines selects nothing to load
    const QString path = cyclePath(ctx_.ui.Calendar->selectedDate(), item->text());
    // Disabling makes the currentRowChanged handler ignore row changes while drawing. Disabling
    // also takes the focus away, so it is handed back to the list afterwards.
    list->setEnabled(false);
    DrawCycleChart(path, ChartImage::ImgChart, true);
    list->setEnabled(true);
    list->setFocus();
}

// ------------------------------------------------------------------------------------------------
// Chart

void CurvesFeature::DrawCycleChart(const QString& path, ChartImage image, bool updateLabels)
{
    QLabel* label = imageLabel(image);
    // images_ has one slot for each of the four ChartImage values, indexed by the enum.
    QImage& bitmap = images_[static_cast<std::size_t>(image)];
    // The bitmap takes the control's current size (ImgChart grows with the window); the drawing
    // replaces it only when a file was drawn.
    QImage work = bitmap.size() == label->size() ? bitmap : resizedKeeping(bitmap, label->size());
    const CycleChartDrawing d = drawToolCycle(ctx_.link, path, work, image, chart_);
    // Any other outcome leaves the label's pixmap, the labels, the verdict, the snapshot and
    // currentCyclePath_ unchanged.
    if (d.result.outcome == DrawOutcome::Drawn) {
        bitmap = work;
        // The on-screen chart is shown at the screen's resolution; the bitmap itself keeps the
        // form's pixels for saving and printing.
        const qreal dpr = image == ChartImage::ImgChart ? label->devicePixelRatioF() : 1.0;
        label->setPixmap(QPixmap::fromImage(chartForScreen(bitmap, image, d.result, chart_.geometry, dpr)));
        if (updateLabels) {
            // These must come before copySnapshot, which reads the texts written here.
            writeLabels(*d.result.file);
            showVerdict(d.result);
        }
        // Only the on-screen chart sets the current path; the print and report images are redrawn
        // from it.
        if (image == ChartImage::ImgChart)
            currentCyclePath_ = path;
        if (updateLabels)
            copySnapshot();
    }
    // Enabled even when nothing was drawn.
    ctx_.ui.BtnSaveChart->setEnabled(true);
    ctx_.ui.BtnPrintChart->setEnabled(true);
}

void CurvesFeature::DrawLatestCycle(const QString& path)
{
    DrawCycleChart(path, ChartImage::ImgChart, true);
}

void CurvesFeature::showVerdict(const DrawResult& result)
{
    Ui::THauptDialog& ui = ctx_.ui;
    // Both verdict labels are created together on the first call, as siblings of the set-pressure
    // pair, so testing one of them is enough.
    if (!lblVerdict_) {
        capVerdict_ = new QLabel(ui.CapChartSolldruck->parentWidget());
        capVerdict_->setObjectName(QStringLiteral("CapChartBewertung"));
        lblVerdict_ = new QLabel(ui.LblChartSolldruck->parentWidget());
        lblVerdict_->setObjectName(QStringLiteral("LblChartBewertung"));
        lblVerdict_->setTextFormat(Qt::RichText);
    }
    // The geometry and font are copied on every call so the pair follows the set-pressure pair;
    // the value label is 40 px wider.
    capVerdict_->setGeometry(ui.CapChartSolldruck->geometry());
    lblVerdict_->setGeometry(ui.LblChartSolldruck->geometry().adjusted(0, 0, 40, 0));
    capVerdict_->setFont(ui.CapChartSolldruck->font());
    lblVerdict_->setFont(ui.LblChartSolldruck->font());
    // The peak comes from the drawing's highest sample, so the verdict matches the chart.
    const Verdict verdict = judgeCycle(*result.file, result.highestSample);
    // Kept for Button1Click, which passes it into the single-cycle report.
    chartVerdict_ = verdict;
    const std::uint32_t lang = ctx_.state.LanguageIndex;
    capVerdict_->setText(judgementText(lang, JudgementText::CapVerdict));
    // The label is rich text, so the verdict word is HTML-escaped; the &#9632; square takes the
    // verdict's colour.
    lblVerdict_->setText(QStringLiteral("<span style=\"color:%1\">&#9632;</span> %2")
                             .arg(verdictColor(verdict).name(), verdictText(verdict, lang).toHtmlEscaped()));
    capVerdict_->show();
    lblVerdict_->show();
}

void CurvesFeature::writeLabels(const CycleFile& file)
{
    Ui::THauptDialog& ui = ctx_.ui;
    const MeasuredData d = MeasuredData::from(file, ctx_.state.LanguageIndex);
    // The order must match MeasuredData::Label, because each index l is cast to a Label below.
    QLabel* const labels[MeasuredData::Count] = {ui.LblChartDatum,      ui.LblChartIndex,
                                                 ui.LblChartBsMotor,    ui.LblChartErrorCode,
                                                 ui.LblChartWarnCode,   ui.LblChartAbschaltdrehzahl,
                                                 ui.LblChartTemperatur, ui.LblChartAkkuspannung};
    for (int l = 0; l < MeasuredData::Count; ++l)
        labels[l]->setText(d[static_cast<MeasuredData::Label>(l)]);
    // The set-pressure pair stays hidden; showVerdict puts the verdict pair in its place.
    ui.CapChartSolldruck->setVisible(false);
    ui.LblChartSolldruck->setVisible(false);
}

void CurvesFeature::copySnapshot()
{
    Ui::THauptDialog& ui = ctx_.ui;
    using F = ChartSnapshot::Field;
    // Each pair copies the widget's current text, including the serial, version, warranty and
    // service texts from outside the chart.
    const std::pair<F, QString> fields[] = {
        {F::Title, ui.GroupBoxArbeitskuve->title()},
        {F::CounterCaption, ui.CapChartIndex->text()},
        {F::CounterValue, ui.LblChartIndex->text()},
        {F::DateCaption, ui.CapChartDatum->text()},
        {F::DateValue, ui.LblChartDatum->text()},
        {F::MotorTimeCaption, ui.CapChartBsMotor->text()},
        {F::MotorTimeValue, ui.LblChartBsMotor->text()},
        {F::TemperatureCaption, ui.CapChartTemperatur->text()},
        {F::TemperatureValue, ui.LblChartTemperatur->text()},
        {F::VoltageCaption, ui.CapChartAkkuspannung->text()},
        {F::VoltageValue, ui.LblChartAkkuspannung->text()},
        {F::RevolutionCaption, ui.CapChartAbschaltdrehzahl->text()},
        {F::RevolutionValue, ui.LblChartAbschaltdrehzahl->text()},
        {F::ErrorCaption, ui.CapChartErrorCode->text()},
        {F::ErrorValue, ui.LblChartErrorCode->text()},
        {F::WarningCaption, ui.CapChartWarnCode->text()},
        {F::WarningValue, ui.LblChartWarnCode->text()},
        {F::SerialCaption, ui.CapMaschNr->text()},
        {F::SerialValue, ui.LblMaschNr->text()},
        {F::VersionCaption, ui.CapVarianteTxt->text()},
        {F::VersionValue, ui.LblVarianteTxt->text()},
        {F::WarrantyCaption, ui.CapStartGarantie->text()},
        {F::WarrantyValue, ui.LblStartGarantie->text()},
        {F::ServiceCaption, ui.CapServiceIn->text()},
        {F::ServiceValue, ui.LblServiceZaehler->text()},
    };
    for (const auto& [field, text] : fields)
        snapshot_.set(field, text);
}

// ------------------------------------------------------------------------------------------------
// Output

QStringList CurvesFeature::commentLines() const
{
    return memoLines(ctx_.ui.PrintInfo->toPlainText());
}

void CurvesFeature::BuildPrintPicture()
{
    QLabel* label = ctx_.ui.PrintImage;
    QImage& bitmap = images_[static_cast<std::size_t>(ChartImage::PrintImage)];
    // The chart is drawn into the upper 700 x 550 with its plot from y 260 on.
    bitmap = resizedKeeping(bitmap, PrintChartSize);
    label->resize(PrintChartSize);
    // If this draw fails, for example with no cycle loaded yet, the previous print chart is kept.
    DrawCycleChart(currentCyclePath_, ChartImage::PrintImage, true);

    // copySnapshot does not set the comment caption, so it is set here, after the redraw.
    snapshot_.set(ChartSnapshot::CommentCaption, ctx_.ui.CapKommentar->text());
    ::BuildPrintPicture(bitmap, snapshot_, commentLines());
    // The label grows from the chart size to the full picture size only after the layout.
    label->resize(PrintPictureSize);
    label->setPixmap(QPixmap::fromImage(bitmap));
}

void CurvesFeature::BtnPrintChartClick()
{
    BuildPrintPicture();
    std::unique_ptr<QPrinter> printer = printerFactory_();
    if (!printer)
        return;
    PrintDialogRequest request;
    request.pageRangeEnabled = true;
    request.selectionEnabled = true;
    request.otherOptionsEnabled = false;
    // The dialog offers page 1 only.
    request.fromPage = request.toPage = 1;
    request.minPage = request.maxPage = 1;
    if (!ctx_.prompts.printDialog(*printer, request))
        return;
    // One page whatever range was chosen; any failure ends the print silently.
    (void)printPicture(*printer, picture(ChartImage::PrintImage));
}

void CurvesFeature::BtnSaveChartClick()
{
    if (saveDir_.isEmpty())
        saveDir_ = ctx_.paths.appDir;
    // Rebuilt before the dialog, so the file name uses the counter and serial of the redrawn
    // snapshot.
    BuildPrintPicture();
    FileDialogRequest request;
    request.title = LangText(ctx_.state.LanguageIndex, TextId::SaveChartTitle);
    request.initialDir = saveDir_;
    request.defaultExtension = QStringLiteral("JPG");
    // Example: counter "1234" and serial "A77" give "1234_A77.jpg".
    request.fileName = QStringLiteral("%1_%2.jpg")
                           .arg(snapshot_.get(ChartSnapshot::CounterValue), snapshot_.get(ChartSnapshot::SerialValue));
    const std::optional<QString> path = ctx_.prompts.saveFile(request);
    if (!path)
        return;
    saveDir_ = QFileInfo(*path).absolutePath();
    if (!writeJpegFile(picture(ChartImage::PrintImage), *path))
        ctx_.prompts.message(QStringLiteral("Error"), fileWriteFailedText(ctx_.state.LanguageIndex, *path),
                             PromptIcon::Error);
    else
        showStatusNote(ctx_, LangText(ctx_.state.LanguageIndex, TextId::FileSavedAt).arg(QDir::toNativeSeparators(*path)));
}

void CurvesFeature::PrintInfoChange()
{
    // Ignores the textChanged raised by the removal below.
    if (trimmingMemo_)
        return;
    QPlainTextEdit* memo = ctx_.ui.PrintInfo;
    const QString text = memo->toPlainText();
    // Stores the new text and keeps the previous one to compare with.
    const QString before = std::exchange(commentText_, text);
    if (memoLines(text).size() <= PrintInfoMaxLines)
        return;
    // Only what was just typed or pasted beyond the tenth line goes: deleting a whole last line
    // would join the line break's neighbours and drop what the user typed into the ten that stay.
    const TextChange change = textChange(before, text);
    // kept is how many inserted characters stay; it is negative when the text already had too many
    // lines before this change.
    const qsizetype kept = insertionThatFits(text, change, PrintInfoMaxLines);
    QTextCursor cut(memo->document());
    if (kept >= 0) {
        // Example: 20 characters inserted at position 50 with kept 7 select positions 57 to 70.
        cut.setPosition(static_cast<int>(change.start + kept));
        cut.setPosition(static_cast<int>(change.start + change.inserted), QTextCursor::KeepAnchor);
    } else {
        // Too long before the change already (a text set from outside): everything after line ten.
        const QStringList lines = memoLines(text);
        // Example: twelve one-letter lines. The first ten joined are 19 characters, so the cut
        // from 19 to the end also removes the break that ended line ten.
        cut.setPosition(static_cast<int>(lines.mid(0, PrintInfoMaxLines).join(QLatin1Char('\n')).size()));
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    trimmingMemo_ = true;
    // One undo step with the edit it trims, so that undoing it never brings the extra lines back.
    cut.joinPreviousEditBlock();
    cut.removeSelectedText();
    cut.endEditBlock();
    trimmingMemo_ = false;
    // Updated by hand, because the guarded textChanged of the removal returned early.
    commentText_ = memo->toPlainText();
}

// ------------------------------------------------------------------------------------------------
// Reports

report::PreviewServices CurvesFeature::previewServices()
{
    // Report exports start in the app folder, as the chart's JPEG saves do, and then where the last one went.
    if (reportExportDir_.isEmpty())
        reportExportDir_ = ctx_.paths.appDir;
    // The pointer lets the preview change reportExportDir_ to the folder of its last export.
    return report::PreviewServices{ctx_.prompts, reportPrinting_, ctx_.window.windowTitle(), &reportExportDir_};
}

void CurvesFeature::showReport(report::Report& report, QWidget* parent)
{
    report::showPreview(report, previewServices(), parent);
}

void CurvesFeature::Button1Click()
{
    // The redraw with labels also refreshes snapshot_ and chartVerdict_, which the report data
    // takes next.
    DrawCycleChart(currentCyclePath_, ChartImage::PrintImgSingle, true);
    const SingleCycleReportData data{ctx_.window.windowTitle(), commentLines(), picture(ChartImage::PrintImgSingle),
                                     chartVerdict_, ctx_.state.LanguageIndex};
    const std::unique_ptr<report::Report> r = frxPrintSingle(snapshot_, data);
    showReport(*r, &ctx_.window);
}

void CurvesFeature::Button2Click()
{
    // Runs modally; the dialog is destroyed on return.
    TDruckDlg dialog(*this, &ctx_.window);
    ctx_.prompts.execDialog(dialog);
}

void CurvesFeature::showMultiCycleReport(const QStringList& paths, QWidget* parent)
{
    // Created once and reused. The callback's reference into images_ stays valid because this
    // object owns both the array and the report.
    if (!multiCycle_) {
        QImage& bitmap = images_[static_cast<std::size_t>(ChartImage::PrintImgReport)];
        multiCycle_ = std::make_unique<MultiCycleReport>(ctx_.link, reportValues_, ReportPictureTarget{bitmap, chart_});
        multiCycle_->onPictureDrawn = [this, &bitmap] {
            ctx_.ui.PrintImgReport->setPixmap(QPixmap::fromImage(bitmap));
            ctx_.ui.BtnSaveChart->setEnabled(true);
            ctx_.ui.BtnPrintChart->setEnabled(true);
        };
    }
    Ui::THauptDialog& ui = ctx_.ui;
    const std::uint32_t lang = ctx_.state.LanguageIndex;
    // Paths and captions are set again on every run, so a language change shows up in the next
    // report.
    multiCycle_->setReportPaths(paths);
    multiCycle_->setCaptions({ctx_.window.windowTitle(), ui.CapChartBsMotor->text(), ui.CapChartAkkuspannung->text(),
                              ui.CapChartAbschaltdrehzahl->text(), ui.CapChartAbschaltAw->text(),
                              LangText(lang, TextId::ReportCycleUnreadMark),
                              LangText(lang, TextId::ReportCycleDamagedMark), lang});
    const std::unique_ptr<report::Report> r = multiCycle_->makeReport();
    std::optional<report::PreparedReport> prepared = report::prepareWithProgress(*r, ctx_.prompts);
    // Without a prepared report, no message and no preview are shown.
    if (!prepared)
        return;
    // Said before the preview opens, so that nobody prints a protocol without knowing what it lacks.
    const QString said = unreadCyclesText(lang, multiCycle_->unreadCycles(), multiCycle_->damagedCycles());
    if (!said.isEmpty())
        ctx_.prompts.message(QStringLiteral("Info"), said, PromptIcon::Exclamation);
    report::showPrepared(std::move(*prepared), previewServices(), parent);
}

QString unreadCyclesText(std::uint32_t lang, const QStringList& unread, const QStringList& damaged)
{
    QStringList parts;
    // Example: unread {"a", "b"} and no damaged cycles give the unread heading, then "a" and "b",
    // one per line. When both lists are given, a blank line separates the two blocks.
    if (!unread.isEmpty())
        parts << LangText(lang, TextId::ReportCyclesUnread) + QLatin1Char('\n') + unread.join(QLatin1Char('\n'));
    if (!damaged.isEmpty())
        parts << LangText(lang, TextId::ReportCyclesDamaged) + QLatin1Char('\n') + damaged.join(QLatin1Char('\n'));
    return parts.join(QStringLiteral("\n\n"));
}
