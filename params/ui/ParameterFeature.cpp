// The parameter block between the tool and the controls of the main window.
#include "params/ui/ParameterFeature.h"

#include "texts/Texte.h"
#include "ui/MainState.h"
#include "link/Usbhidinterface.h"
#include "params/ParameterBlock.h"
#include "params/ParameterConversions.h"
#include "platform/Prompts.h"
#include "ui/LengthLimitedEdit.h"

#include "ui_Main.h"

#include <QEvent>

// Carries the parameter block between the tool and the main window's controls, with
// ctx_.state.parameterBlock as the one copy that every step reads or changes. ReadParameterBlock
// fills it from the tool, ShowParameterBlock puts it into the controls through ParameterEditTable,
// TakeParameterEdits puts the edits back into it, and WriteParameterBlock sends it. The write
// button runs CheckDecimalEdits first and only then take, write, read and show, so a refused value
// never touches the block. Setting the return time or the serial number goes through
// changeOneField, which starts from a fresh read. The constructor also makes this object the
// focus-out filter of five decimal edits and re-reads the block each time the parameter tab
// becomes current.
ParameterFeature::ParameterFeature(MainContext& ctx) : ctx_(ctx)
{
    Ui::THauptDialog& ui = ctx_.ui;
    connect(ui.BtnReadPara, &QPushButton::clicked, this, [this] { BtnReadParaClick(); });
    connect(ui.BtnWritePara, &QPushButton::clicked, this, [this] { BtnWriteParaClick(); });
    connect(ui.BtnSetRlz, &QPushButton::clicked, this, [this] { BtnSetRlzClick(); });
    connect(ui.BtnSetSn, &QPushButton::clicked, this, [this] { BtnSetSnClick(); });
    for (QLineEdit* e : {ui.EditRlz, ui.EditMaxPz, ui.EditMinUbattWarnung, ui.EditMinUbattEinsch, ui.EditRlzKunde})
        e->installEventFilter(this);
    QTabWidget* pages = ui.PageControl;
    connect(pages, &QTabWidget::currentChanged, this, [this, pages](int index) {
        if (pages->widget(index) == ctx_.ui.TS_Parameter)
            TS_ParameterShow();
    });
}

bool ParameterFeature::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on to the base filter afterwards, so the edit still gets its own
    // focus-out handling.
    if (event->type() == QEvent::FocusOut)
        CheckDecimalSeparator(watched);
    return QObject::eventFilter(watched, event);
}

void ParameterFeature::CheckDecimalSeparator(QObject* sender)
{
    auto* edit = qobject_cast<QLineEdit*>(sender);
    if (!edit)
        return;
    const QString fixed = withDecimalPoint(edit->text());
    // The edit's text is only set again when a comma was actually replaced.
    if (fixed != edit->text())
        setShownText(edit, fixed);
}

bool ParameterFeature::ReadParameterBlock()
{
    TUsbHidInterface& link = ctx_.link;
    // Without a tool the block, the warranty start and the version labels are all left as they
    // are.
    if (!link.Connected)
        return false;
    MainState& state = ctx_.state;
    const std::optional<ParameterBlock> block = readParameterPages(link);
    // On a failed page exchange the old block stays in state.parameterBlock, and the warranty
    // start and versions below are still asked for.
    if (block) {
        state.parameterBlock = *block;
        // Kept all the same: the user may still want to see what the tool sent.
        if (!isKnownLayout(block->LayoutVersion))
            ctx_.prompts.message(QStringLiteral("Error"), LangText(state.LanguageIndex, TextId::UnknownLayout),
                                 PromptIcon::Exclamation);
    }
    WarrantyStartValue& w = state.WarrantyStart;
    link.CmdGetWarranty(w.day, w.month, w.year, w.hour, w.minute);
    QString firmware, bootloader;
    link.ReadVersions(firmware, bootloader);  // both empty unless both were read
    ctx_.ui.LblFirmwareVersion->setText(firmware);
    ctx_.ui.LblBootloaderVersion->setText(bootloader);
    // The result tells only whether the block arrived, not whether the warranty or version reads
    // worked.
    return block.has_value();
}

namespace {
// Every edit of the parameter tab and the field of ParameterEdits it shows; the same table fills the
// edits from the block and takes them back, so the two directions cannot drift apart.
struct EditBinding {
    // The table keeps pointers to members rather than widgets, so it can be constexpr and is
    // resolved against ctx_.ui each time it is used.
    QLineEdit* Ui::THauptDialog::*edit;
    QString ParameterEdits::*text;
    bool takenBack;  // false: shows a value typed elsewhere (the customer copy of the return time)
};
// EditRlzKunde shares the EditRlz text, so a show fills both edits, while a take reads only
// EditRlz. Labels are not in the table: they are shown but never taken back.
constexpr EditBinding ParameterEditTable[] = {
    {&Ui::THauptDialog::EditVarianteTxt, &ParameterEdits::EditVarianteTxt, true},
    {&Ui::THauptDialog::EditMaschNr, &ParameterEdits::EditMaschNr, true},
    {&Ui::THauptDialog::EditTyp, &ParameterEdits::EditTyp, true},
    {&Ui::THauptDialog::EditRlz, &ParameterEdits::EditRlz, true},
    {&Ui::THauptDialog::EditRlzKunde, &ParameterEdits::EditRlz, false},
    {&Ui::THauptDialog::EditMaxPz, &ParameterEdits::EditMaxPz, true},
    {&Ui::THauptDialog::EditMinUbattEinsch, &ParameterEdits::EditMinUbattEinsch, true},
    {&Ui::THauptDialog::EditMinUbattWarnung, &ParameterEdits::EditMinUbattWarnung, true},
    {&Ui::THauptDialog::EditServiceIntervall, &ParameterEdits::EditServiceIntervall, true},
    {&Ui::THauptDialog::EditStartGarantie, &ParameterEdits::EditStartGarantie, true},
    {&Ui::THauptDialog::EditAwSprung, &ParameterEdits::EditAwSprung, true},
    {&Ui::THauptDialog::EditMinAw, &ParameterEdits::EditMinAw, true},
    {&Ui::THauptDialog::EditMinAwGelb, &ParameterEdits::EditMinAwGelb, true},
    {&Ui::THauptDialog::EditMinAwGruen, &ParameterEdits::EditMinAwGruen, true},
    {&Ui::THauptDialog::EditMaxAwGelb, &ParameterEdits::EditMaxAwGelb, true},
    {&Ui::THauptDialog::EditMaxAwGruen, &ParameterEdits::EditMaxAwGruen, true},
    {&Ui::THauptDialog::EditPwmBatt, &ParameterEdits::EditPwmBatt, true},
    {&Ui::THauptDialog::EditRucklaufPwmStart, &ParameterEdits::EditRucklaufPwmStart, true},
    {&Ui::THauptDialog::EditRucklaufPwmHold, &ParameterEdits::EditRucklaufPwmHold, true},
    {&Ui::THauptDialog::EditMinTemp, &ParameterEdits::EditMinTemp, true},
    {&Ui::THauptDialog::EditMaxTemp, &ParameterEdits::EditMaxTemp, true},
    {&Ui::THauptDialog::EditAbschaltdruckMin, &ParameterEdits::EditAbschaltdruckMin, true},
    {&Ui::THauptDialog::EditAbschaltdruckMax, &ParameterEdits::EditAbschaltdruckMax, true},
    {&Ui::THauptDialog::EditKolbendurchmesser, &ParameterEdits::EditKolbendurchmesser, true},
};
}  // namespace

void ParameterFeature::ShowParameterBlock()
{
    const ParameterEdits e = parameterEditTexts(ctx_.state.parameterBlock);
    Ui::THauptDialog& ui = ctx_.ui;
    for (const EditBinding& b : ParameterEditTable)
        setShownText(ui.*b.edit, e.*b.text);
    // These labels are only shown, because takeParameterEdits leaves Kennung, AwNomVal, AwKalVal
    // and the sensor counts as the block holds them.
    ui.Lblkennung->setText(e.Lblkennung);
    ui.LblAwNomVal->setText(e.LblAwNomVal);
    ui.LblAwKalVal->setText(e.LblAwKalVal);
    ui.LblCntDs0bar->setText(e.LblCntDs0bar);
    ui.LblCntDs1000bar->setText(e.LblCntDs1000bar);
    // Nothing typed there could be converted to bar.
    const bool convertible = ctx_.state.parameterBlock.Kolbendurchmesser != 0;
    ui.EditAbschaltdruckMin->setReadOnly(!convertible);
    ui.EditAbschaltdruckMax->setReadOnly(!convertible);
}

void ParameterFeature::TakeParameterEdits()
{
    Ui::THauptDialog& ui = ctx_.ui;
    // Fields that are not taken back, such as the label texts, stay empty here; takeParameterEdits
    // does not read them.
    ParameterEdits e;
    for (const EditBinding& b : ParameterEditTable)
        if (b.takenBack)
            e.*b.text = (ui.*b.edit)->text();

    // takeParameterEdits changes e's switch-off texts in place. Each text that did not parse gets
    // a "Debug" box of its own, in the order returned.
    const QStringList debug = takeParameterEdits(ctx_.state.parameterBlock, e);
    for (const QString& text : debug)
        ctx_.prompts.message(QStringLiteral("Debug"), text, PromptIcon::Exclamation);
    // The switch-off edits show the text that was taken, with its comma replaced.
    if (ui.EditAbschaltdruckMin->text() != e.EditAbschaltdruckMin)
        setShownText(ui.EditAbschaltdruckMin, e.EditAbschaltdruckMin);
    if (ui.EditAbschaltdruckMax->text() != e.EditAbschaltdruckMax)
        setShownText(ui.EditAbschaltdruckMax, e.EditAbschaltdruckMax);
}

void ParameterFeature::reportTransfer(bool ok)
{
    ctx_.prompts.message(QStringLiteral("Info"),
                         LangText(ctx_.state.LanguageIndex, ok ? TextId::ParametersTransferred : TextId::ParametersNotTransferred),
                         ok ? PromptIcon::Information : PromptIcon::Exclamation);
}

void ParameterFeature::WriteParameterBlock()
{
    if (!ctx_.link.Connected)
        return;
    // Without a tool no message is shown at all.
    reportTransfer(writeParameterPages(ctx_.link, ctx_.state.parameterBlock));
}

void ParameterFeature::TS_ParameterShow()
{
    ReadParameterBlock();
    ShowParameterBlock();
}

void ParameterFeature::BtnReadParaClick()
{
    ReadParameterBlock();
    ShowParameterBlock();
}

void ParameterFeature::refuseNumber(const QString& caption, const QString& text, const DecimalRange& range)
{
    // The arguments fill the text's placeholders in this order: caption, typed text, minimum,
    // maximum.
    ctx_.prompts.message(QStringLiteral("Error"),
                         LangText(ctx_.state.LanguageIndex, TextId::InvalidNumber)
                             .arg(caption, text, range.minimum, range.maximum),
                         PromptIcon::Exclamation);
}

bool ParameterFeature::CheckDecimalEdits()
{
    Ui::THauptDialog& ui = ctx_.ui;
    // This is the diameter of the block as last read or taken, not the text in
    // EditKolbendurchmesser. takeParameterEdits converts the switch-off pressures with that same
    // earlier diameter, so the check and the conversion agree.
    const std::uint8_t diameter = ctx_.state.parameterBlock.Kolbendurchmesser;
    const struct {
        QLineEdit* edit;
        QLabel* caption;
        bool force;
    } edits[] = {
        {ui.EditRlz, ui.LabelRlz, false},
        {ui.EditMaxPz, ui.LabelMaxPz, false},
        {ui.EditMinUbattEinsch, ui.LabelMinUbattEinsch, false},
        {ui.EditMinUbattWarnung, ui.LabelMinUbattWarnung, false},
        // Without a piston diameter the switch-off edits are not taken at all.
        {ui.EditAbschaltdruckMin, ui.LabelAbschaltdruckMin, true},
        {ui.EditAbschaltdruckMax, ui.LabelAbschaltdruckMax, true},
    };
    for (const auto& e : edits) {
        // This skip matches takeParameterEdits, which does not read these edits when there is no
        // diameter.
        if (e.force && diameter == 0)
            continue;
        // The switch-off edits are taken with their comma replaced; the others as typed.
        const QString text = e.force ? withDecimalPoint(e.edit->text()) : e.edit->text();
        const bool ok = e.force ? checkedForceToPressure(text, diameter).has_value()
                                : checkedThousandths(text).has_value();
        if (ok)
            continue;
        // The message quotes the text as it stands in the edit, before any comma replacement.
        refuseNumber(e.caption->text(), e.edit->text(), e.force ? forceRange(diameter) : ThousandthsRange);
        // Checking stops at the first refused edit, so only that edit is named and focused; the
        // later edits are not checked.
        e.edit->setFocus();
        return false;
    }
    return true;
}

void ParameterFeature::BtnWriteParaClick()
{
    // Checking comes before the take, so a refused value leaves the block and the tool unchanged.
    if (!CheckDecimalEdits())
        return;
    TakeParameterEdits();
    WriteParameterBlock();
    // Reading back after the write shows what the tool holds. Without a tool the read does
    // nothing, and the show then displays the block as the edits were taken.
    ReadParameterBlock();
    ShowParameterBlock();
}

template <typename Change>
void ParameterFeature::changeOneField(Change change)
{
    if (!ctx_.link.Connected)
        return;
    // Only a fresh block is changed. If the read fails, the user is told nothing was transferred,
    // and neither the block nor the controls change.
    if (!ReadParameterBlock()) {
        reportTransfer(false);
        return;
    }
    change(ctx_.state.parameterBlock);
    // Showing before the write lets the controls hold the changed value while the transfer message
    // is up.
    ShowParameterBlock();
    WriteParameterBlock();
    // Shown again after the write, from the block as it then stands; no read-back happens here.
    ShowParameterBlock();
}

void ParameterFeature::BtnSetRlzClick()
{
    // Taken before the read, which shows the tool's old value in the same edit. A typo is refused
    // before anything goes to the tool: it would be written as 0 or as a wrapped 32-bit value.
    const QString text = ctx_.ui.EditRlzKunde->text();
    const std::optional<std::uint32_t> ms = checkedReturnTimeMs(text);
    if (!ms) {
        refuseNumber(LangText(ctx_.state.LanguageIndex, TextId::CapRuecklaufzeit), text, ReturnTimeRange);
        return;
    }
    // The value is captured by copy, so the lambda does not depend on text or ms.
    changeOneField([value = *ms](ParameterBlock& b) { b.Ruecklaufzeit = value; });
}

void ParameterFeature::BtnSetSnClick()
{
    // The serial is taken before changeOneField, because its ShowParameterBlock refills
    // EditMaschNr with the block's value. The capture by reference holds, since the lambda runs
    // before this function returns.
    const QString serial = ctx_.ui.EditMaschNr->text();
    changeOneField([&serial](ParameterBlock& b) { setSerialNumber(b, serial); });
}
