// TInfoBox: a small yes/no notice that stays open without blocking; the caller polls Answer.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui { class TInfoBox; }

class TInfoBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int NoAnswer = 0;
    static constexpr int AnswerYes = 6;
    static constexpr int AnswerNo = 7;
    // The longest message kept; longer texts are cut.
    static constexpr int MaxInfoTextLength = 2047;

    TInfoBox(QWidget* owner, const QString& text);
    ~TInfoBox() override;

    void FormShow();
    void BtnJaClick() { Answer = AnswerYes; }
    void BtnNeinClick() { Answer = AnswerNo; }
    // The result a dismissed box carries (the cancel code the production steps test for).
    static constexpr int DismissedResult = 2;
    // Marks the box as cancelled without closing it; the caller closes it. Only a dismissed box
    // closes: a caller polling Answer must never wait behind a box nobody can see.
    void Dismiss()
    {
        dismissed_ = true;
        setResult(DismissedResult);
    }

    Ui::TInfoBox& ui() { return *ui_; }

    QString InfoText;
    int Answer = NoAnswer;

    // Esc answers no and leaves the box open.
    void reject() override { BtnNeinClick(); }

protected:
    void showEvent(QShowEvent* event) override;
    // The window's close button answers no; the box stays until it is dismissed.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::TInfoBox> ui_;
    bool dismissed_ = false;
};
