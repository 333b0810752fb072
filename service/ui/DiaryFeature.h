// The customer and service diary pages: each memo is read from the tool when its page is shown
// and when a tool has just been connected, and written back by the page's button.
#pragma once

#include "ui/MainContext.h"
#include "service/Diary.h"

#include <QObject>
#include <array>

class QPlainTextEdit;

class DiaryFeature : public QObject {
    Q_OBJECT
public:
    explicit DiaryFeature(MainContext& ctx);

    MainContext& context() { return ctx_; }

    // Empties the memo, then fills it from the tool; false (memo empty) when the read fails.
    // A value that is no diary kind returns false and leaves everything alone.
    // A memo whose last write failed keeps its text: the tool's diary is read beside it, and when
    // it differs the user is asked (a "Service" question) whether to write the memo again.
    bool ReadDiary(DiaryKind kind);
    // Sends the memo to the tool; true also when there was nothing to send or no tool. A memo
    // longer than the tool can announce is refused with a message before anything is sent. A
    // write that breaks off is said, and the memo keeps its text until a write succeeds.
    bool WriteDiary(DiaryKind kind);
    // Whether the memo holds text whose write to the tool failed.
    bool unwritten(DiaryKind kind) const { return unwritten_[index(kind)]; }

public slots:
    void TS_KundenTagebuchShow();
    void TS_ServiceTagebuchShow();
    void BtnWriteKTBClick();
    void BtnWriteSTBClick();

private:
    static std::size_t index(DiaryKind kind) { return kind == DiaryKind::Service ? 1 : 0; }
    QPlainTextEdit* memo(DiaryKind kind) const;
    DiaryProgress progress() const;
    void pageChanged(int index);

    MainContext& ctx_;
    std::array<bool, 2> unwritten_{};
};
