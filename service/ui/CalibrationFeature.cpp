// The calibration feature of the main window.
#include "service/ui/CalibrationFeature.h"

#include "ui/MainState.h"
#include "platform/Prompts.h"
#include "service/Calibration.h"
#include "service/ui/Kaldsdialog.h"
#include "service/ui/Kalrundialog.h"
#include "ui_Main.h"

// block_ gives the sensor calibration dialog its way to read, write and show the parameter block.
CalibrationFeature::CalibrationFeature(MainContext& ctx, ParameterFeature& params)
    : ctx_(ctx), block_(ctx, params)
{
    connect(ctx_.ui.BtnKalRun, &QPushButton::clicked, this, &CalibrationFeature::BtnKalRunClick);
}

void CalibrationFeature::BtnKalRunClick()
{
    // The block is the one held in the state; no fresh read from the tool happens here.
    if (hasPressureSensor(ctx_.state.parameterBlock)) {
        TKalDsDlg dialog(&ctx_.window, ctx_.link, ctx_.prompts, block_, ctx_.state.LanguageIndex);
        // Each dialog lives only for this click, and its result is not used.
        ctx_.prompts.execDialog(dialog);
    } else {
        TKalRunDlg dialog(&ctx_.window, ctx_.link, ctx_.prompts, ctx_.state.LanguageIndex);
        ctx_.prompts.execDialog(dialog);
    }
}
