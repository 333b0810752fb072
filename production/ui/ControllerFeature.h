// Binds the production page's two programming buttons: the USB bootloader through the serial
// bootloader followed by the test firmware over USB, and the series firmware over USB after a
// restart through the adapter's serial lines.
#pragma once

#include "ui/MainContext.h"
#include "production/ControllerLibraries.h"
#include "production/ProgramController.h"

#include <QObject>
#include <QString>
#include <memory>

class FirmwareFeature;

class ControllerFeature : public QObject {
    Q_OBJECT
public:
    // The adapter's serial port waits this long after each line change, and the program this long
    // between two looks for the tool on USB.
    static constexpr int UsbPollMs = 100;
    static constexpr int UsbPollsAfterProgramming = 30;
    static constexpr int UsbPollsAfterRestart = 100;
    static constexpr int SettleAfterRestartMs = 2000;
    static constexpr int RockerBoxMs = 3000;
    static const QString RockerToTest;
    static const QString RockerToProgram;

    // firmware: runs the update dialog with a preset file after the programming. bench: the serial
    // port, library folders and sample images to use instead of the real ones (the simulation and
    // tests); null for the product. It must outlive the feature.
    ControllerFeature(MainContext& ctx, FirmwareFeature& firmware, const ControllerBench* bench = nullptr);
    ~ControllerFeature() override;

    // --- handlers ------------------------------------------------------------------------------
    void BtnBlProgClick();
    void BtnFwProgClick();

    // Programs hexPath through the serial bootloader with the page's "Unprotect" choice and
    // ProgressBarBl; shows its own messages; false after any of them.
    bool ProgramController(const QString& hexPath, bool start);
    // Sets or clears DTR, then RTS, on the open adapter port; false on a port without modem lines.
    bool SetModemLines(bool dtr, bool rts);

    // --- for tests -----------------------------------------------------------------------------
    ControllerLibraries& libraries() { return libraries_; }
    bool running() const { return running_; }

private:
    class Run;
    // Up to `polls` waits of UsbPollMs with the window alive (the monitor opens the tool
    // meanwhile); true as soon as the transport is connected.
    bool waitForTool(int polls);
    void debugLine(const QString& line);
    void message(const QString& text);
    // Frees the library now, or once a run in progress has ended.
    void freeLibrary();

    MainContext& ctx_;
    FirmwareFeature& firmware_;
    ControllerBench bench_;
    std::unique_ptr<SerialPort> ownPort_;
    SerialPort* port_ = nullptr;
    ControllerLibraries libraries_;
    std::uint32_t progressBase_ = 0;
    bool running_ = false;
    bool freeWhenDone_ = false;
};
