// The service page's record setters.
#include "service/ui/ServiceFeature.h"

#include "texts/Texte.h"
#include "ui/LengthLimitedEdit.h"
#include "ui/MainState.h"
#include "ui/TimerHold.h"
#include "archive/ArchiveStore.h"
#include "archive/Sync.h"
#include "link/Usbhidinterface.h"
#include "params/ParameterBlock.h"
#include "platform/Prompts.h"
#include "service/ServiceChecks.h"
#include "service/ui/Datetimedialog.h"
#include "status/ui/StatusFeature.h"
#include "ui_Main.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>


// Each button is wired to exactly one slot. Only the service-counter edit gets the focus filter,
// while all seven numeric edits go through limitTypingOnly.
ServiceFeature::ServiceFeature(MainContext& ctx, StatusFeature& status) : ctx_(ctx), status_(status)
{
    auto& ui = ctx_.ui;
    connect(ui.BtnFormatSD, &QPushButton::clicked, this, &ServiceFeature::BtnFormatSDClick);
    connect(ui.BtnSetDateTimeHersteller, &QPushButton::clicked, this, &ServiceFeature::BtnSetDateTimeHerstellerClick);
    connect(ui.BtnSetDateTimeKunde, &QPushButton::clicked, this, &ServiceFeature::BtnSetDateTimeKundeClick);
    connect(ui.BtnDeleteGarantie, &QPushButton::clicked, this, &ServiceFeature::BtnDeleteGarantieClick);
    connect(ui.BtnSetGarantie, &QPushButton::clicked, this, &ServiceFeature::BtnSetGarantieClick);
    connect(ui.BtnResetService, &QPushButton::clicked, this, &ServiceFeature::BtnResetServiceClick);
    connect(ui.BtnResetBsMotor, &QPushButton::clicked, this, &ServiceFeature::BtnResetBsMotorClick);
    connect(ui.BtnSetPz, &QPushButton::clicked, this, &ServiceFeature::BtnSetPzClick);
    // OnExit semantics: every loss of focus, whether or not the text changed.
    ui.EditServiceZaehler->installEventFilter(this);
    for (QLineEdit* edit : {ui.EditServiceZaehler, ui.EditPresszyklen, ui.EditGarantieStunde, ui.EditGarantieMinute,
                            ui.EditGarantieTag, ui.EditGarantieMonat, ui.EditGarantieJahr})
        limitTypingOnly(edit);
}

bool ServiceFeature::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed, so the edit still handles its own focus loss after the value has
    // been capped.
    if (watched == ctx_.ui.EditServiceZaehler && event->type() == QEvent::FocusOut)
        EditServiceZaehlerExit();
    return QObject::eventFilter(watched, event);
}

// Every confirmation on this page uses the title "Service" and a text from the table in the
// current language.
bool ServiceFeature::ask(int textId)
{
    // Every question here precedes changing or erasing the tool's records: No is the default.
    return ctx_.prompts.confirm(QStringLiteral("Service"), LangText(ctx_.state.LanguageIndex, textId));
}

void ServiceFeature::openDateTimeDialog()
{
    // The dialog is built on the stack with the shared link, clock and prompts, and it is
    // destroyed when this method returns.
    TDateTimeDlg dlg(&ctx_.window, ctx_.link, ctx_.clock, ctx_.prompts, ctx_.state.LanguageIndex);
    ctx_.prompts.execDialog(dlg);
}

void ServiceFeature::BtnFormatSDClick()
{
    const std::uint32_t lang = ctx_.state.LanguageIndex;
    QString question = LangText(lang, TextId::QuestionFormatStore);
    // The serial number is trimmed, so a serial made only of blanks counts as empty and skips
    // archiving.
    const QString serial = parameterText(ctx_.state.parameterBlock.MaschNr).trimmed();
    // With an archive, erasing loses nothing: what it lacks is copied first, and the question says
    // how much of the tool the archive holds.
    if (ctx_.archive && ctx_.link.Connected && !serial.isEmpty()) {
        // A failed or cancelled copy ends the click here: no question is asked and no format
        // command is sent.
        if (!syncBeforeErase(serial))
            return;
        // The count is read after the copy, so it includes the cycles that were just archived.
        question += QStringLiteral("\n\n") + LangText(lang, TextId::ArchiveFormatArchived).arg(ctx_.archive->cycleCount(serial));
    }
    if (ctx_.prompts.confirm(QStringLiteral("Service"), question))
        ctx_.link.CmdFormatStore();
}

bool ServiceFeature::syncBeforeErase(const QString& serial)
{
    const std::uint32_t lang = ctx_.state.LanguageIndex;
    // The monitor timer stays held for the whole copy, including the error message, and is
    // released when the method returns.
    TimerHold hold(ctx_.monitor);
    const auto progress = ctx_.prompts.progress(LangText(lang, TextId::ArchiveSyncCaption),
                                                LangText(lang, TextId::ArchiveSyncCaption),
                                                LangText(lang, TextId::Cancel));
    bool cancelled = false;
    Sync sync(ctx_.link, *ctx_.archive, ctx_.clock);
    // Cancelling is noticed in the progress callback: once step returns false the flag is set, and
    // Sync sees it at its next cancel check. Both lambdas capture locals by reference, which is
    // valid because run finishes inside this scope.
    sync.setProgress([&](const SyncProgress& p) {
        if (!progress->step(p.done, p.total))
            cancelled = true;
    });
    sync.setCancelCheck([&] { return cancelled; });
    const SyncResult result = sync.run(serial);
    // Only Complete allows the erase to go ahead. Every other result is reported and returns
    // false.
    if (result == SyncResult::Complete)
        return true;
    QString text = LangText(lang, TextId::ArchiveSyncIncomplete);
    // Only a store failure adds the archive's own error and location in front of the message. A
    // cancel or other incomplete result shows just the incomplete text.
    if (result == SyncResult::StoreFailed)
        text = archiveErrorText(ctx_.archive->lastError(), ctx_.archive->location(), lang) + QStringLiteral("\n\n") + text;
    ctx_.prompts.message(QStringLiteral("Service"), text, PromptIcon::Exclamation);
    return false;
}

void ServiceFeature::BtnSetDateTimeHerstellerClick()
{
    openDateTimeDialog();
}

void ServiceFeature::BtnSetDateTimeKundeClick()
{
    const auto& w = ctx_.state.WarrantyStart;
    // The check uses the warranty start held in the main state, not the contents of the edits.
    if (!warrantyRuns(w.day, w.month, w.year)) {
        ctx_.prompts.message(QStringLiteral("Info"), LangText(ctx_.state.LanguageIndex, TextId::ClockNeedsWarranty),
                             PromptIcon::Information);
        return;
    }
    openDateTimeDialog();
}

void ServiceFeature::BtnDeleteGarantieClick()
{
    if (ask(TextId::QuestionClearWarranty))
        ctx_.link.CmdClearWarranty();
    // Also after No: the edits may hold a half-typed date, and show the tool's again.
    status_.ShowWarrantyStart();
}

void ServiceFeature::BtnSetGarantieClick()
{
    auto& ui = ctx_.ui;
    // An invalid entry yields no value, and the short-circuit then skips the question, so nothing
    // is sent.
    const auto t = checkWarrantyInput(ui.EditGarantieStunde->text(), ui.EditGarantieMinute->text(),
                                      ui.EditGarantieTag->text(), ui.EditGarantieMonat->text(),
                                      ui.EditGarantieJahr->text());
    if (t && ask(TextId::QuestionSetDateTime))
        ctx_.link.CmdSetWarranty(t->hour, t->minute, t->day, t->month, t->year);
    // The edits are refreshed whether or not a value was sent.
    status_.ShowWarrantyStart();
}

void ServiceFeature::BtnResetServiceClick()
{
    // No refresh may overwrite the edit between reading it and sending it.
    TimerHold hold(ctx_.monitor);
    // The value to send is computed from the edit and the parameter block's service interval
    // before the question is asked.
    const std::uint32_t value =
        serviceCounterToSend(ctx_.ui.EditServiceZaehler->text(), ctx_.state.parameterBlock.ServiceIntervall);
    if (ask(TextId::QuestionServiceCounter))
        ctx_.link.CmdSetServiceCounter(static_cast<std::int32_t>(value));
}

void ServiceFeature::BtnResetBsMotorClick()
{
    if (ask(TextId::QuestionOperatingTime))
        ctx_.link.CmdSetOperatingTime(0);
}

void ServiceFeature::BtnSetPzClick()
{
    // No refresh may overwrite the edit between reading it and sending it.
    TimerHold hold(ctx_.monitor);
    // As with the service counter, the value is taken from the edit before the question, while the
    // timer is held.
    const std::uint32_t value = cycleCounterToSend(ctx_.ui.EditPresszyklen->text());
    if (ask(TextId::QuestionCycleCounter))
        ctx_.link.CmdSetCycleCounter(static_cast<std::int32_t>(value));
}

void ServiceFeature::EditServiceZaehlerExit()
{
    auto* edit = ctx_.ui.EditServiceZaehler;
    // The capped value is written back as a plain number, so the edit always shows what would be
    // sent.
    const std::uint32_t value = limitServiceCounter(edit->text(), ctx_.state.parameterBlock.ServiceIntervall);
    edit->setText(QString::number(value));
}
