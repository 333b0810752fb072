// THauptDialog: the main window. It owns the window state, the transport and the feature objects,
// and keeps only its own handlers: start-up, close, resize, the connection monitor, the status bar,
// the information links and the language choice.
#pragma once

#include "ui/MainContext.h"
#include "ui/MainState.h"

#include <QPixmap>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <array>
#include <memory>

class Anchors;
class StatusFeature;
class ParameterFeature;
class ParameterSetFeature;
class CurvesFeature;
class ServiceFeature;
class DiaryFeature;
class CalibrationFeature;
class FirmwareFeature;
class ControllerFeature;
class ProductionTestFeature;
class ArchiveStore;
class ArchiveRecorder;
enum class ArchiveError;

class THauptDialog : public QWidget {
    Q_OBJECT
public:
    // The application title the program entry sets, text 0 in German.
    static const QString ApplicationTitle;
    // Interval of the connection monitor.
    static constexpr int SearchDeviceIntervalMs = 1000;
    // A tool that stays on the bus but keeps running into the exchange time limit is tried again on
    // the next tick, then after growing pauses up to the longest one, so the window is not frozen
    // for one time limit every second. Taking it off the bus ends the pause at once.
    static constexpr int StallRetryFirstPauseMs = 5000;
    static constexpr int StallRetryLongestPauseMs = 60000;
    // Status bar panels.
    static constexpr int PanelText = 0, PanelProgress = 1, PanelLamp = 2;
    static constexpr int ProgressPanelWidth = 200, LampPanelWidth = 50;

    explicit THauptDialog(Services& services, QWidget* parent = nullptr);
    ~THauptDialog() override;

    // --- handlers ------------------------------------------------------------------------------
    // Runs once, on the first show; tests may call it directly (a second call does nothing).
    void FormShow();
    // Runs once, on close; a second call does nothing.
    void FormClose();
    void FormResize();
    void SearchDeviceTimer();
    void StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect);
    void LinkClicked(QObject* sender);
    void LanguageClicked(QObject* sender);
    void ApplyLanguage();

    // --- for the features and tests ----------------------------------------------------------------
    MainContext& context() { return *ctx_; }
    Ui::THauptDialog& ui() { return *ui_; }
    MainState& state() { return state_; }
    TUsbHidInterface& link() { return *link_; }
    QTimer& SearchDevice() { return searchDevice_; }
    CurvesFeature& curves() { return *curves_; }
    DiaryFeature& diaries() { return *diaries_; }
    ParameterSetFeature& paramSets() { return *paramSets_; }
    CalibrationFeature& calibration() { return *calibration_; }
    ControllerFeature& controller() { return *controller_; }
    // LedImage: the four lamp pictures by index (0 red, 1 yellow, 2 green, 3 grey).
    const QPixmap& ledImage(int index) const;
    // The lamp the status bar shows now (2 connected, 3 not).
    int lampIndex() const;
    // The fifteen buttons the monitor enables while a tool is connected, in its order.
    std::array<QWidget*, 15> serviceButtons() const;
    bool formShown() const { return shown_; }
    ProductionTestFeature& productionTest() { return *productionTest_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpForm();
    void setUpAnchors();
    void layOutWindow();
    void refreshStatusBar();
    void updateStatusPanelText();
    void updateDiagnostics();
    void emptyToolLabels();
    void setServiceButtonsEnabled(bool enabled);
    bool kalRunAllowed() const;
    void loadTool();
    // Counts a tick whose exchanges ended in the time limit and sets the pause before the next load.
    void noteStall(bool exchanged);
    // The two diaries, customer first, read after a tool was found.
    void loadDiaries();
    // Hands the report engine its string set for the current language.
    void applyReportEngineStrings();
    void applyQtTranslation();
    void loadLogo();
    void openArchive();
    void readInfoLinks();
    void centreOnScreen();

    Services& services_;
    std::unique_ptr<Ui::THauptDialog> ui_;
    MainState state_;
    std::unique_ptr<TUsbHidInterface> link_;
    // Before the features, which may hold on to them, and after the link, which reports to them.
    std::unique_ptr<ArchiveStore> archive_;
    std::unique_ptr<ArchiveRecorder> archiveRecorder_;
    QString archiveLocation_;
    int archiveOpenError_ = 0;  // an ArchiveError that kept the archive closed, shown on the first show
    std::unique_ptr<MainContext> ctx_;
    std::unique_ptr<StatusFeature> status_;
    std::unique_ptr<ParameterFeature> params_;
    std::unique_ptr<ParameterSetFeature> paramSets_;
    std::unique_ptr<CurvesFeature> curves_;
    std::unique_ptr<ServiceFeature> service_;
    std::unique_ptr<DiaryFeature> diaries_;
    std::unique_ptr<CalibrationFeature> calibration_;
    std::unique_ptr<FirmwareFeature> firmware_;
    std::unique_ptr<ControllerFeature> controller_;
    std::unique_ptr<ProductionTestFeature> productionTest_;
    QTimer searchDevice_;
    QTranslator qtTranslator_;
    // Our own catalogue of Qt texts that Debian's translation of a language lacks (Swedish).
    QTranslator ownQtTranslator_;
    bool qtTranslatorInstalled_ = false;
    bool ownQtTranslatorInstalled_ = false;
    std::array<QPixmap, 4> ledImage_;
    bool shown_ = false;
    bool inTick_ = false;
    // Loads that ended in the exchange time limit in a row, and when the next may start.
    int stalledLoads_ = 0;
    std::uint64_t stallRetryAtMs_ = 0;
    bool closed_ = false;
    // The language the settings file held at start; FormClose writes only a different one.
    std::uint32_t languageAtStart_ = 0;
};
