// The archive page ("Archiv"): the tools the archive holds, the chosen tool's days (a calendar
// marking those with archived cycles) and cycles (number, time, verdict), the chart of a chosen
// cycle drawn by the chart page's renderer, its measured data, both reports from archived cycles
// with no tool attached, the tool's service history, and the sync of the connected tool.
// With [Archive] Enabled=0 the page is taken off the tab bar and the archive is never opened.
#pragma once

#include "archive/ArchiveStore.h"
#include "curves/ChartRenderer.h"
#include "curves/MultiCycleReport.h"
#include "report/ui/ReportPreview.h"
#include "ui/MainContext.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace Ui { class ArchivePage; }

class ArchiveFeature : public QObject {
    Q_OBJECT
public:
    // Sets the archive page's form up on ctx.ui.TS_Archiv; without enabled the tab is taken away.
    // The archive is the window's (ctx.archive), null when it could not be opened.
    ArchiveFeature(MainContext& ctx, bool enabled);
    ~ArchiveFeature() override;

    bool enabled() const { return enabled_; }
    // The open archive; null when disabled or when it could not be opened.
    ArchiveStore* store() const { return ctx_.archive; }
    Ui::ArchivePage& form() { return *form_; }

    // --- handlers ------------------------------------------------------------------------------
    // Captions in the window's language (the main window calls it with its own).
    void ApplyLanguage();
    // The page came to the front: the tools are listed again and the connection shown.
    void TS_ArchivShow();
    void ListTools();
    // The chosen tool's calendar marks, service history and the day's cycles.
    void TblArchivWerkzeugeClick();
    // The calendar's day changed: its cycles are listed.
    void CalArchivChange();
    // The calendar shows another month: its days holding cycles are marked.
    void CalArchivPageChange();
    // Draws the current cycle of the list with its measured data.
    void LbArchivZyklenClick();
    // The single-cycle report of the cycle drawn.
    void BtnArchivBerichtClick();
    // The multi-cycle report of the selected cycles, or of the whole day when none is selected.
    void BtnArchivTagesberichtClick();
    // The numbered press protocol of the selected cycles, or of the days the dialog names: the
    // dialog asks for customer, site and technician, the archive gives the number, the preview
    // prints it or saves it as PDF.
    void BtnArchivProtokollClick();
    // Copies every cycle of the connected tool that the archive lacks, with the progress bar; the
    // cancel button stops it after the cycle being copied (what was stored stays). Meanwhile the
    // window takes no other input, so nothing else talks to the tool between two cycles.
    void BtnArchivSyncClick();
    void BtnArchivSyncAbbruchClick();
    bool syncRunning() const { return syncing_; }
    // Which tool is connected, if any.
    void ShowConnection();
    // The chosen tool's trend chart and its warnings.
    void showTrend();

    // --- state, for tests ----------------------------------------------------------------------
    const QString& chosenSerial() const { return serial_; }
    const std::vector<ArchivedCycle>& dayCycles() const { return dayCycles_; }
    const std::optional<ArchivedCycle>& currentCycle() const { return current_; }
    // The bitmap of the page's chart as last drawn (the form's pixels, as the chart page keeps them).
    const QImage& chartPicture() const { return chart_; }
    const QImage& singleReportPicture() const { return singlePicture_; }
    // The trend's warning lines as last shown (empty: the tool keeps to its reference).
    const QStringList& trendWarningLines() const { return trendWarnings_; }
    // The protocol last made from the page (number 0 before the first).
    int lastProtocolNumber() const { return lastProtocolNumber_; }
    // Chooses a tool of the table by serial (false when the table has none such).
    bool chooseTool(const QString& serial);
    // Where a print from the report preview goes; the product prints on the system's printers.
    void setReportPrintTarget(report::PrintTarget target) { reportPrinting_ = std::move(target); }

private:
    std::uint32_t language() const;
    void showHistory();
    void clearCycle();
    void writeMeasuredData(const CycleFile& file, const ArchivedCycle& cycle);
    report::PreviewServices previewServices();
    void showReport(report::Report& report);
    void enableCycleButtons();

    MainContext& ctx_;
    bool enabled_ = true;
    std::unique_ptr<Ui::ArchivePage> form_;

    QString serial_;
    std::vector<ArchivedCycle> dayCycles_;
    std::optional<ArchivedCycle> current_;
    ChartState chartState_;
    QImage chart_;

    // The reports draw into their own bitmaps and chart state: the chart page's stay as they are.
    ChartState reportChart_;
    QImage singlePicture_;
    QImage multiPicture_;
    ReportValues reportValues_;
    std::unique_ptr<MultiCycleReport> multiCycle_;
    report::PrintTarget reportPrinting_ = report::PrintTarget::system();
    QString reportExportDir_;
    bool syncing_ = false;
    bool syncCancelRequested_ = false;
    QStringList trendWarnings_;
    int lastProtocolNumber_ = 0;
};
