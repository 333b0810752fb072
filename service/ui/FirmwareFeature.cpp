// The firmware update from the service page.
#include "service/ui/FirmwareFeature.h"

#include "ui/MainState.h"
#include "ui/TimerHold.h"
#include "platform/Prompts.h"
#include "service/ui/Fwupdatedialog.h"

#include "ui_Main.h"

#include <QPushButton>
#include <QTimer>

FirmwareFeature::FirmwareFeature(MainContext& ctx) : ctx_(ctx)
{
    connect(ctx_.ui.BtnFwUpdate, &QPushButton::clicked, this, &FirmwareFeature::BtnFwUpdateClick);
}

int FirmwareFeature::RunUpdateDialog(const QString& presetHexPath)
{
    TFwUpdateDlg dialog(&ctx_.window, ctx_.link, ctx_.clock, ctx_.prompts, ctx_.state.LanguageIndex,
                        ctx_.paths.currentDir, presetHexPath);
    return ctx_.prompts.execDialog(dialog);
}

void FirmwareFeature::BtnFwUpdateClick()
{
    // The dialog opens the link itself; a monitor that was stopped stays stopped afterwards.
    TimerHold hold(ctx_.monitor);
    RunUpdateDialog(QString());
}
