// The firmware update dialog: waiting for the tool, the update run and its messages.
#include "service/ui/Fwupdatedialog.h"
#include "ui/KeyboardOrder.h"

#include "texts/Texte.h"
#include "link/Usbhidinterface.h"
#include "platform/Prompts.h"
#include "service/FirmwareDownload.h"

#include "ui_Fwupdatedialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <utility>

namespace {
const QString MessageCaption = QStringLiteral("Info");
}  // namespace

// Longer presets keep their first 1023 characters; that shortened path is what the automatic run
// downloads and shows.
TFwUpdateDlg::TFwUpdateDlg(QWidget* owner, TUsbHidInterface& link, Clock& clock, Prompts& prompts,
                           std::uint32_t languageIndex, const QString& logFolder, const QString& presetHexPath)
    : QDialog(owner), ui_(std::make_unique<Ui::TFwUpdateDlg>()), link_(link), clock_(clock), prompts_(prompts),
      languageIndex_(languageIndex), logFolder_(logFolder),
      presetHexPath_(presetHexPath.left(MaxPresetPathChars))
{
    ui_->setupUi(this);
    setReadingTabOrder(*this);
    // Sizeable: the instruction grows with the dialog.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    connect(ui_->BtnAbbruch, &QPushButton::clicked, this, &TFwUpdateDlg::reject);
    connect(ui_->BtnUpdate, &QPushButton::clicked, this, [this] { BtnUpdateClick(); });

    update_.setObjectName(QStringLiteral("Update"));
    update_.setInterval(UpdateIntervalMs);
    connect(&update_, &QTimer::timeout, this, [this] { UpdateTimer(); });
    // The update timer runs from construction on, before the dialog is shown; the auto-run timer
    // is only armed by FormShow.
    update_.start();

    autoRun_.setObjectName(QStringLiteral("AutoRunFertigung"));
    autoRun_.setInterval(AutoRunDelayMs);
    connect(&autoRun_, &QTimer::timeout, this, [this] { AutoRunFertigungTimer(); });
}

TFwUpdateDlg::~TFwUpdateDlg() = default;

void TFwUpdateDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for, not spontaneous ones from the window system, refresh the
    // texts and re-arm the auto-run.
    if (!event->spontaneous())
        FormShow();
}

void TFwUpdateDlg::closeEvent(QCloseEvent* event)
{
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFwUpdateDlg::reject()
{
    if (running_)
        return;
    QDialog::reject();
}

void TFwUpdateDlg::FormShow()
{
    const std::uint32_t lang = languageIndex_;
    QString instruction;
    if (!presetHexPath_.isEmpty()) {
        // Single-shot in effect: the first tick stops the timer, so the preset run starts once,
        // 100 ms after the show.
        autoRun_.start();
        instruction = QStringLiteral("%1 %2").arg(LangText(lang, TextId::FwUpdateInstructionAutomatic), presetHexPath_);
    } else {
        instruction = LangText(lang, TextId::FwUpdateInstructionInteractive);
    }
    ui_->LblAnweisung->setText(instruction);
    setWindowTitle(LangText(lang, TextId::FwUpdateCaption));
    ui_->BtnAbbruch->setText(LangText(lang, TextId::Cancel));
    ui_->BtnUpdate->setText(LangText(lang, TextId::Update));
}

void TFwUpdateDlg::UpdateTimer()
{
    TUsbHidInterface& link = link_;
    if (!link.Connected) {
        // The old handle is dropped before opening again, and Update stays disabled until a later
        // tick finds the tool answering.
        link.Close();
        link.Open(ToolVendorId, ToolProductId, 0);
        ui_->BtnUpdate->setEnabled(false);
        return;
    }
    // Only whether the tool answers matters: a failed exchange clears Connected, and the next
    // tick disables the button and opens again.
    QString firmware;
    QString bootloader;
    link.ReadVersions(firmware, bootloader);
    ui_->BtnUpdate->setEnabled(true);
}

void TFwUpdateDlg::AutoRunFertigungTimer()
{
    // Stopped first, so that ticks delivered by processEvents during the download do not try to
    // start it again.
    autoRun_.stop();
    BtnUpdateClick();
}

void TFwUpdateDlg::BtnUpdateClick()
{
    if (running_)
        return;
    // Set before anything else, so a click or tick delivered through processEvents during the
    // download returns at once, and reject and closeEvent refuse to close.
    running_ = true;
    updateLog_.open(logFolder_);  // without a log the run goes on
    ui_->BtnAbbruch->setEnabled(false);
    ui_->BtnUpdate->setEnabled(false);
    ui_->ProgressBar->setValue(0);
    ui_->ProgressBar->setMinimum(0);
    ui_->ProgressBar->setMaximum(FwFlash::MaxPages);
    // No polling during the download: the timer's version reads would otherwise interleave with
    // the page exchanges on the same link.
    update_.stop();

    const bool ok = DownloadFirmware();

    const std::uint32_t lang = languageIndex_;
    if (ok) {
        // With a preset file a success shows no message and the dialog closes by itself; a failure
        // is always reported, a cancelled file dialog included.
        if (presetHexPath_.isEmpty())
            prompts_.message(MessageCaption, LangText(lang, TextId::FirmwareTransferred), PromptIcon::Information);
    } else {
        prompts_.message(MessageCaption, LangText(lang, TextId::FirmwareNotTransferred), PromptIcon::Exclamation);
    }
    ui_->BtnAbbruch->setEnabled(true);
    ui_->BtnUpdate->setEnabled(true);
    ui_->ProgressBar->setVisible(false);
    update_.start();
    // The log is closed before the list is reported, so a log that lost lines is named first,
    // ahead of the dump file.
    if (!updateLog_.close())
        unwritten_.prepend(updateLog_.path());
    // The download's result stands; the files of its record that did not reach the disk are said.
    for (const QString& file : std::exchange(unwritten_, {}))
        prompts_.message(QStringLiteral("Error"), fileWriteFailedText(lang, file), PromptIcon::Error);
    // Cleared only after every message, so Cancel, Escape and the close button stay refused until
    // the run's reporting is done.
    running_ = false;
    if (ok)
        accept();
}

bool TFwUpdateDlg::DownloadFirmware()
{
    QString path = presetHexPath_;
    if (path.isEmpty()) {
        FileDialogRequest request;
        request.title = QStringLiteral("Firmware");
        request.defaultExtension = QStringLiteral("HEX");
        request.fileName = QStringLiteral("*.hex");
        // The pattern alone would hide "APP.HEX" on a case-sensitive file system.
        request.filter = QStringLiteral("*.hex *.HEX");
        const std::optional<QString> chosen = prompts_.openFile(request);
        if (!chosen)
            return false;
        path = *chosen;
    }

    DownloadObserver observer;
    observer.started = [this] { ui_->ProgressBar->setVisible(true); };
    observer.pageStarting = [this](int position, int) {
        // processEvents repaints the bar and keeps the window answering; running_ turns away a
        // second run started meanwhile.
        ui_->ProgressBar->setValue(position);
        QCoreApplication::processEvents();
    };
    // image_ keeps the loaded image for image(); the log sink writes to this run's update log, and
    // unwritten dump paths collect in unwritten_.
    return ::DownloadFirmware(link_, clock_, path, logFolder_, image_, updateLog_.sink(), observer, &unwritten_);
}
