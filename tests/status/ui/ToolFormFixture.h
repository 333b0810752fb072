// The main window's form with the status and parameter features bound to it, over a simulated
// tool on the fake clock: the handlers run exactly as in the program, without the connection monitor.
#pragma once

#include "params/ui/ParameterFeature.h"
#include "status/ui/StatusFeature.h"
#include "tests/support/ui/FeatureForm.h"
#include "ui_Main.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

struct ToolForm : FeatureForm<SimHidPlatform> {
    SimulatedTool& tool;
    ParameterFeature params{ctx};
    StatusFeature status{ctx, params};
    QStringList drawn;  // paths handed to the chart

    explicit ToolForm(SimScenario scenario = SimScenario::V2)
        : FeatureForm(QDateTime(QDate(2026, 3, 4), QTime(8, 7, 6))), tool(hid.addTool(scenario))
    {
        tool.setCycleRecording(false);
        status.setCycleChartDrawer([this](const QString& path) { drawn << path; });
        link.Open(ToolVendorId, ToolProductId, 0);
        // What the monitor does once the tool has been connected for a tick.
        ui.BtnSetRlz->setEnabled(true);
        ui.BtnSetSn->setEnabled(true);
    }
    // Puts a line edit under the keyboard focus the way a click would.
    void focus(QWidget* w)
    {
        window.show();
        window.activateWindow();
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    std::vector<std::uint8_t> codes() const { return tool.receivedCodes(); }
};
