// Status read-outs: the tool information block placed into the labels and edits of the main window.
#include "status/ui/StatusFeature.h"

#include "ui/MainState.h"
#include "link/Usbhidinterface.h"
#include "params/ui/ParameterFeature.h"
#include "platform/Clock.h"
#include "status/ToolInfoBlock.h"
#include "ui/LengthLimitedEdit.h"

#include "ui_Main.h"

namespace {
// The once-per-second refresh must not overwrite what the user is typing.
void setUnlessFocused(QLineEdit* edit, const QString& text)
{
    if (!edit->hasFocus())
        setShownText(edit, text);
}
}  // namespace

// The lambda compares the page widget rather than the index, so the status page's show handler
// runs on every switch to that page wherever its tab sits; pages is captured as a pointer because
// the lambda lives as long as the connection.
StatusFeature::StatusFeature(MainContext& ctx, ParameterFeature& params) : ctx_(ctx), params_(params)
{
    QTabWidget* pages = ctx_.ui.PageControl;
    connect(pages, &QTabWidget::currentChanged, this, [this, pages](int index) {
        if (pages->widget(index) == ctx_.ui.TS_MaschinenStatus)
            TS_MaschinenStatusShow();
    });
}

void StatusFeature::RefreshToolStatus()
{
    // Without a tool no exchange is attempted and every read-out keeps its last text.
    if (!ctx_.link.Connected)
        return;
    Payload reply{};
    if (!ctx_.link.CmdGetInfo(reply))
        return;
    // Labels get their text unconditionally, while each edit twin goes through setUnlessFocused,
    // so only the edits are protected from the refresh.
    const ToolInfoBlock info = ToolInfoBlock::decode(reply);
    Ui::THauptDialog& ui = ctx_.ui;
    MainState& state = ctx_.state;

    const QString clock = clockText(info);
    ui.LblDatum->setText(clock);
    ui.LblDatumHersteller->setText(clock);

    const QString cycles = counterText(info.CycleCount);
    ui.LblPresszyklen->setText(cycles);
    setUnlessFocused(ui.EditPresszyklen, cycles);

    // A service counter of 0 shows text 78 of the current language instead of "000000", in both
    // the label and the edit.
    const QString service = serviceCountText(info.ServiceCount, state.LanguageIndex);
    ui.LblServiceZaehler->setText(service);
    setUnlessFocused(ui.EditServiceZaehler, service);

    const QString motor = motorTimeText(info.MotorTimeMs);
    ui.LblBsMotorHersteller->setText(motor);
    ui.LblBsMotor->setText(motor);

    // The voltage is stored in the window state with the single-precision rounding
    // batteryVoltageFromMillivolts gives, then shown with one decimal, e.g. 12345 mV as "12.3V".
    state.BatteryVoltage = info.batteryVoltage();
    ui.LblUbatt->setText(batteryText(state.BatteryVoltage));

    ui.LblFehlermeldung->setText(errorWarningText(info.ErrorFlags, info.WarningFlags, state.LanguageIndex));

    // After the sign rule a raw 0xFFF6 yields -10, shown as "-10°C" and stored as -10.0f.
    const std::int32_t temperature = info.chipTemperature();
    state.ChipTemperature = static_cast<float>(temperature);
    ui.LblTemperatur->setText(temperatureText(temperature));

    // The warranty fields come from the window state as ShowWarrantyStart last stored them, not
    // from this reply; with no warranty date the label shows StartGarantie minus this reply's
    // CycleCount, e.g. 500 and 120 give 380.
    const WarrantyStartValue& w = state.WarrantyStart;
    ui.LblStartGarantie->setText(warrantyStatusText({w.day, w.month, w.year, w.hour, w.minute},
                                                    state.parameterBlock.StartGarantie, info.CycleCount));
}

void StatusFeature::ShowWarrantyStart()
{
    // A tool that does not answer its information request is not asked for the warranty either.
    Payload reply{};
    // The info reply itself is discarded; only its success gates the warranty request.
    if (!ctx_.link.CmdGetInfo(reply))
        return;
    WarrantyStartValue& w = ctx_.state.WarrantyStart;
    // The result of CmdGetWarranty is not tested: whatever lands in the state fields, the 255s of
    // a failed read included, is what the edits show.
    ctx_.link.CmdGetWarranty(w.day, w.month, w.year, w.hour, w.minute);
    const WarrantyEditTexts t = warrantyEditTexts({w.day, w.month, w.year, w.hour, w.minute}, ctx_.clock.now());
    Ui::THauptDialog& ui = ctx_.ui;
    // Unlike the refresh, this overwrites the edits even when one has the focus.
    setShownText(ui.EditGarantieStunde, t.stunde);
    setShownText(ui.EditGarantieMinute, t.minute);
    setShownText(ui.EditGarantieTag, t.tag);
    setShownText(ui.EditGarantieMonat, t.monat);
    setShownText(ui.EditGarantieJahr, t.jahr);
}

void StatusFeature::TS_MaschinenStatusShow()
{
    // The chart buttons are disabled before anything else, so every early return below leaves them
    // disabled.
    ctx_.ui.BtnSaveChart->setEnabled(false);
    ctx_.ui.BtnPrintChart->setEnabled(false);
    // The parameter block is re-read even when the following info request fails.
    params_.ReadParameterBlock();
    Payload reply{};
    if (!ctx_.link.CmdGetInfo(reply))
        return;
    const ToolInfoBlock info = ToolInfoBlock::decode(reply);
    // A tool that has never pressed has no cycle to show; the buttons stay disabled.
    if (info.CycleCount == 0)
        return;
    // With counter 42 the file name part of the path is "000042"; without a drawer the path is
    // built and nothing happens.
    if (drawCycleChart_)
        drawCycleChart_(latestCyclePath(info));
}
