// Message boxes take their button texts from Qt's own translations, which the main window
// switches with the program's language.
#include "app/ui/QtPrompts.h"

#include "ui/EditStart.h"

#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Maps the program's prompt icons to Qt's; None, and any value the switch does not name, falls
// through to NoIcon.
QMessageBox::Icon toIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Exclamation: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Each empty field of the request leaves Qt's own default. Example: fileName "*.tcf" with an empty
// filter makes "*.tcf" the filter and preselects no file. With filter "Data (*.dat)" the pattern
// is dropped and that filter stays.
void prepare(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setWindowTitle(request.title);
    if (!request.initialDir.isEmpty())
        dialog.setDirectory(request.initialDir);
    if (!request.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(request.filter);
    // A proposed name that is a pattern ("*.tcf") acts as the filter, as in the native dialogs.
    if (request.fileName.contains(QLatin1Char('*')) || request.fileName.contains(QLatin1Char('?'))) {
        if (request.filter.isEmpty())
            dialog.setNameFilter(request.fileName);
    } else if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
}

// Qt's file list writes sizes and dates in the desktop's locale; the program's language decides.
class LocalizedFileModel final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only display texts from a QFileSystemModel source are rewritten. Column 1, the size, goes
    // through the default QLocale's data-size format, except for folders. Column 3, the modified
    // time, uses its short date format. Other roles, other columns and empty cells pass through
    // unchanged.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant shown = QIdentityProxyModel::data(index, role);
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // qobject_cast yields null when the source is some other model, so its texts are passed on
        // as they are.
        if (role != Qt::DisplayRole || !files || shown.toString().isEmpty())
            return shown;
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case 1: return info.isDir() ? shown : QVariant(QLocale().formattedDataSize(info.size()));
        case 3: return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
        default: return shown;
        }
    }
};

// Runs a modal open or save dialog and returns the first selected path, or nullopt when it is
// cancelled or nothing is selected. Open mode accepts only existing files.
std::optional<QString> runFileDialog(QWidget* parent, const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(parent);
    localizeFileDialog(dialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Saving overwrites without asking, as the program always did.
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    prepare(dialog, request);
    // Qt's list starts with columns of fixed widths that cut long names, sizes and dates.
    dialog.setViewMode(QFileDialog::Detail);
    // The list is found by the object name Qt's own dialog gives it; when no such child exists,
    // the columns keep Qt's widths.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        // The name column takes all spare width and the rest fit their contents, so no column is
        // cut.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // expandedTo keeps the larger value in each dimension: a hint of 600x500 gives 820x500.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(820, 460)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

// The proxy is a child of the dialog and is deleted with it. Dialogs built elsewhere call this to
// get the same localized sizes and dates.
void localizeFileDialog(QFileDialog& dialog)
{
    dialog.setProxyModel(new LocalizedFileModel(&dialog));
}

void QtPrompts::message(const QString& caption, const QString& text, PromptIcon icon)
{
    QMessageBox box(toIcon(icon), caption, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool QtPrompts::question(const QString& caption, const QString& text, PromptIcon icon)
{
    QMessageBox box(toIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent_);
    // Enter answers Yes; No, Escape or closing the box all return false.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool QtPrompts::confirm(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent_);
    // Unlike question, the icon is fixed and No is both default and escape button, so Enter and
    // Escape both decline.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Adds one button per text and returns the index of the one clicked. A default or cancel index out
// of range is simply not applied. A close that hits no listed button returns cancelButton as
// passed, even -1. Example: {"Save","Discard","Cancel"} with cancel 2: Escape gives 2, Discard
// gives 1.
int QtPrompts::choose(const QString& caption, const QString& text, const QStringList& buttons, int defaultButton,
                      int cancelButton)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent_);
    std::vector<QPushButton*> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // The cancel button is the one Escape and the close button press; its role says so.
        const auto role = i == cancelButton ? QMessageBox::RejectRole : QMessageBox::ActionRole;
        added.push_back(box.addButton(buttons[i], role));
    }
    if (defaultButton >= 0 && defaultButton < static_cast<int>(added.size()))
        box.setDefaultButton(added[static_cast<std::size_t>(defaultButton)]);
    if (cancelButton >= 0 && cancelButton < static_cast<int>(added.size()))
        box.setEscapeButton(added[static_cast<std::size_t>(cancelButton)]);
    box.exec();
    const auto it = std::find(added.begin(), added.end(), box.clickedButton());
    return it == added.end() ? cancelButton : static_cast<int>(it - added.begin());
}

std::optional<QString> QtPrompts::inputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    bool ok = false;
    // ok is false only on cancel, so an accepted empty text still returns an empty string rather
    // than nullopt.
    const QString text = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPrompts::openFile(const FileDialogRequest& request)
{
    return runFileDialog(parent_, request, false);
}

std::optional<QString> QtPrompts::saveFile(const FileDialogRequest& request)
{
    return runFileDialog(parent_, request, true);
}

bool QtPrompts::printDialog(QPagedPaintDevice& device, const PrintDialogRequest& request)
{
    // A null dialog means the device is not a QPrinter; that is reported like a cancel.
    std::unique_ptr<QPrintDialog> dialog(makeLimitedPrintDialog(device, request, parent_));
    if (!dialog)
        return false;
    return dialog->exec() == QDialog::Accepted;
}

// Print dialog that greys out copies, collation, page sets, page entry, printer properties and the
// options tab. Each control is looked up by its object name, and names that are not found are
// skipped.
class LimitedPrintDialog final : public QPrintDialog {
public:
    using QPrintDialog::QPrintDialog;
    // Qt brings its controls up to date as the dialog is shown: the limits go on afterwards.
    void setVisible(bool visible) override
    {
        // Limits go on after each showing, because Qt resets the controls as it shows the dialog.
        QPrintDialog::setVisible(visible);
        if (visible)
            limit();
    }

private:
    void limit()
    {
        // The number of copies and its group (collation, reverse order): one copy only.
        if (auto* copies = findChild<QSpinBox*>(QStringLiteral("copies"))) {
            copies->setValue(1);
            copies->setEnabled(false);
            // The group check stops the whole dialog from being disabled when the spin box sits
            // directly on it.
            if (QWidget* group = copies->parentWidget(); group && group != this)
                group->setEnabled(false);
        }
        for (const char* name : {"collate", "reverse", "pageSetCombo", "pagesRadioButton", "pagesLineEdit", "properties"})
            if (auto* w = findChild<QWidget*>(QLatin1String(name)))
                w->setEnabled(false);
        // The options tab: colour mode and two-sided printing.
        if (auto* tabs = findChild<QTabWidget*>(QStringLiteral("tabs")))
            if (auto* options = findChild<QWidget*>(QStringLiteral("optionsTab")))
                tabs->setTabEnabled(tabs->indexOf(options), false);
    }
};

// Returns a new dialog that the caller owns, or null when the device is not a printer. The page
// bounds and the from/to range come from the request in both modes.
QPrintDialog* makeLimitedPrintDialog(QPagedPaintDevice& device, const PrintDialogRequest& request, QWidget* parent)
{
    auto* printer = dynamic_cast<QPrinter*>(&device);
    if (!printer)
        return nullptr;
    QPrintDialog* dialog = request.otherOptionsEnabled ? new QPrintDialog(printer, parent)
                                                       : new LimitedPrintDialog(printer, parent);
    QAbstractPrintDialog::PrintDialogOptions options = dialog->options();
    if (!request.otherOptionsEnabled) {
        // Printing to a PDF file stays: on a machine without a print server it is the only printer.
        options = QAbstractPrintDialog::PrintToFile;
        printer->setCopyCount(1);
    }
    options.setFlag(QAbstractPrintDialog::PrintPageRange, request.pageRangeEnabled);
    options.setFlag(QAbstractPrintDialog::PrintSelection, request.selectionEnabled);
    dialog->setOptions(options);
    dialog->setMinMax(request.minPage, request.maxPage);
    printer->setFromTo(request.fromPage, request.toPage);
    return dialog;
}

int QtPrompts::execDialog(QDialog& dialog)
{
    // Applied to the dialog before its modal loop starts, for every dialog run through here.
    showProgramTextsFromTheirStart(dialog);
    return dialog.exec();
}

namespace {
// A job shorter than this shows no window at all.
constexpr int ProgressDelayMs = 400;

// Progress window that appears only if the job is still running after ProgressDelayMs. Auto reset
// and auto close are off, so reaching the maximum neither hides nor clears it. It stays until the
// object is destroyed.
class ProgressWindow final : public ProgressPrompt {
public:
    // The range starts at 0 to 1 and takes its real size on the first step.
    ProgressWindow(QWidget* parent, const QString& caption, const QString& text, const QString& cancelText)
        : dialog_(text, cancelText, 0, 1, parent)
    {
        dialog_.setWindowTitle(caption);
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(ProgressDelayMs);
        dialog_.setAutoReset(false);
        dialog_.setAutoClose(false);
        dialog_.setValue(0);
    }
    bool step(int done, int total) override
    {
        // A total of zero or less becomes 1, so the range is never empty. step(5, 0) sets the
        // maximum to 1 and the value to 1, while step(3, 10) shows 3 of 10.
        if (dialog_.maximum() != std::max(1, total))
            dialog_.setMaximum(std::max(1, total));
        // setValue runs the event loop once the window is up, so the cancel button answers.
        dialog_.setValue(std::clamp(done, 0, dialog_.maximum()));
        // Once Cancel has been pressed this returns false on every later step; stopping the job is
        // left to the caller.
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};
}  // namespace

// The caller owns the returned window, and the progress dialog goes away when it is destroyed.
std::unique_ptr<ProgressPrompt> QtPrompts::progress(const QString& caption, const QString& text,
                                                    const QString& cancelText)
{
    return std::make_unique<ProgressWindow>(parent_, caption, text, cancelText);
}
