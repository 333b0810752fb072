// The production page's programming buttons over ProgramController, the monitor and the firmware
// update dialog.
#include "production/ui/ControllerFeature.h"

#include "texts/Texte.h"
#include "ui/ApplicationTitle.h"
#include "ui/Infodlg.h"
#include "ui/MainState.h"
#include "ui/TimerHold.h"
#include "link/Usbhidinterface.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/serial/PosixSerialPort.h"
#include "service/ui/FirmwareFeature.h"

#include "ui/StatusNote.h"
#include "ui_Main.h"

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <limits>

const QString ControllerFeature::RockerToTest =
    QStringLiteral("Wippschalter auf dem Prüfadapter\nin Position 'Test' bringen");
const QString ControllerFeature::RockerToProgram =
    QStringLiteral("Wippschalter auf dem Prüfadapter in Position 'Programm' bringen\n\nTaster betätigen und OK drücken.");

namespace {

QStringList folders(const ControllerBench* bench)
{
    return bench && !bench->libraryFolders.isEmpty() ? bench->libraryFolders : ControllerLibraries::defaultFolders();
}

}  // namespace

// One run of either button. Never two at once: the window stays alive meanwhile, so a second click
// would otherwise start a second run on the same port and library. A library whose freeing was
// asked for during the run is freed at its end.
class ControllerFeature::Run {
public:
    explicit Run(ControllerFeature& f) : f_(f), entered_(!f.running_) { f_.running_ = true; }
    ~Run()
    {
        if (!entered_)
            return;
        f_.running_ = false;
        if (f_.freeWhenDone_) {
            f_.freeWhenDone_ = false;
            f_.freeLibrary();
        }
    }
    bool entered() const { return entered_; }

private:
    ControllerFeature& f_;
    bool entered_;
};

ControllerFeature::ControllerFeature(MainContext& ctx, FirmwareFeature& firmware, const ControllerBench* bench)
    : ctx_(ctx), firmware_(firmware), bench_(bench ? *bench : ControllerBench{}), libraries_(folders(bench))
{
    if (bench_.port) {
        port_ = bench_.port;
    } else {
        ownPort_ = std::make_unique<PosixSerialPort>();
        port_ = ownPort_.get();
    }
    connect(ctx_.ui.BtnBlProg, &QPushButton::clicked, this, &ControllerFeature::BtnBlProgClick);
    connect(ctx_.ui.BtnFwProg, &QPushButton::clicked, this, &ControllerFeature::BtnFwProgClick);
    ctx_.state.FreeLibrary = [this] { freeLibrary(); };
}

ControllerFeature::~ControllerFeature()
{
    ctx_.state.FreeLibrary = {};
}

void ControllerFeature::debugLine(const QString& line)
{
    ctx_.ui.DebugMemo->appendPlainText(line);
}

void ControllerFeature::message(const QString& text)
{
    ctx_.prompts.message(applicationTitle(), text, PromptIcon::None);
}

void ControllerFeature::freeLibrary()
{
    // Closing the window while a run waits with the window alive must not pull the library from
    // under it: the run frees it when it ends.
    if (running_) {
        freeWhenDone_ = true;
        return;
    }
    libraries_.unload();
    ctx_.state.LibraryLoaded = false;
}

bool ControllerFeature::SetModemLines(bool dtr, bool rts)
{
    return port_->setModemLines(dtr, rts);
}

bool ControllerFeature::ProgramController(const QString& hexPath, bool start)
{
    Ui::THauptDialog& ui = ctx_.ui;
    const ControllerSettings settings = ControllerSettings::fromSettings(ctx_.state.IniPath, bench_.samples);
    ProgramContext pc{
        ctx_.clock,
        ctx_.prompts,
        *port_,
        libraries_,
        settings.port,
        [this](const QString& line) { debugLine(line); },
        [this, &ui](std::uint32_t min, std::uint32_t max) {
            // The bar counts in int: an element above 2 GB is shown relative to its start.
            progressBase_ = max > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ? min : 0;
            ui.ProgressBarBl->setRange(static_cast<int>(min - progressBase_), static_cast<int>(max - progressBase_));
            ui.ProgressBarBl->setValue(0);
        },
        [this, &ui](std::uint32_t position) { ui.ProgressBarBl->setValue(static_cast<int>(position - progressBase_)); },
        [] { QCoreApplication::processEvents(); },
        {},
        applicationTitle(),
        bench_.libraryPort,
    };
    const bool ok = ::ProgramController(pc, {hexPath, start, ui.CbUnprotect->isChecked(), false});
    if (ok)
        showStatusNote(ctx_, LangText(ctx_.state.LanguageIndex, TextId::BoardProgrammed)
                                 .arg(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(hexPath), settings.port.openName())));
    // The loader's flag: the main window frees the library when it closes.
    ctx_.state.LibraryLoaded = libraries_.loaded();
    return ok;
}

bool ControllerFeature::waitForTool(int polls)
{
    for (int i = 0; i < polls && !ctx_.link.Connected; ++i)
        ctx_.clock.sleepMs(UsbPollMs, true);
    return ctx_.link.Connected;
}

void ControllerFeature::BtnBlProgClick()
{
    const Run run(*this);
    if (!run.entered())
        return;
    // The monitor closes and re-opens the USB link on its next tick.
    ctx_.link.Connected = false;
    const ControllerSettings settings = ControllerSettings::fromSettings(ctx_.state.IniPath, bench_.samples);
    if (ProgramController(settings.hex.blHexFn, true)) {
        if (waitForTool(UsbPollsAfterProgramming)) {
            // Only the dialog talks to the tool meanwhile; a monitor that was stopped stays stopped.
            const TimerHold hold(ctx_.monitor);
            const ControllerSettings now = ControllerSettings::fromSettings(ctx_.state.IniPath, bench_.samples);
            firmware_.RunUpdateDialog(now.hex.tstHexFn);
            // Shown whatever the update's result was, and taken away without an answer.
            TInfoBox box(&ctx_.window, RockerToTest);
            box.show();
            QCoreApplication::processEvents();
            ctx_.clock.sleepMs(RockerBoxMs, true);
            box.Dismiss();
            box.close();
        } else {
            message(QStringLiteral("Steuerung über USB nicht gefunden"));
        }
    }
}

void ControllerFeature::BtnFwProgClick()
{
    const Run run(*this);
    if (!run.entered())
        return;
    ctx_.prompts.message(QStringLiteral("Info"), RockerToProgram, PromptIcon::Information);
    const ControllerSettings settings = ControllerSettings::fromSettings(ctx_.state.IniPath, bench_.samples);
    ctx_.link.Connected = false;
    const QString device = settings.port.openName();
    if (device.isEmpty() || !port_->open(device.toStdString())) {
        message(QStringLiteral("Fehler beim Öffnen von %1").arg(settings.port.displayName()));
        return;
    }
    ControllerLineSequenceRestart(*port_, ctx_.clock, [this](const QString& line) { debugLine(line); });
    port_->close();

    waitForTool(UsbPollsAfterRestart);
    ctx_.clock.sleepMs(SettleAfterRestartMs, true);
    if (ctx_.link.Connected) {
        const TimerHold hold(ctx_.monitor);
        const ControllerSettings now = ControllerSettings::fromSettings(ctx_.state.IniPath, bench_.samples);
        firmware_.RunUpdateDialog(now.hex.appHexFn);
    } else {
        message(QStringLiteral("Steuerung über USB nicht gefunden"));
    }
}
