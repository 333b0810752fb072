// The customer and service diary pages: each memo is read from the tool when its page is shown
// and when a tool has just been connected, and written back by the page's button.
#pragma once

#include "ui/MainContext.h"
#include "service/Diary.h"

#include <QObject>
#include <array>
#include <string>

class QPlainTextEdit;
class QWidget;

class DiaryFeature : public QObject {
    Q_OBJECT
public:
    explicit DiaryFeature(MainContext& ctx);

    // Why a diary is read: its page was shown, or a tool has just been connected.
    enum class ReadCause { PageShown, ToolConnected };

    // Empties the memo, then fills it from the tool; false (memo empty) when the read fails.
    // A value that is no diary kind returns false and leaves everything alone.
    // A memo holding unwritten text is never replaced unasked: the tool's diary is read beside it.
    // On a page show it stays silently while the tool's diary is the one last read (or equals the
    // memo); otherwise, and after every connect, the user chooses to write it now, discard it
    // (the tool's diary is shown) or keep editing (the memo stays).
    bool ReadDiary(DiaryKind kind, ReadCause cause = ReadCause::PageShown);
    // Sends the memo to the tool; true also when there was nothing to send or no tool. A memo
    // longer than the tool can announce is refused with a message before anything is sent. A
    // write that breaks off is said, and the memo keeps its text until a write succeeds.
    bool WriteDiary(DiaryKind kind);
    // Whether the memo holds text that differs from what was last read from or written to the tool.
    bool unwritten(DiaryKind kind) const;
    // Before the window closes: the question for each memo with unwritten text. False when the
    // window must stay open (keep editing, a write that did not go through, a transfer running).
    bool settleBeforeClose();
    // True while a diary goes to or comes from the tool.
    bool transferring() const { return transferring_; }

public slots:
    void TS_KundenTagebuchShow();
    void TS_ServiceTagebuchShow();
    void BtnWriteKTBClick();
    void BtnWriteSTBClick();

private:
    enum class Settle { Written, Discarded, KeepEditing };
    static std::size_t index(DiaryKind kind) { return kind == DiaryKind::Service ? 1 : 0; }
    QPlainTextEdit* memo(DiaryKind kind) const;
    QWidget* page(DiaryKind kind) const;
    std::string memoBytes(DiaryKind kind) const;
    DiaryProgress progress() const;
    // The tool's diary without touching the memo, with the window kept alive meanwhile.
    bool readFromTool(DiaryKind kind, std::string& bytes);
    void showInMemo(DiaryKind kind, const std::string& bytes);
    // Asks what becomes of the memo's unwritten text and carries out the answer.
    Settle settle(DiaryKind kind);
    void pageChanged(int index);

    MainContext& ctx_;
    // The memo text as last read or written, in the tool's form; what "unwritten" is measured by.
    std::array<std::string, 2> synced_{};
    QWidget* currentPage_ = nullptr;
    bool returning_ = false;
    bool transferring_ = false;
};
