// The press protocol dialog.
#include "archive/ui/ProtocolDialog.h"

#include "texts/ArchiveTexts.h"
#include "texts/JudgementTexts.h"
#include "texts/Texte.h"

#include "ui_ProtocolDialog.h"

#include <utility>

ProtocolDialog::ProtocolDialog(QWidget* owner, std::uint32_t languageIndex, const QDate& from, const QDate& to,
                               bool rangeFixed)
    : QDialog(owner), ui_(std::make_unique<Ui::ProtocolDialog>())
{
    ui_->setupUi(this);
    // Drops the help button from the title bar so the dialog offers only OK and cancel.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const std::uint32_t lang = languageIndex;
    setWindowTitle(judgementText(lang, JudgementText::ProtocolTitle));
    ui_->CapKunde->setText(judgementText(lang, JudgementText::ProtocolCustomer));
    ui_->CapBaustelle->setText(judgementText(lang, JudgementText::ProtocolSite));
    ui_->CapTechniker->setText(judgementText(lang, JudgementText::ProtocolTechnician));
    ui_->CapVon->setText(archiveText(lang, ArchiveText::ProtocolFrom));
    ui_->CapBis->setText(archiveText(lang, ArchiveText::ProtocolTo));
    ui_->BtnOk->setText(LangText(lang, TextId::TakeOver));
    ui_->BtnAbbruch->setText(LangText(lang, TextId::Cancel));
    ui_->DateVon->setDate(from);
    ui_->DateBis->setDate(to);
    // With rangeFixed the date edits are only disabled, not emptied, so answers() still returns
    // the proposed from and to.
    ui_->DateVon->setEnabled(!rangeFixed);
    ui_->DateBis->setEnabled(!rangeFixed);
    connect(ui_->BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(ui_->BtnAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    // OK is enabled only while customer and site both hold something other than blanks; the
    // technician may stay empty.
    for (QLineEdit* edit : {ui_->EditKunde, ui_->EditBaustelle})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            ui_->BtnOk->setEnabled(!ui_->EditKunde->text().trimmed().isEmpty() &&
                                   !ui_->EditBaustelle->text().trimmed().isEmpty());
        });
    // Starts disabled because textChanged has not fired for the empty fields yet, so the lambda
    // above has not run.
    ui_->BtnOk->setEnabled(false);
}

ProtocolDialog::~ProtocolDialog() = default;

ProtocolAnswers ProtocolDialog::answers() const
{
    ProtocolAnswers a{ui_->EditKunde->text().trimmed(), ui_->EditBaustelle->text().trimmed(),
                      ui_->EditTechniker->text().trimmed(), ui_->DateVon->date(), ui_->DateBis->date()};
    // From the 12th to the 10th comes back as from the 10th to the 12th.
    if (a.to < a.from)
        std::swap(a.from, a.to);
    return a;
}

void ProtocolDialog::BtnOkClick()
{
    const ProtocolAnswers a = answers();
    // Checked again because BtnOkClick is public and can be called while the button is disabled;
    // it then leaves the dialog open.
    if (a.customer.isEmpty() || a.site.isEmpty())
        return;
    accept();
}
