// program-controller: a controller board programmed through its serial bootloader from the
// command line, as the production page does it, for production lines and scripts.
#include "cli/Cli.h"

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/serial/PosixSerialPort.h"
#include "production/ProgramController.h"
#include "sim/SimProductionBench.h"

#include <cstdio>

namespace {

// Messages go to stderr; nothing here asks questions.
class StderrPrompts final : public Prompts {
public:
    // Messages are printed to stderr rather than shown, so stdout carries only the lines of the
    // second progress callback below.
    void message(const QString&, const QString& text, PromptIcon) override { printError(text); }
    // Every question is printed and answered no, so a step that needs a confirmation is declined
    // instead of waiting for an answer nobody can give.
    bool question(const QString&, const QString& text, PromptIcon) override
    {
        printError(text);
        return false;
    }
    // Input boxes, file dialogs, print dialogs and modal dialogs all come back as cancelled (no
    // value, false or 0), as there is no display to show them on.
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest&) override { return std::nullopt; }
    bool printDialog(QPagedPaintDevice&, const PrintDialogRequest&) override { return false; }
    int execDialog(QDialog&) override { return 0; }
};

const char* Usage =
    "usage: program-controller [--port DEVICE] [--unprotect] [--no-start] [--verify] "
    "[--fault silent|wrong-sync|nack-write|slow-erase] FILE.hex";

}  // namespace

int cmdProgramController(CliArgs& args)
{
    ProgramRequest request;
    QString port, fault;
    QString file;
    // Flags may come in any order. A flag that takes a value consumes the next argument. Anything
    // unmatched ends parsing with the usage text: an unknown flag, a second file, or --port or
    // --fault given last.
    for (int i = 0; i < args.args.size(); ++i) {
        const QString& a = args.args[i];
        // --fault is only accepted when simulating; without simulation it falls through to the
        // usage error.
        if (a == "--port" && i + 1 < args.args.size())
            port = args.args[++i];
        else if (a == "--fault" && i + 1 < args.args.size() && args.simulate)
            fault = args.args[++i];
        else if (a == "--unprotect")
            request.unprotect = true;
        else if (a == "--no-start")
            request.start = false;
        else if (a == "--verify")
            request.verify = true;
        else if (!a.startsWith("--") && file.isEmpty())
            file = a;
        else {
            printError(QString::fromLatin1(Usage));
            return ExitUsage;
        }
    }
    // Maps each --fault name to the simulated controller fault and its byte argument. Only
    // nack-write carries one, STBL_CMD_WRITE_MEMORY, which is passed on as setFault's second
    // value.
    const std::pair<const char*, std::pair<SimControllerFault, std::uint8_t>> faults[] = {
        {"silent", {SimControllerFault::Silent, 0}},
        {"wrong-sync", {SimControllerFault::WrongSync, 0}},
        {"nack-write", {SimControllerFault::NackCommand, STBL_CMD_WRITE_MEMORY}},
        {"slow-erase", {SimControllerFault::SlowErase, 0}},
    };
    std::optional<std::pair<SimControllerFault, std::uint8_t>> chosen;
    for (const auto& [name, f] : faults)
        if (fault == QLatin1String(name))
            chosen = f;
    // A missing file is a usage error, and so is a fault name that is not in the table. An empty
    // fault string means no fault was asked for.
    if (file.isEmpty() || (!fault.isEmpty() && !chosen)) {
        printError(QString::fromLatin1(Usage));
        return ExitUsage;
    }
    request.hexPath = file;

    SystemClock clock;
    StderrPrompts prompts;
    ControllerLibraries libraries;
    // The settings file the program itself uses, in the same app folder (the per-user folder for an
    // installed package, where nothing beside /usr/bin can be read).
    AppPaths paths = AppPaths::forRunningProgram();
    paths.executableName = QStringLiteral("pressdiag");
    ControllerPort settings = ControllerPort::fromSettings(paths.iniPath());
    // --port overrides only the device; the rest of the settings stay as the file gives them.
    if (!port.isEmpty())
        settings.device = port;

    // The simulation: a blank board behind a USB serial adapter, at the line's own pace.
    std::unique_ptr<SimProductionBench> bench;
    // Without simulation the real serial device is used, and the library port stays nullptr.
    PosixSerialPort platformPort;
    SerialPort* serial = &platformPort;
    SerialPort* libraryPort = nullptr;
    if (args.simulate) {
        bench = std::make_unique<SimProductionBench>(clock, nullptr, true);
        // The fault is set on the bench's controller before ProgramController runs, so it is in
        // effect from the first exchange.
        if (chosen)
            bench->controller().setFault(chosen->first, chosen->second);
        serial = &bench->programPort();
        libraryPort = &bench->libraryPort();
    }
    // The first line callback writes to stderr and the second to stdout; the empty braces leave
    // the other hooks unset.
    ProgramContext ctx{clock, prompts, *serial, libraries, settings,
                       [](const QString& line) { std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData()); },
                       {}, {}, {},
                       [](const QString& line) { std::printf("%s\n", line.toLocal8Bit().constData()); },
                       {}, libraryPort};
    const bool ok = ProgramController(ctx, request);
    // Clears the library's serial port before returning, but only when the libraries were loaded.
    // Otherwise it would keep pointing at platformPort or at the bench's port, both of which are
    // destroyed when this function returns.
    if (libraries.loaded())
        libraries.stbl.STBL_SetSerialPort(nullptr);
    // Flushed so every stdout line is written out before the exit code is returned.
    std::fflush(stdout);
    return ok ? ExitOk : ExitFailure;
}
