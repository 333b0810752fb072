// Binds the work-curve controls of the main window to the chart logic: the cycle archive (calendar,
// spin edits, cycle list), the chart with its measured-data labels, printing and saving as JPEG.
// Owns the chart state: plot geometry and band limits, ChartSnapshot, CurrentCyclePath and the
// folder remembered between saves.
#pragma once

#include "ui/MainContext.h"
#include "curves/ChartRenderer.h"
#include "curves/ChartSnapshot.h"
#include "curves/MultiCycleReport.h"
#include "report/ui/ReportPreview.h"

#include <QImage>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPrinter;

// The message before the preview of a multi-cycle report: the cycles that could not be read and
// those with an invalid header, each list under its text; empty when every cycle was read.
QString unreadCyclesText(std::uint32_t lang, const QStringList& unread, const QStringList& damaged);

class CurvesFeature : public QObject {
    Q_OBJECT
public:
    explicit CurvesFeature(MainContext& ctx);
    ~CurvesFeature() override;

    // --- cycle archive ---------------------------------------------------------------------------
    // Refills LbZyklen with the cycle files of the calendar's day (wait cursor meanwhile). Also
    // called by the connection monitor right after a tool was opened.
    void ListCycles();
    // The spin edits set the calendar's month or year; a day the new month lacks becomes its last day.
    void SpinEditMonatChange();
    void SpinEditJahrChange();
    // The calendar's date really changed: the new day is listed.
    void CalendarChange();
    void BtnZyklenAktualisierenClick();
    // Loads the selected cycle into ImgChart with the labels.
    void LbZyklenClick();

    // --- chart -----------------------------------------------------------------------------------
    // Reads the cycle at path from the tool and draws it into image; with updateLabels the
    // measured-data labels and the ChartSnapshot follow. A file shorter than 64 bytes or with an
    // invalid header leaves the picture, the labels and the snapshot as they were. Whatever
    // happened, BtnSaveChart and BtnPrintChart are enabled afterwards.
    void DrawCycleChart(const QString& path, ChartImage image, bool updateLabels);
    // The status page's most recent cycle: StatusFeature::TS_MaschinenStatusShow hands its path
    // ("%04d%02d%02d\%06d") here, through StatusFeature::setCycleChartDrawer (wired by the main window).
    void DrawLatestCycle(const QString& path);

    // --- output ----------------------------------------------------------------------------------
    // Redraws CurrentCyclePath into PrintImage and lays out the 700 x 750 print picture there.
    void BuildPrintPicture();
    // Print dialog, then one page with the print picture at (500, 500).
    void BtnPrintChartClick();
    // Save dialog (remembered folder, "<counter>_<serial>.jpg"), then the picture as JPEG.
    void BtnSaveChartClick();
    // Keeps the comment memo at PrintInfoMaxLines lines.
    void PrintInfoChange();

    // --- reports ---------------------------------------------------------------------------------
    // The single-cycle report: CurrentCyclePath drawn into PrintImgSingle with the labels, then the
    // report of it in the preview.
    void Button1Click();
    // The multi-cycle report dialog, modal, owned by the main window.
    void Button2Click();
    // The multi-cycle report of paths (one block each, in this order) in the preview over parent.
    void showMultiCycleReport(const QStringList& paths, QWidget* parent);
    // The report values of the record last read, kept for the program run.
    const ReportValues& reportValues() const { return reportValues_; }
    // The multi-cycle report last run (nullptr before the first).
    const MultiCycleReport* multiCycleReport() const { return multiCycle_.get(); }
    // Where a print from the report preview goes; the product prints on the system's printers.
    void setReportPrintTarget(report::PrintTarget target) { reportPrinting_ = std::move(target); }

    // --- state -----------------------------------------------------------------------------------
    const ChartState& chartState() const { return chart_; }
    const ChartSnapshot& snapshot() const { return snapshot_; }
    const QString& CurrentCyclePath() const { return currentCyclePath_; }
    const QString& saveDirectory() const { return saveDir_; }
    // The bitmap of a chart image as last drawn (null before its first drawing).
    const QImage& picture(ChartImage image) const { return images_[static_cast<std::size_t>(image)]; }
    // The lines of PrintInfo as the print picture writes them.
    QStringList commentLines() const;
    QLabel* imageLabel(ChartImage image) const;

    // Where printing goes; the product prints on the printer the dialog chose. Tests print to PDF.
    void setPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory) { printerFactory_ = std::move(factory); }

    MainContext& context() { return ctx_; }

private:
    void writeLabels(const CycleFile& file);
    void copySnapshot();
    void showReport(report::Report& report, QWidget* parent);
    report::PreviewServices previewServices();

    MainContext& ctx_;
    ChartState chart_;
    ChartSnapshot snapshot_;
    QString currentCyclePath_;
    // The verdict of the cycle in the chart, where the hidden set-pressure pair stands.
    QLabel* capVerdict_ = nullptr;
    QLabel* lblVerdict_ = nullptr;
    void showVerdict(const DrawResult& result);
    // The verdict of the cycle last drawn with its labels: what the single-cycle report shows.
    std::optional<Verdict> chartVerdict_;
    void markListedCycles();
    QString saveDir_;
    std::array<QImage, 4> images_;
    std::function<std::unique_ptr<QPrinter>()> printerFactory_;
    ReportValues reportValues_;
    std::unique_ptr<MultiCycleReport> multiCycle_;
    report::PrintTarget reportPrinting_ = report::PrintTarget::system();
    QString reportExportDir_;
    bool trimmingMemo_ = false;
    // The comment memo's text after its last change, to tell what a change inserted.
    QString commentText_;
    bool rowChangedByPress_ = false;
    bool skipNextClick_ = false;
};
