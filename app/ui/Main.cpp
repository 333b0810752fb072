// The main window: start-up, the once-per-second connection monitor, the status bar, the
// information links and the language choice. Everything else lives in the feature classes.
#include "app/ui/Main.h"

#include "texts/Languages.h"
#include "texts/Texte.h"
#include "ui/Anchors.h"
#include "ui/ApplicationTitle.h"
#include "ui/EditStart.h"
#include "app/ui/Pictures.h"
#include "app/ui/WindowPlacement.h"
#include "archive/ArchiveRecorder.h"
#include "archive/ArchiveSettings.h"
#include "archive/ArchiveStore.h"
#include "curves/ui/CurvesFeature.h"
#include "link/Usbhidinterface.h"
#include "params/ui/ParameterFeature.h"
#include "params/ui/ParameterSetFeature.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "production/ui/ControllerFeature.h"
#include "production/ui/ProductionTestFeature.h"
#include "report/ReportStrings.h"
#include "service/ui/CalibrationFeature.h"
#include "service/ui/DiaryFeature.h"
#include "service/ui/FirmwareFeature.h"
#include "service/ui/ServiceFeature.h"
#include "status/ToolInfoBlock.h"
#include "status/ui/StatusFeature.h"

#include "ui_Main.h"

#include <algorithm>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <clocale>

std::int32_t LastCycleCount = 0;

const QString THauptDialog::ApplicationTitle = applicationTitle();

namespace {

// Form sizes the fixed geometry of the form was laid out for.
constexpr QSize WindowDesignSize(902, 738);
constexpr QSize PageDesignSize(876, 555);
constexpr QSize ChartGroupDesignSize(857, 241);

// Settings file keys.
const QString SettingsSection = QStringLiteral("Settings");
const QString LanguageKey = QStringLiteral("Language");
const QString InfoSection = QStringLiteral("Info");
const QString NoLink = QStringLiteral("none");
constexpr int InfoLinkCount = 10;
// The profile functions read settings into 1024-byte buffers.
constexpr int ProfileValueMaxChars = 1023;
// Lines the debug memo keeps; the transport writes several per second while the page is open.
constexpr int DebugMemoMaxLines = 20000;

void setCaption(QTabWidget& pages, QWidget* control, const QString& text)
{
    if (const int index = pages.indexOf(control); index >= 0)
        pages.setTabText(index, text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
}

// A page kept from the user leaves the tab bar altogether. Qt's tab bar still selects a merely
// invisible tab with its arrow keys, Ctrl+Tab, Ctrl+PgUp/PgDn and the mouse wheel (it skips only
// disabled ones), and a disabled page would grey the off-screen chart images drawn on TS_BMP.
// The page stays a hidden child of the page control, so its controls keep working for the code.
void setTabShown(QTabWidget& pages, QWidget* page, bool shown)
{
    const int index = pages.indexOf(page);
    if (shown)
        pages.setTabVisible(index, true);
    else if (index >= 0)
        pages.removeTab(index);
}

}  // namespace

THauptDialog::THauptDialog(Services& services, QWidget* parent)
    : QWidget(parent), services_(services), ui_(std::make_unique<Ui::THauptDialog>())
{
    ui_->setupUi(this);
    setUpForm();
    setUpAnchors();

    link_ = std::make_unique<TUsbHidInterface>(services.hid, services.clock);
    state_.IniPath = services.paths.iniPath();
    // printf-style formatting and parsing of the C library use "." whatever the desktop's locale.
    std::setlocale(LC_NUMERIC, "C");
    state_.WarrantyStart = WarrantyStartValue{};
    state_.LibraryLoaded = false;

    ctx_ = std::make_unique<MainContext>(MainContext{*this, *ui_, state_, *link_, services.clock, services.prompts,
                                                     services.shell, services.paths, &searchDevice_});
    openArchive();
    params_ = std::make_unique<ParameterFeature>(*ctx_);
    status_ = std::make_unique<StatusFeature>(*ctx_, *params_);
    paramSets_ = std::make_unique<ParameterSetFeature>(*ctx_, *params_);
    curves_ = std::make_unique<CurvesFeature>(*ctx_);
    service_ = std::make_unique<ServiceFeature>(*ctx_, *status_);
    diaries_ = std::make_unique<DiaryFeature>(*ctx_);
    calibration_ = std::make_unique<CalibrationFeature>(*ctx_, *params_);
    firmware_ = std::make_unique<FirmwareFeature>(*ctx_);
    controller_ = std::make_unique<ControllerFeature>(*ctx_, *firmware_, services.controllerBench);
    productionTest_ = std::make_unique<ProductionTestFeature>(*ctx_, *controller_);
    showProgramTextsFromTheirStart(*this);
    // The status page shows its most recent cycle through the work-curve chart.
    status_->setCycleChartDrawer([this](const QString& path) { curves_->DrawLatestCycle(path); });

    link_->setDiagnosticSink([this](const QString& line) { ui_->DebugMemo->appendPlainText(line); });
    connect(ui_->PageControl, &QTabWidget::currentChanged, this, [this] { updateDiagnostics(); });
    updateDiagnostics();

    searchDevice_.setInterval(SearchDeviceIntervalMs);
    connect(&searchDevice_, &QTimer::timeout, this, [this] { SearchDeviceTimer(); });
}

THauptDialog::~THauptDialog()
{
    searchDevice_.stop();
    // The features refer to the transport and the form: they go first.
    productionTest_.reset();
    controller_.reset();
    firmware_.reset();
    calibration_.reset();
    diaries_.reset();
    service_.reset();
    curves_.reset();
    paramSets_.reset();
    status_.reset();
    params_.reset();
    link_->setDiagnosticSink({});
    link_->Close();
    link_->setReadObserver(nullptr);
}

void THauptDialog::openArchive()
{
    const ArchiveSettings settings = readArchiveSettings(state_.IniPath, services_.paths.appDir);
    if (!settings.enabled)
        return;
    archiveLocation_ = settings.location;
    ArchiveError error = ArchiveError::None;
    archive_ = ArchiveStore::open(settings.location, &error);
    if (!archive_) {
        archiveOpenError_ = static_cast<int>(error);
        return;
    }
    archiveRecorder_ = std::make_unique<ArchiveRecorder>(*archive_, services_.clock);
    archiveRecorder_->setErrorSink([this](ArchiveError e) {
        services_.prompts.message(QStringLiteral("Info"), archiveErrorText(e, archiveLocation_, state_.LanguageIndex),
                                  PromptIcon::Exclamation);
    });
    link_->setReadObserver(archiveRecorder_.get());
    ctx_->archive = archive_.get();
    ctx_->archiveRecorder = archiveRecorder_.get();
}

void THauptDialog::setUpForm()
{
    Ui::THauptDialog& ui = *ui_;
    // The form is laid out with fixed geometry; the window itself is resizable down to the size at
    // which every control is whole (less only where the screen is smaller: the content scrolls).
    setMinimumSize(MinimumUsableClientSize);

    // The form keeps the debug page and the two report buttons out of sight.
    setTabShown(*ui.PageControl, ui.TS_Debug, services_.debug);
    ui.Button1->setVisible(services_.manufacturer || services_.reports);
    ui.Button2->setVisible(services_.manufacturer || services_.reports);

    // The calendar starts on today's date.
    ui.Calendar->setSelectedDate(services_.clock.now().date());

    for (int i = 0; i < 4; ++i)
        ledImage_[static_cast<std::size_t>(i)] = drawLamp(static_cast<Lamp>(i));

    const std::pair<QLabel*, Flag> flags[] = {{ui.ImgDe, Flag::German},  {ui.ImgGb, Flag::English},
                                              {ui.ImgFr, Flag::French},  {ui.ImgEsp, Flag::Spanish},
                                              {ui.ImgIt, Flag::Italian}, {ui.ImgSw, Flag::Swedish},
                                              {ui.ImgFin, Flag::Finnish}};
    for (const auto& [label, flag] : flags) {
        label->setPixmap(drawFlag(flag, label->size()));
        label->installEventFilter(this);
    }
    for (QLabel* link : {ui.LblLink01, ui.LblLink02, ui.LblLink03, ui.LblLink04, ui.LblLink05, ui.LblLink06,
                         ui.LblLink07, ui.LblLink08, ui.LblLink09, ui.LblLink10}) {
        link->installEventFilter(this);
        // Captions come from a hand-edited settings file: show them as written, not as rich text.
        link->setTextFormat(Qt::PlainText);
    }

    ui.DebugMemo->setMaximumBlockCount(DebugMemoMaxLines);
    // Where settings and parameter sets are read from is the first question when they seem lost.
    ui.DebugMemo->appendPlainText(
        QStringLiteral("App folder: ") +
        describeAppDir({services_.paths.appDir, services_.paths.appDirSource}));

    StatusPanelBar& bar = *ui.StatusBar;
    bar.setPanelCount(3);
    bar.setPanelOwnerDrawn(PanelProgress, true);
    bar.setPanelOwnerDrawn(PanelLamp, true);
    bar.setPanelWidth(PanelText, width() - ProgressPanelWidth - LampPanelWidth);
    bar.setPanelWidth(PanelProgress, ProgressPanelWidth);
    bar.setPanelWidth(PanelLamp, LampPanelWidth);
    bar.setDrawPanel([this](QPainter& painter, int panel, const QRect& rect) { StatusBarDrawPanel(painter, panel, rect); });
    ui.ProgressBar->setRange(0, 100);
}

void THauptDialog::setUpAnchors()
{
    Ui::THauptDialog& ui = *ui_;
    using namespace Anchor;
    // Everything above the status bar lies on a client area that scrolls when the window is
    // smaller than the form can be laid out in (a small or strongly scaled screen); there the
    // controls stay whole instead of being cut.
    const QSize clientDesignSize = WindowDesignSize - QSize(0, ui.StatusBar->height());
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ClientArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setGeometry(QRect(QPoint(0, 0), clientDesignSize));
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("ClientContent"));
    client->setMinimumSize(MinimumUsableClientSize - QSize(0, ui.StatusBar->height()));
    client->resize(clientDesignSize);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.Logo, ui.Button1, ui.Button2, ui.GroupBoxLanguage, ui.PageControl}) {
        const bool hidden = w->isHidden();
        w->setParent(client);
        w->setHidden(hidden);
    }
    scroll->setWidget(client);
    scroll->lower();

    auto* window = new Anchors(*this, WindowDesignSize);
    window->add(*scroll, All);
    window->add(*ui.StatusBar, Left | Right | Bottom);
    auto* content = new Anchors(*client, clientDesignSize);
    content->add(*ui.PageControl, All);
    content->add(*ui.GroupBoxLanguage, Top | Right);

    auto* status = new Anchors(*ui.TS_MaschinenStatus, PageDesignSize);
    status->add(*ui.GbInfo, Left | Top | Right);
    status->add(*ui.GroupBoxArbeitskuve, All);
    status->add(*ui.GroupBoxMessdaten, Left | Bottom);
    status->add(*ui.GroupBoxAwKurve, Left | Bottom);

    auto* chart = new Anchors(*ui.GroupBoxArbeitskuve, ChartGroupDesignSize);
    chart->add(*ui.ImgChart, All);
    chart->add(*ui.CapKommentar, Left | Bottom);
    chart->add(*ui.PrintInfo, Left | Right | Bottom);
    chart->add(*ui.BtnSaveChart, Right | Bottom);
    chart->add(*ui.BtnPrintChart, Right | Bottom);

    const std::pair<QWidget*, std::pair<QWidget*, QWidget*>> memoPages[] = {
        {ui.TS_KundenTagebuch, {ui.Kundentagebuch, ui.BtnWriteKTB}},
        {ui.TS_ServiceTagebuch, {ui.Servicetagebuch, ui.BtnWriteSTB}},
        {ui.TS_Debug, {ui.DebugMemo, nullptr}},
        {ui.TS_BMP, {ui.ScrollBoxBmp, nullptr}},
    };
    for (const auto& [page, controls] : memoPages) {
        auto* anchors = new Anchors(*page, PageDesignSize);
        anchors->add(*controls.first, All);
        if (controls.second)
            anchors->add(*controls.second, Left | Bottom);
    }
}

// ------------------------------------------------------------------------------------------------
// Start-up and close

void THauptDialog::showEvent(QShowEvent* event)
{
    if (!shown_ && !parentWidget())
        centreOnScreen();
    QWidget::showEvent(event);
    FormShow();
}

void THauptDialog::centreOnScreen()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // Until the window manager has framed the window its frame is unknown: assume a generous one.
    const QMargins frame = AssumedWindowFrame;
    setMinimumSize(minimumClientSize(area, frame));
    // The client area's geometry: a position given for the frame would be taken for the client's
    // on X11 while the frame is still unknown, and the title bar would end up above the screen.
    setGeometry(placeWindow(size(), area, frame));
    // Once framed, the real title bar is known: bring it onto the screen if it is not. The window
    // manager frames the window some time after it is shown; a few looks cover that.
    for (const int ms : {0, 250, 1000}) {
        QTimer::singleShot(ms, this, [this] {
            const QRect inner = geometry(), outer = frameGeometry();
            const QMargins real(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                                outer.bottom() - inner.bottom());
            QScreen* now = screen();
            if (!now || real.isNull())
                return;
            const QRect fitted = keepTitleBarOnScreen(inner, now->availableGeometry(), real);
            if (fitted != inner)
                setGeometry(fitted);
        });
    }
}

void THauptDialog::FormShow()
{
    if (shown_)
        return;
    shown_ = true;
    Ui::THauptDialog& ui = *ui_;

    searchDevice_.start();
    std::setlocale(LC_NUMERIC, "C");

    state_.LanguageIndex = static_cast<std::uint32_t>(Profile(state_.IniPath).readInt(SettingsSection, LanguageKey, 0));
    languageAtStart_ = state_.LanguageIndex;
    ApplyLanguage();

    setTabShown(*ui.PageControl, ui.TS_BMP, services_.debug);
    ui.PageControl->setCurrentWidget(ui.TS_MaschinenStatus);
    setTabShown(*ui.PageControl, ui.TS_Fertigung, services_.production);
    ui.GbHersteller->setVisible(services_.manufacturer);
    for (QCheckBox* box : {ui.CbWriteParaDelPz, ui.CbWriteParaDelGarantie, ui.CbWriteParaDelBsz}) {
        box->setChecked(false);
        box->setVisible(services_.manufacturer);
    }
    ui.LblChartAbschaltAw->setVisible(false);
    ui.CapChartAbschaltAw->setVisible(false);
    setTabShown(*ui.PageControl, ui.TS_Parameter, services_.manufacturer);

    ui.SpinEditMonat->setValue(ui.Calendar->selectedDate().month());
    ui.SpinEditJahr->setValue(ui.Calendar->selectedDate().year());

    loadLogo();
    paramSets_->ListParameterSets();
    readInfoLinks();
    // A damaged archive is named once and left alone; the program works on without it.
    if (archiveOpenError_ != 0)
        services_.prompts.message(QStringLiteral("Info"),
                                  archiveErrorText(static_cast<ArchiveError>(archiveOpenError_), archiveLocation_,
                                                   state_.LanguageIndex),
                                  PromptIcon::Exclamation);
}

void THauptDialog::loadLogo()
{
    // A Windows bitmap named "logo" without extension beside the program.
    const QString path = services_.paths.inAppDir(QStringLiteral("logo"));
    if (!QFileInfo(path).isFile())
        return;
    QImage image;
    if (!image.load(path, "BMP"))
        return;
    // Transparent as a bitmap image is: the colour of the bottom-left pixel is see-through.
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor)));
    ui_->Logo->setPixmap(pixmap);
    ui_->Logo->resize(pixmap.size());
}

void THauptDialog::readInfoLinks()
{
    Ui::THauptDialog& ui = *ui_;
    const std::array<QLabel*, InfoLinkCount> labels = {ui.LblLink01, ui.LblLink02, ui.LblLink03, ui.LblLink04,
                                                       ui.LblLink05, ui.LblLink06, ui.LblLink07, ui.LblLink08,
                                                       ui.LblLink09, ui.LblLink10};
    const Profile ini(state_.IniPath);
    for (int n = 1; n <= InfoLinkCount; ++n) {
        const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        const QString text = ini.readString(InfoSection, QStringLiteral("Text") + number, NoLink).left(ProfileValueMaxChars);
        if (text == NoLink)
            continue;
        state_.LinkTargets[static_cast<std::size_t>(n)] =
            ini.readString(InfoSection, QStringLiteral("Link") + number, QString()).left(ProfileValueMaxChars);
        QLabel* label = labels[static_cast<std::size_t>(n - 1)];
        // The first two links keep their language captions (texts 61 and 62).
        if (n >= 3)
            label->setText(text);
        label->setVisible(true);
    }
}

void THauptDialog::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void THauptDialog::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    // Only a changed choice is written: a close must never be the moment a settings file is lost
    // (a full disk, a folder gone read-only). The checked writer replaces the file whole or not at
    // all, and says so when it could not.
    if (state_.LanguageIndex != languageAtStart_) {
        Profile ini(state_.IniPath);
        // Written as a signed decimal, so an out-of-range value read at start goes back unchanged.
        if (!ini.writeString(SettingsSection, LanguageKey, QString::number(static_cast<std::int32_t>(state_.LanguageIndex))))
            services_.prompts.message(QStringLiteral("Error"), fileWriteFailedText(state_.LanguageIndex, state_.IniPath),
                                      PromptIcon::Error);
    }

    // No tick may re-open the device once the window has let go of it.
    searchDevice_.stop();
    link_->Close();
    if (state_.LibraryLoaded) {
        if (state_.FreeLibrary)
            state_.FreeLibrary();
        state_.LibraryLoaded = false;
    }
}

// ------------------------------------------------------------------------------------------------
// Resize and status bar

void THauptDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void THauptDialog::FormResize()
{
    Ui::THauptDialog& ui = *ui_;
    if (ui.PageControl->currentWidget() == ui.TS_MaschinenStatus)
        status_->TS_MaschinenStatusShow();

    StatusPanelBar& bar = *ui.StatusBar;
    bar.setPanelWidth(PanelLamp, LampPanelWidth);
    bar.setPanelWidth(PanelProgress, ProgressPanelWidth);
    bar.setPanelWidth(PanelText, width() - ProgressPanelWidth - LampPanelWidth);

    if (ui.ProgressBar->parentWidget() != &bar) {
        ui.ProgressBar->setParent(&bar);
        ui.ProgressBar->show();
    }
    ui.ProgressBar->setGeometry(bar.panelWidth(PanelText) + 1, 2, bar.panelWidth(PanelProgress), bar.height() - 2);
    refreshStatusBar();
}

void THauptDialog::updateStatusPanelText()
{
    ui_->StatusBar->setPanelText(PanelText, link_->Connected ? parameterText(state_.parameterBlock.MaschNr) : QString());
}

void THauptDialog::StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect)
{
    updateStatusPanelText();
    if (panel == PanelLamp)
        painter.drawPixmap(rect.topLeft(), ledImage(lampIndex()));
}

void THauptDialog::refreshStatusBar()
{
    updateStatusPanelText();
    ui_->StatusBar->update();
}

const QPixmap& THauptDialog::ledImage(int index) const
{
    return ledImage_[static_cast<std::size_t>(std::clamp(index, 0, 3))];
}

int THauptDialog::lampIndex() const
{
    // Red: a tool is on the bus but stopped answering, and was let go.
    if (link_->TimedOut)
        return static_cast<int>(Lamp::Red);
    return link_->Connected ? static_cast<int>(Lamp::Green) : static_cast<int>(Lamp::Grey);
}

// ------------------------------------------------------------------------------------------------
// Connection monitor

std::array<QWidget*, 15> THauptDialog::serviceButtons() const
{
    const Ui::THauptDialog& ui = *ui_;
    return {ui.BtnFormatSD,  ui.BtnKalRun,         ui.BtnSetRlz,       ui.BtnSetDateTimeKunde,
            ui.BtnSetDateTimeHersteller, ui.BtnFwUpdate, ui.BtnDeleteGarantie, ui.BtnSetGarantie,
            ui.BtnResetBsMotor, ui.BtnResetService, ui.BtnSetPz,      ui.BtnSetSn,
            ui.BtnWriteParaSatz, ui.BtnTest,         ui.BtnFwProg};
}

bool THauptDialog::kalRunAllowed() const
{
    // Single-precision readings compared with double bounds: 15 800 mV counts as above 15.8 V.
    const double volts = state_.BatteryVoltage;
    const double degrees = state_.ChipTemperature;
    const bool inWindow = volts > 15.8 && volts < 17.0 && degrees > 10 && degrees < 50;
    return inWindow || state_.parameterBlock.LayoutVersion == 3;
}

void THauptDialog::setServiceButtonsEnabled(bool enabled)
{
    for (QWidget* button : serviceButtons())
        button->setEnabled(enabled);
}

void THauptDialog::emptyToolLabels()
{
    Ui::THauptDialog& ui = *ui_;
    for (QLabel* label : {ui.LblMaschTyp, ui.LblMaschNr, ui.LblVarianteTxt, ui.LblStartGarantie, ui.LblServiceZaehler,
                          ui.LblPresszyklen, ui.LblBsMotor, ui.LblFehlermeldung, ui.LblDatum, ui.LblTemperatur,
                          ui.LblUbatt})
        label->clear();
    ui.EditRlzKunde->clear();
}

void THauptDialog::SearchDeviceTimer()
{
    // A message box shown during a tick runs its own event loop, which delivers further ticks:
    // those are skipped so that a tick never runs inside another.
    if (inTick_)
        return;
    inTick_ = true;
    Ui::THauptDialog& ui = *ui_;
    bool exchanged = false;

    if (link_->Connected) {
        exchanged = true;
        ui.BtnFormatSD->setEnabled(true);
        ui.BtnKalRun->setEnabled(kalRunAllowed());
        for (QWidget* button : serviceButtons())
            if (button != ui.BtnFormatSD && button != ui.BtnKalRun)
                button->setEnabled(true);
        status_->RefreshToolStatus();
        ui.LblMaschTyp->setText(parameterText(state_.parameterBlock.Typ));
        ui.LblMaschNr->setText(parameterText(state_.parameterBlock.MaschNr));
        ui.LblVarianteTxt->setText(parameterText(state_.parameterBlock.Text));

        QWidget* page = ui.PageControl->currentWidget();
        if (page == ui.TS_Fertigung) {
            Payload reply{};
            if (link_->CmdGetInfo(reply)) {
                const ToolInfoBlock info = ToolInfoBlock::decode(reply);
                ui.LblEmvAw->setText(QString::number(info.WorkValue));
                ui.LblEmvDz->setText(QString::number(info.HallPeriod));
            }
        } else if (page == ui.TS_MaschinenStatus) {
            Payload reply{};
            if (link_->CmdGetInfo(reply)) {
                const std::int32_t count = ToolInfoBlock::decode(reply).CycleCount;
                if (count != LastCycleCount) {
                    LastCycleCount = count;
                    status_->TS_MaschinenStatusShow();
                }
            }
        }
        refreshStatusBar();
    } else {
        link_->Close();
        link_->Open(ToolVendorId, ToolProductId, 0);
        emptyToolLabels();
        if (!link_->Connected) {
            // Off the bus: a tool plugged in again is a fresh start.
            stalledLoads_ = 0;
        } else if (stalledLoads_ > 0 && services_.clock.tickMs() < stallRetryAtMs_) {
            // Opening touches no exchange; the stalled tool is let go again until its pause ends.
            link_->Close();
        } else {
            exchanged = true;
            loadTool();
        }
        // Also right after a successful open: the buttons follow on the next tick.
        setServiceButtonsEnabled(false);
        refreshStatusBar();
    }
    noteStall(exchanged);
    inTick_ = false;
}

void THauptDialog::noteStall(bool exchanged)
{
    if (link_->Connected) {
        stalledLoads_ = 0;
        return;
    }
    if (!exchanged || !link_->TimedOut)
        return;
    ++stalledLoads_;
    // The first retry is the next tick; after that the pauses double (the shift is capped well
    // before it could overflow).
    const std::uint64_t pause =
        stalledLoads_ < 2 ? 0
                          : std::min<std::uint64_t>(std::uint64_t{StallRetryFirstPauseMs} << std::min(stalledLoads_ - 2, 8),
                                                    StallRetryLongestPauseMs);
    stallRetryAtMs_ = services_.clock.tickMs() + pause;
}

void THauptDialog::loadTool()
{
    status_->RefreshToolStatus();
    params_->ReadParameterBlock();
    loadDiaries();
    status_->TS_MaschinenStatusShow();
    curves_->ListCycles();
    params_->ShowParameterBlock();
    status_->ShowWarrantyStart();
}

void THauptDialog::loadDiaries()
{
    diaries_->ReadDiary(DiaryKind::Customer);
    diaries_->ReadDiary(DiaryKind::Service);
}

void THauptDialog::updateDiagnostics()
{
    link_->setDiagnosticsEnabled(ui_->PageControl->currentWidget() == ui_->TS_Debug);
}

// ------------------------------------------------------------------------------------------------
// Links and language

bool THauptDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && widget && widget->rect().contains(mouse->position().toPoint())) {
            const Ui::THauptDialog& ui = *ui_;
            if (widget->parentWidget() == ui.GroupBoxLanguage)
                LanguageClicked(watched);
            else if (widget->parentWidget() == ui.TS_Info)
                LinkClicked(watched);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void THauptDialog::LinkClicked(QObject* sender)
{
    const Ui::THauptDialog& ui = *ui_;
    const std::array<QObject*, InfoLinkCount> labels = {ui.LblLink01, ui.LblLink02, ui.LblLink03, ui.LblLink04,
                                                        ui.LblLink05, ui.LblLink06, ui.LblLink07, ui.LblLink08,
                                                        ui.LblLink09, ui.LblLink10};
    const auto it = std::find(labels.begin(), labels.end(), sender);
    if (it == labels.end())
        return;
    const auto n = static_cast<std::size_t>(it - labels.begin()) + 1;
    QString target = state_.LinkTargets[n];
#ifndef Q_OS_WIN
    // Targets are written for Windows ("docs\manual.pdf").
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    services_.shell.openDocument(services_.paths.appDir + QLatin1Char('/') + target);
}

void THauptDialog::LanguageClicked(QObject* sender)
{
    const Ui::THauptDialog& ui = *ui_;
    const std::pair<QObject*, std::uint32_t> flags[] = {{ui.ImgFr, LangFrench},   {ui.ImgGb, LangEnglish},
                                                        {ui.ImgDe, LangGerman},   {ui.ImgIt, LangItalian},
                                                        {ui.ImgSw, LangSwedish},  {ui.ImgEsp, LangSpanish},
                                                        {ui.ImgFin, LangFinnish}};
    for (const auto& [flag, language] : flags)
        if (flag == sender)
            state_.LanguageIndex = language;
    ApplyLanguage();
}

void THauptDialog::ApplyLanguage()
{
    Ui::THauptDialog& ui = *ui_;
    const std::uint32_t lang = state_.LanguageIndex;
    auto text = [lang](int id) { return LangText(lang, id); };

    ui.GroupBoxLanguage->setTitle(text(TextId::GroupBoxLanguage));

    const QString version = QStringLiteral(PRESSDIAG_VERSION_TEXT);
    setWindowTitle(version.isEmpty() ? text(TextId::Title)
                                   : QStringLiteral("%1 (%2)").arg(text(TextId::Title), version));

    // Ids 2 to 35, then 102, then 36 to 62: the order the captions were always written in.
    const std::pair<int, QWidget*> captions[] = {
        {TextId::TS_MaschinenStatus, ui.TS_MaschinenStatus},
        {TextId::GbInfo, ui.GbInfo},
        {TextId::CapMaschTyp, ui.CapMaschTyp},
        {TextId::CapMaschNr, ui.CapMaschNr},
        {TextId::CapVarianteTxt, ui.CapVarianteTxt},
        {TextId::CapStartGarantie, ui.CapStartGarantie},
        {TextId::CapServiceIn, ui.CapServiceIn},
        {TextId::CapZaehlerstand, ui.CapZaehlerstand},
        {TextId::CapBetriebsstunden, ui.CapBetriebsstunden},
        {TextId::CapFehlermeldung, ui.CapFehlermeldung},
        {TextId::CapDatum, ui.CapDatum},
        {TextId::CapChipTemp, ui.CapChipTemp},
        {TextId::CapAkkuSpannung, ui.CapAkkuSpannung},
        {TextId::CapRuecklaufzeit, ui.CapRuecklaufzeit},
        {TextId::BtnSetDateTimeKunde, ui.BtnSetDateTimeKunde},
        {TextId::BtnSetRlz, ui.BtnSetRlz},
        {TextId::GroupBoxArbeitskuve, ui.GroupBoxArbeitskuve},
        {TextId::CapKommentar, ui.CapKommentar},
        {TextId::BtnSaveChart, ui.BtnSaveChart},
        {TextId::BtnPrintChart, ui.BtnPrintChart},
        {TextId::GroupBoxMessdaten, ui.GroupBoxMessdaten},
        {TextId::CapChartIndex, ui.CapChartIndex},
        {TextId::CapChartDatum, ui.CapChartDatum},
        {TextId::CapChartBsMotor, ui.CapChartBsMotor},
        {TextId::CapChartTemperatur, ui.CapChartTemperatur},
        {TextId::CapChartAkkuspannung, ui.CapChartAkkuspannung},
        {TextId::CapChartAbschaltdrehzahl, ui.CapChartAbschaltdrehzahl},
        {TextId::CapChartErrorCode, ui.CapChartErrorCode},
        {TextId::CapChartWarnCode, ui.CapChartWarnCode},
        {TextId::CapChartAbschaltAw, ui.CapChartAbschaltAw},
        {TextId::GroupBoxAwKurve, ui.GroupBoxAwKurve},
        {TextId::CapAwKurveDatum, ui.CapAwKurveDatum},
        {TextId::CapAwKurveZaehler, ui.CapAwKurveZaehler},
        {TextId::BtnZyklenAktualisieren, ui.BtnZyklenAktualisieren},
        {TextId::CapChartSolldruck, ui.CapChartSolldruck},
        {TextId::TS_Service, ui.TS_Service},
        {TextId::GbService, ui.GbService},
        {TextId::BtnFwUpdate, ui.BtnFwUpdate},
        {TextId::BtnFormatSD, ui.BtnFormatSD},
        {TextId::BtnKalRun, ui.BtnKalRun},
        {TextId::BtnSetDateTimeHersteller, ui.BtnSetDateTimeHersteller},
        {TextId::BtnResetService, ui.BtnResetService},
        {TextId::BtnWriteParaSatz, ui.BtnWriteParaSatz},
        {TextId::CbWriteParaDateTime, ui.CbWriteParaDateTime},
        {TextId::CbWriteParaDelData, ui.CbWriteParaDelData},
        {TextId::CbWriteParaDelSz, ui.CbWriteParaDelSz},
        {TextId::CbWriteParaDelPz, ui.CbWriteParaDelPz},
        {TextId::CbWriteParaDelGarantie, ui.CbWriteParaDelGarantie},
        {TextId::CbWriteParaDelBsz, ui.CbWriteParaDelBsz},
        {TextId::GbHersteller, ui.GbHersteller},
        {TextId::BtnDeleteGarantie, ui.BtnDeleteGarantie},
        {TextId::BtnResetBsMotor, ui.BtnResetBsMotor},
        {TextId::BtnSetPz, ui.BtnSetPz},
        {TextId::BtnSetSn, ui.BtnSetSn},
        {TextId::TS_KundenTagebuch, ui.TS_KundenTagebuch},
        {TextId::BtnWriteKTB, ui.BtnWriteKTB},
        {TextId::TS_ServiceTagebuch, ui.TS_ServiceTagebuch},
        {TextId::BtnWriteSTB, ui.BtnWriteSTB},
        {TextId::TS_Info, ui.TS_Info},
        {TextId::CapInfoPDF, ui.CapInfoPDF},
        {TextId::LblLink01, ui.LblLink01},
        {TextId::LblLink02, ui.LblLink02},
    };
    for (const auto& [id, control] : captions)
        setCaption(*ui.PageControl, control, text(id));

    applyReportEngineStrings();
    applyQtTranslation();
    ui.Calendar->setLocale(localeFor(lang));
}

void THauptDialog::applyReportEngineStrings()
{
    report::setEngineStrings(report::ReportStrings::builtIn(reportStringSet(state_.LanguageIndex)));
}

void THauptDialog::applyQtTranslation()
{
    // Dates and month names in Qt's dialogs (the file dialog's columns, the calendar) follow the
    // program's language, not the desktop's.
    QLocale::setDefault(localeFor(state_.LanguageIndex));
    for (auto [translator, installed] : {std::pair{&qtTranslator_, &qtTranslatorInstalled_},
                                         std::pair{&ownQtTranslator_, &ownQtTranslatorInstalled_}}) {
        if (*installed)
            QCoreApplication::removeTranslator(translator);
        *installed = false;
    }
    const QString language = qtTranslationFor(state_.LanguageIndex);
    if (language.isEmpty())
        return;
    // qtbase_xx where Qt ships it; some languages come only as the older combined qt_xx file.
    // Where neither exists Qt's own texts stay English.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& stem : {QStringLiteral("qtbase_"), QStringLiteral("qt_")}) {
        if (qtTranslator_.load(stem + language, dir)) {
            qtTranslatorInstalled_ = QCoreApplication::installTranslator(&qtTranslator_);
            break;
        }
    }
    // The older qt_xx files hold the buttons of message boxes, input boxes and the print dialog
    // under contexts Qt 6 no longer asks; our catalogue fills those in. Installed last, it is asked first.
    if (ownQtTranslator_.load(QStringLiteral(":/i18n/qt_extra_") + language))
        ownQtTranslatorInstalled_ = QCoreApplication::installTranslator(&ownQtTranslator_);
}
