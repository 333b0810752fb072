// TKalDsDlg: the pressure-sensor calibration dialog.
#include "service/ui/Kaldsdialog.h"
#include "ui/KeyboardOrder.h"

#include "texts/Texte.h"
#include "service/Calibration.h"
#include "ui_Kaldsdialog.h"

#include <QShowEvent>

// The fields are set before FormShow runs at the end of the constructor, so the language index is
// already available when the texts are filled in.
TKalDsDlg::TKalDsDlg(QWidget* owner, TUsbHidInterface& link, Prompts& prompts, ParameterBlockAccess& block,
                     const std::uint32_t& languageIndex)
    : QDialog(owner),
      ui_(std::make_unique<Ui::TKalDsDlg>()),
      link_(link),
      prompts_(prompts),
      block_(block),
      languageIndex_(languageIndex)
{
    ui_->setupUi(this);
    setReadingTabOrder(*this);
    // A sizeable border rather than a fixed dialog frame.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);
    connect(ui_->BtnAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->BtnOk, &QPushButton::clicked, this, &TKalDsDlg::BtnOkClick);
    // Fills the texts here so the dialog is labelled before its first show. showEvent fills them
    // again on every later show.
    FormShow();
}

TKalDsDlg::~TKalDsDlg() = default;

void TKalDsDlg::showEvent(QShowEvent* event)
{
    // Only shows the program asks for, through show() or exec(), refill the texts. Shows from the
    // window system, such as restoring a minimised window, keep what is already displayed.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TKalDsDlg::FormShow()
{
    const std::uint32_t lang = languageIndex_;
    setWindowTitle(LangText(lang, TextId::Calibration));
    ui_->LblAnweisung->setText(LangText(lang, TextId::CalibrationPressureInstruction));
    ui_->BtnOk->setText(LangText(lang, TextId::Start));
    ui_->BtnAbbruch->setText(LangText(lang, TextId::Cancel));
}

void TKalDsDlg::BtnOkClick()
{
    // The dialog closes as accepted only when the calibration reports Written. Any other outcome
    // leaves it open, so the user can start again or cancel.
    if (runSensorCalibration(block_, link_, prompts_, languageIndex_) == SensorCalibrationResult::Written)
        accept();
}
