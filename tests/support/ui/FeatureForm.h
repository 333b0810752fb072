// The main window's form with a context around it, over a tool on a fake clock: what the tests of a
// page's features share. A page's fixture derives from it and adds its features (and the tool it
// wants); the handlers then run exactly as in the program, without the connection monitor.
#pragma once

#include "link/Usbhidinterface.h"
#include "sim/SimHidPlatform.h"
#include "tests/support/ScriptedHidPlatform.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/ui/MainForm.h"
#include "ui/MainContext.h"
#include "ui/MainState.h"

#include <QDateTime>

// Hid is SimHidPlatform (a simulated tool the fixture adds) or ScriptedHidPlatform (one tool with
// scripted replies).
template <class Hid>
struct FeatureForm : MainForm {
    FakeClock clock;
    Hid hid;
    ScriptedPrompts prompts;
    NoShell shell;
    AppPaths paths;
    TUsbHidInterface link{hid, clock};
    MainState state;
    MainContext ctx{window, ui, state, link, clock, prompts, shell, paths, nullptr};

    explicit FeatureForm(const QDateTime& start = FakeClock().now()) : clock(start), hid(makeHid(clock)) {}

private:
    static Hid makeHid(FakeClock& clock)
    {
        if constexpr (std::is_same_v<Hid, ScriptedHidPlatform>)
            return ScriptedHidPlatform::withTool();
        else
            return Hid(clock);
    }
};
