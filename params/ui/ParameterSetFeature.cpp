// The parameter-set feature of the main window.
#include "params/ui/ParameterSetFeature.h"

#include "texts/Texte.h"
#include "ui/MainState.h"
#include "link/Usbhidinterface.h"
#include "params/ParameterSetFile.h"
#include "params/ParameterSetList.h"
#include "params/ui/ParameterFeature.h"
#include "params/ui/Selkennungdialog.h"
#include "platform/Prompts.h"
#include "ui_Main.h"

// Connects the parameter-set controls to the set logic and lends that logic the main window's
// block. MainBlockAccess only forwards to the shared ctx_.state.parameterBlock and to
// ParameterFeature's read, write and show. ListParameterSets fills the combo box and
// ctx_.state.ParameterSetPaths side by side, so a combo index is also an index into the paths. The
// write button turns the ticked boxes into ParameterSetOptions for writeParameterSet. Saving first
// takes the tab's edits into the block and then writes the file with the chosen identifier, while
// the checksum button recomputes a chosen file's "CS" in place; both report a failed write through
// reportUnwritten.
ParameterBlock& MainBlockAccess::currentBlock()
{
    return ctx_.state.parameterBlock;
}

bool MainBlockAccess::ReadParameterBlock()
{
    return params_.ReadParameterBlock();
}

void MainBlockAccess::WriteParameterBlock()
{
    params_.WriteParameterBlock();
}

void MainBlockAccess::ShowParameterBlock()
{
    params_.ShowParameterBlock();
}

ParameterSetFeature::ParameterSetFeature(MainContext& ctx, ParameterFeature& params)
    : ctx_(ctx), params_(params), access_(ctx, params)
{
    connect(ctx_.ui.BtnWriteParaSatz, &QPushButton::clicked, this, &ParameterSetFeature::BtnWriteParaSatzClick);
    connect(ctx_.ui.BtnSavePara, &QPushButton::clicked, this, &ParameterSetFeature::BtnSaveParaClick);
    connect(ctx_.ui.BtnCalcCs, &QPushButton::clicked, this, &ParameterSetFeature::BtnCalcCsClick);
}

void ParameterSetFeature::ListParameterSets()
{
    QComboBox& box = *ctx_.ui.CbConfigFiles;
    box.clear();
    const ParameterSetListing listing = listParameterSets(ctx_.paths.appDir);
    auto& paths = ctx_.state.ParameterSetPaths;
    // Clearing every slot first leaves no path from an earlier listing behind, including one past
    // the new entry count.
    paths.fill(QString());
    // Entries beyond the capacity of ParameterSetPaths are neither listed nor selectable.
    for (std::size_t i = 0; i < listing.entries.size() && i < paths.size(); ++i) {
        box.addItem(listing.entries[i].text);
        paths[i] = listing.entries[i].path;
    }
    box.setCurrentIndex(listing.selected);
}

TransferResult ParameterSetFeature::TransferParameterSet(const QString& path)
{
    // The leading :: calls the free function of the same name; without it the call would go back
    // into this member.
    return ::TransferParameterSet(access_, ctx_.prompts, ctx_.state.LanguageIndex, path);
}

void ParameterSetFeature::BtnWriteParaSatzClick()
{
    const int index = ctx_.ui.CbConfigFiles->currentIndex();
    const auto& paths = ctx_.state.ParameterSetPaths;
    // This covers an empty combo box (index -1) and a slot that ListParameterSets left empty.
    if (index < 0 || index >= static_cast<int>(paths.size()) || paths[static_cast<std::size_t>(index)].isEmpty())
        return;
    const Ui::THauptDialog& ui = ctx_.ui;
    ParameterSetOptions options;
    options.dateTime = ui.CbWriteParaDateTime->isChecked();
    options.delData = ui.CbWriteParaDelData->isChecked();
    options.delPz = ui.CbWriteParaDelPz->isChecked();
    options.delSz = ui.CbWriteParaDelSz->isChecked();
    options.delGarantie = ui.CbWriteParaDelGarantie->isChecked();
    options.delBsz = ui.CbWriteParaDelBsz->isChecked();
    writeParameterSet(access_, ctx_.link, ctx_.clock, ctx_.prompts, ctx_.state.LanguageIndex,
                      paths[static_cast<std::size_t>(index)], options);
}

void ParameterSetFeature::BtnSaveParaClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Speichern");
    request.initialDir = ctx_.paths.appDir;
    request.defaultExtension = QStringLiteral("TCF");
    request.fileName = QStringLiteral("*.tcf");
    const std::optional<QString> path = ctx_.prompts.saveFile(request);
    if (!path)
        return;
    TSelKennungDlg dialog(&ctx_.window);
    // The identifier is chosen after the file name, and the edits are taken only after that, so
    // cancelling either step leaves the current block untouched.
    const int kennung = ctx_.prompts.execDialog(dialog);
    // Escape or the close button: the technician wants nothing written.
    if (kennung == TSelKennungDlg::CancelResult)
        return;
    // Unlike the write button, no CheckDecimalEdits runs first. Seconds or volts edits that do not
    // parse show up only as the "Debug" boxes of TakeParameterEdits.
    params_.TakeParameterEdits();
    // The current block keeps its own identifier; only the file gets the chosen one.
    if (!ParameterSetFile(*path).saveFrom(ctx_.state.parameterBlock, static_cast<std::uint32_t>(kennung)))
        reportUnwritten(*path);
}

void ParameterSetFeature::BtnCalcCsClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Konfigurationsdatei laden");
    request.defaultExtension = QStringLiteral("TCF");
    request.fileName = QStringLiteral("*.tcf");
    const std::optional<QString> path = ctx_.prompts.openFile(request);
    if (!path)
        return;
    // The chosen file is loaded, and its checksum is computed from the keys as they stand and
    // written back as "CS".
    if (!ParameterSetFile(*path).writeChecksum())
        reportUnwritten(*path);
}

void ParameterSetFeature::reportUnwritten(const QString& path)
{
    ctx_.prompts.message(QStringLiteral("Error"), fileWriteFailedText(ctx_.state.LanguageIndex, path), PromptIcon::Error);
}
