// The product's Prompts: real Qt message boxes, input boxes, file and print dialogs.
#pragma once

#include "platform/Prompts.h"

class QFileDialog;
class QPrintDialog;
class QWidget;

class QtPrompts final : public Prompts {
public:
    // parent: the window the dialogs are modal to (may be set later, once the main window exists).
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const QString& caption, const QString& text, PromptIcon icon) override;
    bool question(const QString& caption, const QString& text, PromptIcon icon = PromptIcon::Question) override;
    bool confirm(const QString& caption, const QString& text) override;
    int choose(const QString& caption, const QString& text, const QStringList& buttons, int defaultButton,
               int cancelButton) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& defaultText) override;
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;
    bool printDialog(QPagedPaintDevice& printer, const PrintDialogRequest& request) override;
    int execDialog(QDialog& dialog) override;
    std::unique_ptr<ProgressPrompt> progress(const QString& caption, const QString& text,
                                             const QString& cancelText) override;

private:
    QWidget* parent_;
};

// The print dialog for a request. Without otherOptionsEnabled it offers only the page range and
// the selection (as the request allows them) and the choice of printer. Qt has no option for the
// number of copies, the page set or the options tab, so those controls are found by the names Qt
// gives them and disabled each time the dialog is shown; a Qt whose dialog names them otherwise
// leaves them enabled, with the count of copies still set to one beforehand.
QPrintDialog* makeLimitedPrintDialog(QPagedPaintDevice& printer, const PrintDialogRequest& request, QWidget* parent);

// Sizes and dates in the file dialog's list in the program's language (the default locale), not
// the desktop's, which Qt's file list would use.
void localizeFileDialog(QFileDialog& dialog);
