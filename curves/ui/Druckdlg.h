// TDruckDlg: the multi-cycle report dialog. The user picks a day, selects any of its cycles and
// gets one report block per cycle in the preview; the dialog stays open for the next report. Its
// captions are German in every language.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class CurvesFeature;
namespace Ui { class TDruckDlg; }

class TDruckDlg final : public QDialog {
    Q_OBJECT
public:
    // curves: the main window's work-curve feature, which keeps the report values for the program
    // run and owns the picture PrintImgReport the report draws into.
    explicit TDruckDlg(CurvesFeature& curves, QWidget* parent = nullptr);
    ~TDruckDlg() override;

    // --- handlers ------------------------------------------------------------------------------
    // The spin edits take the calendar's month and year, then the day is listed. Runs on the
    // first show; tests may call it directly.
    void FormShow();
    void SpinEditMonatChange();
    void SpinEditJahrChange();
    void CalendarChange();
    // The selected lines, top to bottom, become the report's paths; the report is previewed.
    void BtnDruckenClick();
    void FormClose();

    // The calendar's day listed into LbZyklen, in the tool's order, through the main window's link.
    void ListCycles();

    Ui::TDruckDlg& ui() { return *ui_; }
    // One "YYYYMMDD\NNNNNN" per selected cycle of the last report, in list order.
    const QStringList& ReportPaths() const { return reportPaths_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    CurvesFeature& curves_;
    std::unique_ptr<Ui::TDruckDlg> ui_;
    QStringList reportPaths_;
    bool shown_ = false;
};
