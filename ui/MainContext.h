// What the main window's feature classes share: the window's state, its generated form, the
// injected services and the connection monitor they hold while a handler runs. Features that
// call into each other take one another by constructor reference, not through this context.
#pragma once

#include "platform/AppPaths.h"

class QWidget;
class Clock;
class Prompts;
class Shell;
class HidPlatform;
class TUsbHidInterface;
class ArchiveStore;
class ArchiveRecorder;
struct MainState;
namespace Ui { class THauptDialog; }

class QTimer;
struct ControllerBench;

// The services a main window is built on; the product passes real ones, tests fakes.
struct Services {
    HidPlatform& hid;
    Clock& clock;
    Prompts& prompts;
    Shell& shell;
    AppPaths paths;
    bool manufacturer = false;  // --manufacturer
    bool production = false;    // --production
    bool debug = false;         // --debug
    // The production page's serial port, libraries and sample images; null: the real ones.
    const ControllerBench* controllerBench = nullptr;
    bool reports = false;       // --reports
};

struct MainContext {
    QWidget& window;          // the THauptDialog, owner of every dialog
    Ui::THauptDialog& ui;     // generated from app/ui/Main.ui; controls carry their documented names
    MainState& state;
    TUsbHidInterface& link;
    Clock& clock;
    Prompts& prompts;
    Shell& shell;
    const AppPaths& paths;
    // The connection monitor's timer; handlers that must not be interrupted by a refresh hold it
    // (TimerHold). A form without a monitor leaves it null.
    QTimer* monitor = nullptr;
    // The PC's archive and what records into it; both null when [Archive] Enabled=0 or the archive
    // could not be opened.
    ArchiveStore* archive = nullptr;
    ArchiveRecorder* archiveRecorder = nullptr;
};
