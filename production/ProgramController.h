// Programming a controller board through its ROM serial bootloader: the line sequence on the
// serial port, then the bootloader library erases (or unprotects) the flash, downloads every
// element of the HEX image in 16-byte blocks and starts it. Widget-free: the page, the command
// line and the tests give it their clock, prompts, port and progress display.
#pragma once

#include "production/ControllerLibraries.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class Clock;
class Prompts;
class SerialPort;

// The serial port settings of section "Fertigung".
struct ControllerPort {
    int number = 1;    // "ComPortNr", low 8 bits
    QString device;    // "ComPortDevice": a device path that overrides COMn (empty: none)

    QString name() const { return QStringLiteral("COM%1").arg(number); }
    // What is opened: the device path if one is set, else the platform's device for COMn (empty
    // for a number no port has, such as 0).
    QString openName() const;
    // The port for a message: "COMn", with the device beside it where that is another name.
    QString displayName() const;
    // From the settings file (missing keys: COM1, no device).
    static ControllerPort fromSettings(const QString& iniPath);
};

struct ProgramRequest {
    QString hexPath;
    bool start = true;      // GO to the last element read
    bool unprotect = false; // "Unprotect": readout unprotect instead of the erase
    bool verify = false;    // read every block back and compare
};

struct ProgramContext {
    Clock& clock;
    Prompts& prompts;
    SerialPort& port;  // the program's own handling of the port: open, line sequence, close
    ControllerLibraries& libraries;
    ControllerPort portSettings;
    std::function<void(const QString&)> debugLine;                     // the debug page
    std::function<void(std::uint32_t min, std::uint32_t max)> progressRange;  // ProgressBarBl
    std::function<void(std::uint32_t position)> progress;
    std::function<void()> processEvents;
    std::function<void(const QString&)> report;  // one line per element and one for the start
    QString caption;  // of the message boxes; empty: ControllerMessageCaption()
    // What the bootloader library opens instead of the platform's port (the simulated bench);
    // null: the platform's.
    SerialPort* libraryPort = nullptr;
};

// The three HEX files of section "Fertigung".
struct ControllerHexFiles {
    QString blHexFn;   // USB bootloader, through the serial bootloader
    QString tstHexFn;  // test firmware, over USB after it
    QString appHexFn;  // series firmware, over USB
};

// What the production page is wired to besides the main window. The product passes none (the real
// serial port, the libraries where the program is installed); the simulation and tests pass their
// bench.
struct ControllerBench {
    SerialPort* port = nullptr;         // the adapter's serial port for the program; null: the real one
    SerialPort* libraryPort = nullptr;  // the same device as the bootloader library opens it
    QStringList libraryFolders;    // where the libraries are looked for; empty: the default folders
    ControllerHexFiles samples;    // simulation: the sample images used for HEX keys left empty
};

// The settings of section "Fertigung" that the production page reads.
struct ControllerSettings {
    ControllerPort port;
    ControllerHexFiles hex;  // at most 1023 characters each
    // Missing keys: COM1, no device, empty paths; a path left empty is taken from fallback.
    static ControllerSettings fromSettings(const QString& iniPath, const ControllerHexFiles& fallback = {});
};

// Time-outs the port is left with for the bootloader library: read interval, and per byte plus a
// constant for whole reads and writes (kept by Windows drivers for the next opener).
inline constexpr unsigned SerialReadIntervalMs = 500;
inline constexpr unsigned SerialMsPerByte = 50;
inline constexpr unsigned SerialTotalConstantMs = 2000;

inline constexpr std::uint32_t ControllerBlockSize = 16;
inline constexpr int ControllerBaud = 57600;
inline constexpr unsigned ControllerTimeoutConnectMs = 1000;
inline constexpr unsigned ControllerTimeoutBlockMs = 100;

// The caption of this Part's plain message boxes.
QString ControllerMessageCaption();

// Shows its own messages; false after any of them. The HEX image is read and checked before
// the port is touched, so a missing or unusable file leaves the board as it was.
bool ProgramController(ProgramContext& ctx, const ProgramRequest& request);

// The first line sequence: DTR and RTS set, DTR cleared, RTS cleared, 100 ms each (the board
// starts into its ROM bootloader). Skipped, with a debug line, on a port without modem lines.
void ControllerLineSequenceProgram(SerialPort& port, Clock& clock, const std::function<void(const QString&)>& debug);
// The second: DTR set with RTS clear, DTR cleared (the board restarts into its USB bootloader).
void ControllerLineSequenceRestart(SerialPort& port, Clock& clock, const std::function<void(const QString&)>& debug);
