// The main window's form with the service and diary features bound to it, over a scripted tool:
// enough of the window for the service page's handlers, without the connection monitor running.
#pragma once

#include "params/ui/ParameterFeature.h"
#include "service/ui/DiaryFeature.h"
#include "service/ui/ServiceFeature.h"
#include "status/ui/StatusFeature.h"
#include "tests/support/TestBytes.h"
#include "tests/support/ui/FeatureForm.h"
#include "ui_Main.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <vector>

struct ServiceForm : FeatureForm<ScriptedHidPlatform> {
    QTimer* searchDevice = new QTimer(&window);
    // Whether the monitor's timer ran while each question was open.
    std::vector<bool> timerActiveAtQuestion;
    ParameterFeature params{ctx};
    StatusFeature status{ctx, params};
    ServiceFeature service{ctx, status};
    DiaryFeature diaries{ctx};

    ServiceForm()
    {
        searchDevice->setInterval(1000);
        searchDevice->start();
        ctx.monitor = searchDevice;
        prompts.whileOpen = [this](ScriptedPrompts::Kind kind) {
            if (kind == ScriptedPrompts::Kind::Question)
                timerActiveAtQuestion.push_back(searchDevice->isActive());
        };
        hid.echo = true;
        link.Open(ToolVendorId, ToolProductId, 0);
        // What the monitor does once the tool has been connected for a tick.
        for (QPushButton* b : {ui.BtnFormatSD, ui.BtnSetDateTimeKunde, ui.BtnSetDateTimeHersteller, ui.BtnDeleteGarantie,
                               ui.BtnSetGarantie, ui.BtnResetBsMotor, ui.BtnResetService, ui.BtnSetPz})
            b->setEnabled(true);
    }

    ScriptedPrompts& script() { return prompts; }

    // Requests with this code, in order.
    std::vector<Payload> sent(std::uint8_t code) const
    {
        std::vector<Payload> out;
        for (const auto& w : hid.written)
            if (w[0] == code)
                out.push_back(w);
        return out;
    }
};
