// The diary pages: memo, write button, page show, shared progress bar.
#include "service/ui/DiaryFeature.h"

#include "texts/Texte.h"
#include "ui/MainState.h"
#include "link/Usbhidinterface.h"
#include "platform/Prompts.h"
#include "ui/TimerHold.h"
#include "ui_Main.h"

#include <QPointer>
#include <vector>

#include <QApplication>
#include <QFont>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextDocument>

namespace {
void setupMemo(QPlainTextEdit* memo)
{
    // Fixed pitch, so that columns typed into a diary stay lined up.
    QFont font = memo->font();
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    memo->setFont(font);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// While a diary is on its way the window stays alive (events are processed between chunks), so
// everything that could start another exchange is disabled, the monitor is held and the window
// refuses to close; each chunk's exchange stays complete.
class TransferScope {
public:
    TransferScope(MainContext& ctx, bool& transferring) : hold_(ctx.monitor), transferring_(transferring)
    {
        transferring_ = true;
        focus_ = QApplication::focusWidget();
        Ui::THauptDialog& ui = ctx.ui;
        for (QWidget* w : {static_cast<QWidget*>(ui.PageControl), static_cast<QWidget*>(ui.GroupBoxLanguage),
                           static_cast<QWidget*>(ui.Button1), static_cast<QWidget*>(ui.Button2)}) {
            if (w->isEnabled()) {
                w->setEnabled(false);
                disabled_.push_back(w);
            }
        }
    }
    ~TransferScope()
    {
        for (QWidget* w : disabled_)
            w->setEnabled(true);
        if (focus_)
            focus_->setFocus();
        transferring_ = false;
    }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

private:
    TimerHold hold_;
    bool& transferring_;
    std::vector<QPointer<QWidget>> disabled_;
    QPointer<QWidget> focus_;
};
}  // namespace

DiaryFeature::DiaryFeature(MainContext& ctx) : ctx_(ctx)
{
    auto& ui = ctx_.ui;
    setupMemo(ui.Kundentagebuch);
    setupMemo(ui.Servicetagebuch);
    connect(ui.BtnWriteKTB, &QPushButton::clicked, this, &DiaryFeature::BtnWriteKTBClick);
    connect(ui.BtnWriteSTB, &QPushButton::clicked, this, &DiaryFeature::BtnWriteSTBClick);
    connect(ui.PageControl, &QTabWidget::currentChanged, this, &DiaryFeature::pageChanged);
    currentPage_ = ui.PageControl->currentWidget();
}

void DiaryFeature::pageChanged(int index)
{
    QWidget* left = currentPage_;
    QWidget* shown = ctx_.ui.PageControl->widget(index);
    currentPage_ = shown;
    if (returning_)
        return;
    // Leaving a diary page with text that never reached the tool: the technician decides first,
    // and "keep editing" (or a write that did not go through) brings the page back.
    for (const DiaryKind kind : {DiaryKind::Customer, DiaryKind::Service}) {
        if (left != page(kind) || shown == left || !unwritten(kind))
            continue;
        if (settle(kind) == Settle::Discarded || !unwritten(kind))
            break;
        returning_ = true;
        ctx_.ui.PageControl->setCurrentWidget(left);
        returning_ = false;
        return;
    }
    if (shown == ctx_.ui.TS_KundenTagebuch)
        TS_KundenTagebuchShow();
    else if (shown == ctx_.ui.TS_ServiceTagebuch)
        TS_ServiceTagebuchShow();
}

QPlainTextEdit* DiaryFeature::memo(DiaryKind kind) const
{
    switch (kind) {
    case DiaryKind::Customer:
        return ctx_.ui.Kundentagebuch;
    case DiaryKind::Service:
        return ctx_.ui.Servicetagebuch;
    }
    return nullptr;
}

QWidget* DiaryFeature::page(DiaryKind kind) const
{
    return kind == DiaryKind::Service ? ctx_.ui.TS_ServiceTagebuch : ctx_.ui.TS_KundenTagebuch;
}

std::string DiaryFeature::memoBytes(DiaryKind kind) const
{
    // The raw text keeps no-break spaces, which the plain-text view would turn into blanks.
    return diaryBytesFromText(memo(kind)->document()->toRawText());
}

bool DiaryFeature::unwritten(DiaryKind kind) const
{
    const QPlainTextEdit* m = memo(kind);
    return m && memoBytes(kind) != synced_[index(kind)];
}

DiaryProgress DiaryFeature::progress() const
{
    QProgressBar* bar = ctx_.ui.ProgressBar;
    return {[bar](int minimum, int maximum) {
                // An empty range would turn the bar into a busy indicator that never stops.
                bar->setRange(minimum, maximum > minimum ? maximum : minimum + 1);
            },
            [bar](int position) {
                bar->setValue(position);
                // Between chunks: paint, move, answer the window manager (a long diary takes seconds).
                QCoreApplication::processEvents();
            }};
}

bool DiaryFeature::readFromTool(DiaryKind kind, std::string& bytes)
{
    TransferScope scope(ctx_, transferring_);
    return ::ReadDiary(ctx_.link, kind, bytes, progress());
}

void DiaryFeature::showInMemo(DiaryKind kind, const std::string& bytes)
{
    memo(kind)->setPlainText(diaryTextFromBytes(bytes));
    // In the memo's own form: a lone line feed from the tool comes back as CR LF.
    synced_[index(kind)] = memoBytes(kind);
}

DiaryFeature::Settle DiaryFeature::settle(DiaryKind kind)
{
    const std::uint32_t lang = ctx_.state.LanguageIndex;
    const int caption = kind == DiaryKind::Service ? TextId::TS_ServiceTagebuch : TextId::TS_KundenTagebuch;
    const QStringList buttons = {LangText(lang, TextId::DiaryWriteNow), LangText(lang, TextId::DiaryDiscard),
                                 LangText(lang, TextId::DiaryKeepEditing)};
    // Enter writes (nothing is lost), Escape keeps editing (nothing changes).
    switch (ctx_.prompts.choose(QStringLiteral("Service"),
                                LangText(lang, TextId::DiaryUnwrittenQuestion).arg(LangText(lang, caption)), buttons,
                                0, 2)) {
    case 0:
        WriteDiary(kind);
        return Settle::Written;
    case 1:
        showInMemo(kind, synced_[index(kind)]);
        return Settle::Discarded;
    default:
        return Settle::KeepEditing;
    }
}

bool DiaryFeature::ReadDiary(DiaryKind kind, ReadCause cause)
{
    QPlainTextEdit* m = memo(kind);
    if (!m || transferring_)
        return false;
    const std::size_t k = index(kind);
    if (unwritten(kind)) {
        // What the technician typed is on screen only: the tool's diary never replaces it unasked.
        std::string onTool;
        if (!readFromTool(kind, onTool))
            return false;
        const std::string typed = memoBytes(kind);
        const QString toolText = diaryTextFromBytes(onTool);
        const std::string toolBytes = diaryBytesFromText(toolText);
        if (toolBytes == typed) {
            synced_[k] = typed;
            return true;
        }
        // The tool still holds what was last read: nothing would be gained by asking.
        if (cause == ReadCause::PageShown && toolBytes == synced_[k])
            return true;
        // Measured from now on against this tool's diary.
        synced_[k] = toolBytes;
        switch (settle(kind)) {
        case Settle::Written:
        case Settle::KeepEditing:
            return true;
        case Settle::Discarded:
            break;
        }
        showInMemo(kind, onTool);
        return true;
    }
    m->clear();
    synced_[k].clear();
    std::string bytes;
    if (!readFromTool(kind, bytes))
        return false;
    showInMemo(kind, bytes);
    return true;
}

bool DiaryFeature::WriteDiary(DiaryKind kind)
{
    QPlainTextEdit* m = memo(kind);
    if (!m || transferring_)
        return false;
    const std::string bytes = memoBytes(kind);
    // Without a tool nothing is sent, and text that still waits for a write keeps waiting.
    const bool toTool = ctx_.link.Connected;
    DiaryWriteResult result;
    {
        TransferScope scope(ctx_, transferring_);
        result = ::WriteDiary(ctx_.link, kind, bytes, progress());
    }
    switch (result) {
    case DiaryWriteResult::Written:
        if (toTool)
            synced_[index(kind)] = bytes;
        return true;
    case DiaryWriteResult::TooLong:
        ctx_.prompts.message(QStringLiteral("Error"), LangText(ctx_.state.LanguageIndex, TextId::DiaryTooLong),
                             PromptIcon::Exclamation);
        return false;
    case DiaryWriteResult::Failed:
        ctx_.prompts.message(QStringLiteral("Error"), LangText(ctx_.state.LanguageIndex, TextId::DiaryWriteFailed),
                             PromptIcon::Error);
        return false;
    case DiaryWriteResult::UnknownKind:
        break;
    }
    return false;
}

bool DiaryFeature::settleBeforeClose()
{
    if (transferring_)
        return false;
    for (const DiaryKind kind : {DiaryKind::Customer, DiaryKind::Service}) {
        if (!unwritten(kind))
            continue;
        if (settle(kind) == Settle::Discarded)
            continue;
        if (unwritten(kind)) {
            // Kept: the technician goes on where the text is.
            returning_ = true;
            ctx_.ui.PageControl->setCurrentWidget(page(kind));
            returning_ = false;
            return false;
        }
    }
    return true;
}

void DiaryFeature::TS_KundenTagebuchShow()
{
    ReadDiary(DiaryKind::Customer);
}

void DiaryFeature::TS_ServiceTagebuchShow()
{
    ReadDiary(DiaryKind::Service);
}

void DiaryFeature::BtnWriteKTBClick()
{
    WriteDiary(DiaryKind::Customer);
}

void DiaryFeature::BtnWriteSTBClick()
{
    WriteDiary(DiaryKind::Service);
}
