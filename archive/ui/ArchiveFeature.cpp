// The archive page: what the archive holds, shown and reported without a tool.
#include "archive/ui/ArchiveFeature.h"

#include "archive/ArchiveView.h"
#include "archive/PressProtocol.h"
#include "archive/ArchiveRecorder.h"
#include "archive/Sync.h"
#include "archive/Trend.h"
#include "archive/TrendRenderer.h"
#include "archive/ui/ProtocolDialog.h"
#include "archive/Verdict.h"
#include "curves/CycleFile.h"
#include "curves/MeasuredData.h"
#include "curves/PrintPicture.h"
#include "curves/SingleCycleReport.h"
#include "curves/ui/CurvesFeature.h"
#include "link/Usbhidinterface.h"
#include "params/ParameterBlock.h"
#include "platform/Prompts.h"
#include "texts/ArchiveTexts.h"
#include "texts/JudgementTexts.h"
#include "texts/Languages.h"
#include "texts/Texte.h"
#include "ui/MainState.h"
#include "ui/TimerHold.h"
#include "ui/WaitCursor.h"

#include "ui_ArchivePage.h"
#include "ui_ProtocolDialog.h"
#include "ui_Main.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QKeyEvent>
#include <algorithm>
#include <span>
#include <QPainter>
#include <QPixmap>
#include <QTextCharFormat>
#include <QTimer>

namespace {

// Both roles are Qt::UserRole. CycleIdRole is read from the day list's items and SerialRole from
// the tool table's items, so the two never meet on one item.
constexpr int CycleIdRole = Qt::UserRole;
// The trend chart's height on the page: room for both panels' scales and labels.
constexpr int TrendChartHeight = 440;
constexpr int SerialRole = Qt::UserRole;

// The coloured mark beside a cycle's line: a filled circle in the verdict's colour.
QIcon verdictIcon(Verdict verdict)
{
    // A 12 px transparent pixmap holding a 10 px circle, with a pixel of margin so the antialiased
    // edge is not cut.
    QPixmap mark(12, 12);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(verdictColor(verdict));
    p.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(mark);
}

// While a sync runs, user input reaches only the cancel button; closing the window asks to cancel.
class InputOnlyTo final : public QObject {
public:
    InputOnlyTo(QWidget& allowed, QWidget& window, bool& cancel) : allowed_(allowed), window_(window), cancel_(cancel)
    {
        // The filter covers the whole application from construction to destruction, so the
        // blocking lasts exactly as long as the object's scope.
        qApp->installEventFilter(this);
    }
    ~InputOnlyTo() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            // A close of the main window only raises the cancel flag. Returning true with the
            // event ignored keeps the window open while the sync ends.
            if (watched == &window_) {
                cancel_ = true;
                event->ignore();
                return true;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            // Input is swallowed for every widget except the allowed one itself; objects that are
            // not widgets still receive theirs.
            return watched != &allowed_ && watched->isWidgetType();
        default:
            return false;
        }
    }

private:
    QWidget& allowed_;
    QWidget& window_;
    bool& cancel_;
};

// Works with any container offering size() and operator[]. Each text becomes a new item handed to
// the table, column by column from 0.
void setRow(QTableWidget& table, int row, const auto& texts)
{
    for (int c = 0; c < static_cast<int>(texts.size()); ++c)
        table.setItem(row, c, new QTableWidgetItem(texts[static_cast<std::size_t>(c)]));
}

}  // namespace

ArchiveFeature::ArchiveFeature(MainContext& ctx, bool enabled)
    : ctx_(ctx), enabled_(enabled), form_(std::make_unique<Ui::ArchivePage>())
{
    Ui::THauptDialog& ui = ctx_.ui;
    // The page's widgets are built inside the main window's archive tab, owned through form_.
    form_->setupUi(ui.TS_Archiv);
    Ui::ArchivePage& f = *form_;
    f.TblArchivWerkzeuge->verticalHeader()->setVisible(false);
    f.TblArchivWerkzeuge->horizontalHeader()->setStretchLastSection(true);
    f.TblArchivHistorie->verticalHeader()->setVisible(false);
    f.TblArchivHistorie->horizontalHeader()->setStretchLastSection(true);
    f.PbArchivSync->setRange(0, 1);
    f.PbArchivSync->setValue(0);
    // The calendar opens on today's date by the program's clock.
    f.CalArchiv->setSelectedDate(ctx_.clock.now().date());
    // The trend chart needs more height than the tab has for its two panels: it scrolls.
    auto* trendScroll = new QScrollArea(f.TS_ArchivTrend);
    trendScroll->setObjectName(QStringLiteral("ScrollArchivTrend"));
    trendScroll->setFrameShape(QFrame::NoFrame);
    trendScroll->setGeometry(f.ImgArchivTrend->geometry());
    // The label loses the width of a vertical scroll bar, so only vertical scrolling appears, and
    // it gets the fixed chart height. showTrend renders at this size.
    f.ImgArchivTrend->resize(f.ImgArchivTrend->width() - trendScroll->verticalScrollBar()->sizeHint().width(),
                             TrendChartHeight);
    trendScroll->setWidget(f.ImgArchivTrend);

    // The layout above is still built here, so ApplyLanguage can set captions before it stops at
    // enabled_.
    if (!enabled_) {
        // Off: no tab, no file, no handler that could reach the archive.
        if (const int index = ui.PageControl->indexOf(ui.TS_Archiv); index >= 0)
            ui.PageControl->removeTab(index);
        ui.TS_Archiv->setEnabled(false);
        return;
    }

    // Each entry into the archive tab refreshes the connection line and the tool list.
    connect(ui.PageControl, &QTabWidget::currentChanged, this, [this] {
        if (ctx_.ui.PageControl->currentWidget() == ctx_.ui.TS_Archiv)
            TS_ArchivShow();
    });
    // After each tick of the connection monitor (queued: the tick's own handler runs first).
    if (ctx_.monitor)
        connect(ctx_.monitor, &QTimer::timeout, this, [this] {
            if (ctx_.ui.PageControl->currentWidget() == ctx_.ui.TS_Archiv)
                ShowConnection();
        }, Qt::QueuedConnection);
    connect(f.TblArchivWerkzeuge, &QTableWidget::itemSelectionChanged, this, [this] { TblArchivWerkzeugeClick(); });
    connect(f.CalArchiv, &QCalendarWidget::selectionChanged, this, [this] { CalArchivChange(); });
    connect(f.CalArchiv, &QCalendarWidget::currentPageChanged, this, [this] { CalArchivPageChange(); });
    // Row -1 comes when the list is emptied, and it is ignored.
    connect(f.LbArchivZyklen, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            LbArchivZyklenClick();
    });
    connect(f.BtnArchivBericht, &QPushButton::clicked, this, [this] { BtnArchivBerichtClick(); });
    connect(f.BtnArchivTagesbericht, &QPushButton::clicked, this, [this] { BtnArchivTagesberichtClick(); });
    connect(f.BtnArchivProtokoll, &QPushButton::clicked, this, [this] { BtnArchivProtokollClick(); });
    connect(f.BtnArchivSync, &QPushButton::clicked, this, [this] { BtnArchivSyncClick(); });
    connect(f.BtnArchivSyncAbbruch, &QPushButton::clicked, this, [this] { BtnArchivSyncAbbruchClick(); });
}

ArchiveFeature::~ArchiveFeature() = default;

std::uint32_t ArchiveFeature::language() const
{
    // The language is read from the shared state on every use, so texts follow a language switch.
    return ctx_.state.LanguageIndex;
}

// ------------------------------------------------------------------------------------------------
// Captions

void ArchiveFeature::ApplyLanguage()
{
    Ui::THauptDialog& ui = ctx_.ui;
    Ui::ArchivePage& f = *form_;
    const std::uint32_t lang = language();
    const auto t = [lang](ArchiveText id) { return archiveText(lang, id); };
    // The tab may have been removed when the archive is off, hence the index check.
    if (const int index = ui.PageControl->indexOf(ui.TS_Archiv); index >= 0)
        ui.PageControl->setTabText(index, t(ArchiveText::TabArchiv));
    f.GbArchivWerkzeuge->setTitle(t(ArchiveText::GbArchivWerkzeuge));
    f.GbArchivZyklen->setTitle(t(ArchiveText::GbArchivZyklen));
    f.TblArchivWerkzeuge->setHorizontalHeaderLabels(
        {t(ArchiveText::ColSerial), t(ArchiveText::ColType), t(ArchiveText::ColLastSeen), t(ArchiveText::ColCycles)});
    f.TblArchivHistorie->setHorizontalHeaderLabels(
        {t(ArchiveText::ColTaken), t(ArchiveText::ColCycleCount), t(ArchiveText::ColOperatingTime),
         t(ArchiveText::ColServiceCounter), t(ArchiveText::ColWarrantyStart), t(ArchiveText::ColErrors),
         t(ArchiveText::ColWarnings), t(ArchiveText::ColVoltage), t(ArchiveText::ColTemperature)});
    f.TabArchivAnsicht->setTabText(f.TabArchivAnsicht->indexOf(f.TS_ArchivKurve), t(ArchiveText::TabKurve));
    f.TabArchivAnsicht->setTabText(f.TabArchivAnsicht->indexOf(f.TS_ArchivHistorie), t(ArchiveText::TabHistorie));
    f.TabArchivAnsicht->setTabText(f.TabArchivAnsicht->indexOf(f.TS_ArchivTrend), t(ArchiveText::TabTrend));
    f.BtnArchivBericht->setText(t(ArchiveText::BtnArchivBericht));
    f.BtnArchivTagesbericht->setText(t(ArchiveText::BtnArchivTagesbericht));
    f.BtnArchivProtokoll->setText(t(ArchiveText::BtnArchivProtokoll));
    f.BtnArchivSync->setText(t(ArchiveText::BtnArchivSync));
    // The cancel caption comes from the general texts, not the archive texts.
    f.BtnArchivSyncAbbruch->setText(LangText(lang, TextId::Cancel));
    // The measured data under the same captions as on the chart page.
    const std::pair<QLabel*, int> captions[] = {
        {f.CapArchivDatum, TextId::CapChartDatum},
        {f.CapArchivIndex, TextId::CapChartIndex},
        {f.CapArchivBsMotor, TextId::CapChartBsMotor},
        {f.CapArchivTemperatur, TextId::CapChartTemperatur},
        {f.CapArchivAkkuspannung, TextId::CapChartAkkuspannung},
        {f.CapArchivAbschaltdrehzahl, TextId::CapChartAbschaltdrehzahl},
        {f.CapArchivErrorCode, TextId::CapChartErrorCode},
        {f.CapArchivWarnCode, TextId::CapChartWarnCode},
    };
    for (const auto& [label, id] : captions)
        label->setText(LangText(lang, id));
    f.CalArchiv->setLocale(localeFor(lang));
    // With the archive off, the captions are set but nothing is read from the archive.
    if (!enabled_)
        return;
    ShowConnection();
    // Texts formed in the language: the history, the cycle lines, the chart's labels.
    if (!serial_.isEmpty()) {
        showHistory();
        showTrend();
        // Rebuilding the day's list also clears the cycle shown, through clearCycle.
        CalArchivChange();
    }
}

// ------------------------------------------------------------------------------------------------
// Tools

void ArchiveFeature::TS_ArchivShow()
{
    ShowConnection();
    ListTools();
}

void ArchiveFeature::ShowConnection()
{
    const std::uint32_t lang = language();
    QString text = archiveText(lang, ArchiveText::NoToolConnected);
    if (ctx_.link.Connected)
        text = archiveText(lang, ArchiveText::ToolConnected)
                   .arg(parameterText(ctx_.state.parameterBlock.Typ), parameterText(ctx_.state.parameterBlock.MaschNr));
    form_->LblArchivVerbindung->setText(text);
    // Sync needs no sync already running, a connected tool and an archive.
    form_->BtnArchivSync->setEnabled(!syncing_ && ctx_.link.Connected && ctx_.archive != nullptr);
}

void ArchiveFeature::ListTools()
{
    QTableWidget& table = *form_->TblArchivWerkzeuge;
    // Signals are blocked so that clearing and refilling do not run the selection handler for
    // every partial state. The handler runs once at the end instead.
    const QSignalBlocker quiet(&table);
    table.clearContents();
    table.setRowCount(0);
    if (!ctx_.archive)
        return;
    const std::vector<ArchiveTool> tools = ctx_.archive->tools();
    table.setRowCount(static_cast<int>(tools.size()));
    int chosen = -1;
    for (int row = 0; row < static_cast<int>(tools.size()); ++row) {
        const ArchiveTool& tool = tools[static_cast<std::size_t>(row)];
        setRow(table, row, toolRow(tool));
        // The serial is kept on the first column's item; chooseTool and TblArchivWerkzeugeClick
        // read it from there.
        table.item(row, 0)->setData(SerialRole, tool.serial);
        if (tool.serial == serial_)
            chosen = row;
    }
    table.resizeColumnsToContents();
    // The tool chosen before stays chosen; the first time, the connected tool or else the first.
    if (chosen < 0 && !tools.empty()) {
        // When several rows match, the last one wins, because the loop does not stop early.
        const QString connected = ctx_.link.Connected ? parameterText(ctx_.state.parameterBlock.MaschNr) : QString();
        chosen = 0;
        for (int row = 0; row < table.rowCount(); ++row)
            if (table.item(row, 0)->data(SerialRole).toString() == connected)
                chosen = row;
    }
    // selectRow emits nothing here while the blocker holds, hence the direct call below.
    if (chosen >= 0)
        table.selectRow(chosen);
    // The chosen tool's days, history and trend are read again: a sync or a recording may have added.
    TblArchivWerkzeugeClick();
}

// Returns false when no row holds that serial, leaving the current choice as it was.
bool ArchiveFeature::chooseTool(const QString& serial)
{
    QTableWidget& table = *form_->TblArchivWerkzeuge;
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.item(row, 0)->data(SerialRole).toString() == serial) {
            table.selectRow(row);
            // Also called directly, because selecting a row that is already selected emits no
            // selection change and the views would not be read again.
            TblArchivWerkzeugeClick();
            return true;
        }
    return false;
}

void ArchiveFeature::TblArchivWerkzeugeClick()
{
    QTableWidget& table = *form_->TblArchivWerkzeuge;
    const int row = table.currentRow();
    const QList<QTableWidgetItem*> selected = table.selectedItems();
    // The first selected item's row wins over the current row. No row at all empties serial_, and
    // each view below then clears itself.
    const QTableWidgetItem* item = selected.isEmpty() ? (row >= 0 ? table.item(row, 0) : nullptr)
                                                      : table.item(selected.front()->row(), 0);
    serial_ = item ? item->data(SerialRole).toString() : QString();
    showHistory();
    showTrend();
    // The calendar marks are set before the day list, which reads the selected date.
    CalArchivPageChange();
    CalArchivChange();
}

void ArchiveFeature::showHistory()
{
    QTableWidget& table = *form_->TblArchivHistorie;
    table.clearContents();
    table.setRowCount(0);
    if (!ctx_.archive || serial_.isEmpty())
        return;
    // One row per snapshot, in the order the archive gives them, formatted in the current
    // language.
    const std::vector<ArchiveSnapshot> snapshots = ctx_.archive->snapshots(serial_);
    table.setRowCount(static_cast<int>(snapshots.size()));
    for (int row = 0; row < static_cast<int>(snapshots.size()); ++row)
        setRow(table, row, snapshotRow(snapshots[static_cast<std::size_t>(row)], language()));
    table.resizeColumnsToContents();
}

void ArchiveFeature::showTrend()
{
    Ui::ArchivePage& f = *form_;
    // Everything is reset first, so with no archive or no tool the tab is empty and its text gets
    // the default colour back (an invalid QColor).
    trendWarnings_.clear();
    f.ImgArchivTrend->clear();
    f.LblArchivTrendWarnung->clear();
    QTabBar* tabs = f.TabArchivAnsicht->tabBar();
    const int trendTab = f.TabArchivAnsicht->indexOf(f.TS_ArchivTrend);
    tabs->setTabTextColor(trendTab, QColor());
    if (!ctx_.archive || serial_.isEmpty())
        return;
    WaitCursor wait;
    std::vector<TrendCycle> cycles;
    // Default settings are used. The cycles come back in the order the points index, which the
    // chart needs for its verdict colours.
    const ToolTrend trend = computeToolTrend(*ctx_.archive, serial_, {}, &cycles);
    const std::uint32_t lang = language();
    // Rendered at the label's size, which was fixed in the constructor.
    const QImage chart = renderTrendChart({serial_, &trend, cycles, lang}, f.ImgArchivTrend->size());
    f.ImgArchivTrend->setPixmap(QPixmap::fromImage(chart));
    trendWarnings_ = trendWarnings(trend, lang);
    // A warning is red and shows on the tab as well, so that it is seen from the chart too.
    const bool warns = !trendWarnings_.isEmpty();
    // Without a warning, the label shows the whole summary instead.
    f.LblArchivTrendWarnung->setText(warns ? trendWarnings_.join(QStringLiteral("   ")) : trendSummary(trend, lang).join(QStringLiteral("   ")));
    f.LblArchivTrendWarnung->setStyleSheet(warns ? QStringLiteral("QLabel { color: #d20000; font-weight: bold; }") : QString());
    if (warns)
        tabs->setTabTextColor(trendTab, QColor(210, 0, 0));
}

// ------------------------------------------------------------------------------------------------
// Days and cycles

void ArchiveFeature::CalArchivPageChange()
{
    QCalendarWidget& calendar = *form_->CalArchiv;
    // Marks of an earlier month or tool go first.
    calendar.setDateTextFormat(QDate(), QTextCharFormat());
    if (!ctx_.archive || serial_.isEmpty())
        return;
    const QDate first(calendar.yearShown(), calendar.monthShown(), 1);
    // The weeks before and after the month that the calendar shows as well.
    const std::vector<ArchiveDay> days = ctx_.archive->days(serial_, first.addDays(-7), first.addMonths(1).addDays(13));
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    marked.setBackground(QColor(190, 225, 190));
    for (const QDate& day : markedDays(days))
        calendar.setDateTextFormat(day, marked);
}

void ArchiveFeature::CalArchivChange()
{
    QListWidget& list = *form_->LbArchivZyklen;
    // Signals are blocked so that clearing and filling do not fire currentRowChanged and load a
    // cycle.
    const QSignalBlocker quiet(&list);
    list.clear();
    dayCycles_.clear();
    clearCycle();
    if (!ctx_.archive || serial_.isEmpty())
        return;
    WaitCursor wait;
    const QDate day = form_->CalArchiv->selectedDate();
    // Only the selected day is read, since the from and to dates are the same.
    dayCycles_ = ctx_.archive->cycles(serial_, day, day);
    const std::uint32_t lang = language();
    for (const ArchivedCycle& c : dayCycles_) {
        const Verdict verdict = storedVerdict(c);
        auto* item = new QListWidgetItem(verdictIcon(verdict), cycleLine(c) + QStringLiteral("   ") + verdictText(verdict, lang));
        // The list rows follow dayCycles_ one to one; the day report relies on this order.
        item->setData(CycleIdRole, QVariant::fromValue<qlonglong>(c.id));
        list.addItem(item);
    }
    // The message shares the sync status label. BtnArchivSyncClick puts its own text back after
    // this runs.
    if (dayCycles_.empty())
        form_->LblArchivSync->setText(archiveText(lang, ArchiveText::NoCyclesOnDay));
    else
        form_->LblArchivSync->clear();
    enableCycleButtons();
}

void ArchiveFeature::clearCycle()
{
    current_.reset();
    Ui::ArchivePage& f = *form_;
    for (QLabel* label : {f.LblArchivDatum, f.LblArchivIndex, f.LblArchivBsMotor, f.LblArchivTemperatur,
                          f.LblArchivAkkuspannung, f.LblArchivAbschaltdrehzahl, f.LblArchivErrorCode,
                          f.LblArchivWarnCode, f.LblArchivUrteil})
        label->clear();
    f.ImgArchivChart->clear();
    // The kept image is dropped together with the shown one.
    chart_ = QImage();
    enableCycleButtons();
}

void ArchiveFeature::enableCycleButtons()
{
    Ui::ArchivePage& f = *form_;
    // The single-cycle report needs a cycle on display; the day report and the protocol need
    // cycles on the selected day.
    f.BtnArchivBericht->setEnabled(current_.has_value());
    f.BtnArchivTagesbericht->setEnabled(!dayCycles_.empty());
    f.BtnArchivProtokoll->setEnabled(!dayCycles_.empty());
}

void ArchiveFeature::LbArchivZyklenClick()
{
    const QListWidgetItem* item = form_->LbArchivZyklen->currentItem();
    if (!item || !ctx_.archive)
        return;
    const std::int64_t id = item->data(CycleIdRole).toLongLong();
    // The cycle is read again by id; if it is gone, nothing on the page changes.
    const std::optional<ArchivedCycle> cycle = ctx_.archive->cycle(id);
    if (!cycle)
        return;
    QLabel* label = form_->ImgArchivChart;
    // Drawn at the control's size into a bitmap of its own, exactly as the chart page draws its
    // chart: the renderer and the bytes are the same, so the pixels are.
    QImage work(label->size(), QImage::Format_RGB32);
    // A fresh ChartState, copied to chartState_ only once the drawing has succeeded.
    ChartState state;
    const DrawResult d = drawArchivedCycle(ctx_.archive->cycleData(id), work, ChartImage::ImgChart, state);
    // Any outcome other than Drawn clears the whole cycle display and disables its report button.
    if (d.outcome != DrawOutcome::Drawn) {
        clearCycle();
        return;
    }
    chart_ = work;
    chartState_ = state;
    current_ = cycle;
    // chartForScreen takes the label's device pixel ratio for the on-screen copy; chart_ keeps the
    // bitmap at label size.
    label->setPixmap(QPixmap::fromImage(chartForScreen(chart_, ChartImage::ImgChart, d, chartState_.geometry,
                                                       label->devicePixelRatioF())));
    writeMeasuredData(*d.file, *cycle);
    enableCycleButtons();
}

void ArchiveFeature::writeMeasuredData(const CycleFile& file, const ArchivedCycle& cycle)
{
    Ui::ArchivePage& f = *form_;
    const MeasuredData d = MeasuredData::from(file, language());
    // The array's order must follow the MeasuredData::Label enumerators, since each index is cast
    // to one. It is not the caption order used in ApplyLanguage.
    QLabel* const labels[MeasuredData::Count] = {f.LblArchivDatum,      f.LblArchivIndex,
                                                 f.LblArchivBsMotor,    f.LblArchivErrorCode,
                                                 f.LblArchivWarnCode,   f.LblArchivAbschaltdrehzahl,
                                                 f.LblArchivTemperatur, f.LblArchivAkkuspannung};
    for (int l = 0; l < MeasuredData::Count; ++l)
        labels[l]->setText(d[static_cast<MeasuredData::Label>(l)]);
    // The verdict shown is the stored one, not one judged again from the file.
    const Verdict verdict = storedVerdict(cycle);
    f.LblArchivUrteil->setText(verdictText(verdict, language()));
    // name() gives the colour as #rrggbb for the style sheet.
    f.LblArchivUrteil->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(verdictColor(verdict).name()));
}

// ------------------------------------------------------------------------------------------------
// Reports

report::PreviewServices ArchiveFeature::previewServices()
{
    // The first preview starts exporting in the program's folder. The folder is passed by address,
    // not as a copy.
    if (reportExportDir_.isEmpty())
        reportExportDir_ = ctx_.paths.appDir;
    return report::PreviewServices{ctx_.prompts, reportPrinting_, ctx_.window.windowTitle(), &reportExportDir_};
}

void ArchiveFeature::showReport(report::Report& report)
{
    report::showPreview(report, previewServices(), &ctx_.window);
}

void ArchiveFeature::BtnArchivBerichtClick()
{
    // Needs the cycle that is shown on the page.
    if (!current_ || !ctx_.archive)
        return;
    const QByteArray bytes = ctx_.archive->cycleData(current_->id);
    // The cycle is drawn again from the stored bytes at the print form's size, with the report's
    // own chart state, not the screen image.
    QImage work(chartImageInfo(ChartImage::PrintImgSingle).formSize, QImage::Format_RGB32);
    const DrawResult d = drawArchivedCycle(bytes, work, ChartImage::PrintImgSingle, reportChart_);
    if (d.outcome != DrawOutcome::Drawn)
        return;
    singlePicture_ = work;
    // If the archive has no record of the tool, a record carrying only the serial is used.
    ArchiveTool known;
    known.serial = current_->serial;
    const std::vector<ArchiveSnapshot> history = ctx_.archive->snapshots(current_->serial);
    const ArchivedToolFacts facts =
        toolFacts(ctx_.archive->tool(current_->serial).value_or(known),
                  history.empty() ? std::nullopt : std::optional<ArchiveSnapshot>(history.front()));
    const ChartSnapshot snapshot = archivedChartSnapshot(*d.file, facts, language());
    // The report's judgement comes from judgeCycle on the file and its highest sample, not from
    // the stored verdict.
    const SingleCycleReportData data{ctx_.window.windowTitle(), {}, singlePicture_,
                                     judgeCycle(*d.file, d.highestSample), language()};
    const std::unique_ptr<report::Report> r = frxPrintSingle(snapshot, data);
    showReport(*r);
}

void ArchiveFeature::BtnArchivTagesberichtClick()
{
    if (!ctx_.archive || dayCycles_.empty())
        return;
    // The selected cycles in the list's order, or the whole day. A path names the stored version
    // by its id before the day and the name, so that two files under one name (the tool's
    // numbering restarted) stay apart and the report still names a cycle by its name.
    const auto path = [](const ArchivedCycle& c) {
        // For example, id 42 gives "42\day\name"; only the first section is read back by the file
        // source below.
        return QStringLiteral("%1\\%2\\%3").arg(QString::number(c.id), c.day, c.name);
    };
    QStringList paths;
    QListWidget& list = *form_->LbArchivZyklen;
    // Rows map to dayCycles_ by index, which holds because CalArchivChange filled both in the same
    // order.
    for (int row = 0; row < list.count() && row < static_cast<int>(dayCycles_.size()); ++row)
        if (list.item(row)->isSelected())
            paths << path(dayCycles_[static_cast<std::size_t>(row)]);
    if (paths.isEmpty())
        for (const ArchivedCycle& c : dayCycles_)
            paths << path(c);

    // The report object is made once and kept, together with its file source, for later day
    // reports.
    if (!multiCycle_) {
        multiCycle_ = std::make_unique<MultiCycleReport>(ctx_.link, reportValues_,
                                                         ReportPictureTarget{multiPicture_, reportChart_});
        multiCycle_->setFileSource([this](const QString& p, std::span<std::uint8_t> buffer) {
            if (!ctx_.archive)
                return 0;
            // The id before the first backslash picks the stored version; the day and name are not
            // used to find it.
            const QByteArray bytes = ctx_.archive->cycleData(p.section(QLatin1Char('\\'), 0, 0).toLongLong());
            // A file larger than the buffer yields 0, as does a missing archive; nothing is ever
            // copied in part.
            if (bytes.size() > static_cast<qsizetype>(buffer.size()))
                return 0;
            std::copy(bytes.begin(), bytes.end(), buffer.begin());
            return static_cast<int>(bytes.size());
        });
    }
    Ui::THauptDialog& ui = ctx_.ui;
    const std::uint32_t lang = language();
    multiCycle_->setReportPaths(paths);
    multiCycle_->setCaptions({ctx_.window.windowTitle(), ui.CapChartBsMotor->text(), ui.CapChartAkkuspannung->text(),
                              ui.CapChartAbschaltdrehzahl->text(), ui.CapChartAbschaltAw->text(),
                              LangText(lang, TextId::ReportCycleUnreadMark),
                              LangText(lang, TextId::ReportCycleDamagedMark), lang});
    const std::unique_ptr<report::Report> r = multiCycle_->makeReport();
    // Nothing is shown when preparing yields no report.
    std::optional<report::PreparedReport> prepared = report::prepareWithProgress(*r, ctx_.prompts);
    if (!prepared)
        return;
    // Cycles that could not be read or were damaged are named in a separate message before the
    // preview.
    const QString said = unreadCyclesText(lang, multiCycle_->unreadCycles(), multiCycle_->damagedCycles());
    if (!said.isEmpty())
        ctx_.prompts.message(QStringLiteral("Info"), said, PromptIcon::Exclamation);
    report::showPrepared(std::move(*prepared), previewServices(), &ctx_.window);
}

// ------------------------------------------------------------------------------------------------
// Press protocol

void ArchiveFeature::BtnArchivProtokollClick()
{
    if (!ctx_.archive || serial_.isEmpty())
        return;
    const std::uint32_t lang = language();
    const QDate day = form_->CalArchiv->selectedDate();
    QStringList names;
    // Selected items are matched to dayCycles_ by the cycle id stored on each item.
    for (const QListWidgetItem* item : form_->LbArchivZyklen->selectedItems())
        for (const ArchivedCycle& c : dayCycles_)
            if (c.id == item->data(CycleIdRole).toLongLong())
                names << c.name;
    // The last argument tells the dialog whether single cycles were chosen.
    ProtocolDialog dialog(&ctx_.window, lang, day, day, !names.isEmpty());
    if (ctx_.prompts.execDialog(dialog) != QDialog::Accepted)
        return;
    const ProtocolAnswers answers = dialog.answers();
    ProtocolRequest request;
    request.serial = serial_;
    request.from = answers.from;
    request.to = answers.to;
    // Without a selection no names are set, and the request rests on the answered date range.
    if (!names.isEmpty())
        request.names = names;
    request.customer = answers.customer;
    request.site = answers.site;
    request.technician = answers.technician;
    request.languageIndex = lang;

    ProtocolError error = ProtocolError::None;
    std::optional<ProtocolContent> content = gatherProtocol(*ctx_.archive, request, &error);
    if (!content) {
        // A day without cycles is reported as information; any other failure shows the archive's
        // last error.
        ctx_.prompts.message(QStringLiteral("Info"),
                             error == ProtocolError::NoCycles ? archiveText(lang, ArchiveText::NoCyclesOnDay)
                                                              : archiveErrorText(ctx_.archive->lastError(), ctx_.archive->location(), lang),
                             error == ProtocolError::NoCycles ? PromptIcon::Information : PromptIcon::Error);
        return;
    }
    // The number is issued before the preview: once shown a protocol number is never given again.
    if (!numberProtocol(*ctx_.archive, *content, ctx_.clock.now())) {
        // If no number could be issued, no preview is shown.
        ctx_.prompts.message(QStringLiteral("Error"), archiveErrorText(ctx_.archive->lastError(), ctx_.archive->location(), lang),
                             PromptIcon::Error);
        return;
    }
    lastProtocolNumber_ = content->protocol.number;
    const std::unique_ptr<report::Report> r = makeProtocolReport(*content);
    if (r)
        showReport(*r);
}

// ------------------------------------------------------------------------------------------------
// Sync

void ArchiveFeature::BtnArchivSyncClick()
{
    // Nothing happens while a sync runs, without an archive or without a connected tool.
    if (syncing_ || !ctx_.archive || !ctx_.link.Connected)
        return;
    Ui::ArchivePage& f = *form_;
    const std::uint32_t lang = language();
    // The cycles are filed under the serial the recorder took from the parameter block.
    QString serial = ctx_.archiveRecorder ? ctx_.archiveRecorder->serial() : QString();
    if (serial.isEmpty())
        serial = parameterText(ctx_.state.parameterBlock.MaschNr);
    // With no serial from either source, nothing is synced.
    if (serial.isEmpty())
        return;

    // The connection monitor is given to a TimerHold for the rest of this method.
    TimerHold hold(ctx_.monitor);
    syncing_ = true;
    syncCancelRequested_ = false;
    f.BtnArchivSync->setEnabled(false);
    f.BtnArchivSyncAbbruch->setEnabled(true);
    f.PbArchivSync->setRange(0, 1);
    f.PbArchivSync->setValue(0);
    SyncResult result = SyncResult::Complete;
    Sync sync(ctx_.link, *ctx_.archive, ctx_.clock);
    {
        // The filter lives only in this block, so input is free again before the result is shown.
        InputOnlyTo only(*f.BtnArchivSyncAbbruch, ctx_.window, syncCancelRequested_);
        sync.setProgress([&f, lang](const SyncProgress& p) {
            // A range of at least 1 keeps the bar from turning into a busy indicator at 0 to 0,
            // and the value is clamped to that range.
            f.PbArchivSync->setRange(0, std::max(1, p.total));
            f.PbArchivSync->setValue(std::min(p.done, std::max(1, p.total)));
            f.LblArchivSync->setText(archiveText(lang, ArchiveText::SyncRunning).arg(p.done).arg(p.total));
        });
        // Between two cycles the window is repainted and the cancel button heard.
        sync.setCancelCheck([this] {
            // Events are handled here. This is how a click on the cancel button
            // (BtnArchivSyncAbbruchClick) or a close of the window sets the flag this returns.
            QCoreApplication::processEvents();
            return syncCancelRequested_;
        });
        // run returns only when the sync ends; progress and cancelling reach the page through the
        // two callbacks set above.
        result = sync.run(serial);
    }
    syncing_ = false;
    f.BtnArchivSyncAbbruch->setEnabled(false);
    switch (result) {
    case SyncResult::Complete:
        // Only Complete fills the bar; a cancel or a failure leaves it where it stopped.
        f.PbArchivSync->setValue(f.PbArchivSync->maximum());
        f.LblArchivSync->setText(archiveText(lang, ArchiveText::SyncFinished).arg(sync.copied()));
        break;
    case SyncResult::Cancelled:
        f.LblArchivSync->setText(archiveText(lang, ArchiveText::SyncCancelled).arg(sync.copied()));
        break;
    case SyncResult::ToolLost:
        f.LblArchivSync->setText(archiveText(lang, ArchiveText::SyncFailed));
        break;
    case SyncResult::StoreFailed:
        f.LblArchivSync->setText(archiveText(lang, ArchiveText::SyncFailed));
        // A store failure also shows the archive's error in a message.
        ctx_.prompts.message(QStringLiteral("Error"),
                             archiveErrorText(ctx_.archive->lastError(), ctx_.archive->location(), lang), PromptIcon::Error);
        break;
    }
    // What was stored shows at once: the tool's count, its days, the day's cycles.
    const QString said = f.LblArchivSync->text();
    // With no tool chosen before, the synced serial becomes the choice, and ListTools selects its
    // row.
    if (serial_.isEmpty())
        serial_ = serial;
    ListTools();
    f.LblArchivSync->setText(said);
    // Enables the sync button again, now that syncing_ is false.
    ShowConnection();
}

void ArchiveFeature::BtnArchivSyncAbbruchClick()
{
    // The flag is only read through the cancel check during a sync; outside a sync the click does
    // nothing.
    if (syncing_)
        syncCancelRequested_ = true;
}
