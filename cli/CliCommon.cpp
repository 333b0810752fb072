// Opening the tool for pressdiag-cli: the simulated one with --simulate, otherwise the first real
// tool through hidapi.
#include "cli/Cli.h"

#include "archive/ArchiveRecorder.h"
#include "archive/ArchiveSettings.h"
#include "archive/ArchiveStore.h"
#include "link/Usbhidinterface.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/HidapiPlatform.h"
#include "sim/SimHidPlatform.h"
#include "sim/SimulatedTool.h"

#include "texts/Texte.h"

#include <cstdio>

// The store goes last because openTool built the recorder on *archive, so the recorder must be
// gone before the store it writes to.
CliTool::~CliTool()
{
    // The transport closes its handle through the platform, so it goes first; it reports the close
    // to the recorder, which goes after it.
    link.reset();
    platform.reset();
    recorder.reset();
    archive.reset();
}

// AppPaths::forRunningProgram picks the folder from --app-dir; when that is empty it chooses the
// folder as the window does.
QString cliAppDir(const CliArgs& args)
{
    return AppPaths::forRunningProgram(args.appDir).appDir;
}

// Reads the [Archive] settings from the ini of the app folder, with --archive-db passed as the
// location override. A turned-off archive and a store that will not open both end in one stderr
// message and nullptr.
std::unique_ptr<ArchiveStore> openCliArchive(const CliArgs& args)
{
    const QString appDir = cliAppDir(args);
    const ArchiveSettings settings = readArchiveSettings(AppPaths::forRunningProgram(args.appDir).iniPath(), appDir,
                                                         args.archiveDb);
    if (!settings.enabled) {
        printError(QStringLiteral("the archive is turned off ([Archive] Enabled=0 in the settings)"));
        return nullptr;
    }
    ArchiveError error = ArchiveError::None;
    QString detail;
    auto store = ArchiveStore::open(settings.location, &error, &detail);
    // The archive's error text can span lines; newlines become spaces so the message stays one
    // stderr line, and the detail is added as " (detail)" only when the store gave one.
    if (!store)
        printError(archiveErrorText(error, settings.location, LangEnglish).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                   (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
    return store;
}

void printError(const QString& text)
{
    // toLocal8Bit converts the text to the local 8-bit encoding, which is what fprintf writes to
    // the terminal.
    std::fprintf(stderr, "pressdiag-cli: %s\n", text.toLocal8Bit().constData());
}

// The clock is made first because the simulated platform, the link and the recorder all take it.
// An unknown scenario returns before any platform exists. The recorder is attached to the link
// before Open runs.
std::unique_ptr<CliTool> openTool(const CliArgs& args)
{
    auto tool = std::make_unique<CliTool>();
    tool->clock = std::make_unique<SystemClock>();
    if (args.simulate) {
        const auto scenario = parseSimScenario(args.simulate->toStdString());
        if (!scenario) {
            printError(QStringLiteral("unknown simulation scenario '%1' (demo, v2, sensor, new, board)").arg(*args.simulate));
            return nullptr;
        }
        auto sim = std::make_unique<SimHidPlatform>(*tool->clock);
        // simulated points at a tool held by sim; moving the unique_ptr into platform keeps the
        // same SimHidPlatform object, so tool->platform now owns what the pointer refers to.
        tool->simulated = &sim->addTool(*scenario);
        tool->platform = std::move(sim);
    } else {
        tool->platform = std::make_unique<HidapiPlatform>();
    }
    tool->link = std::make_unique<TUsbHidInterface>(*tool->platform, *tool->clock);
    // Recording is a side effect: an archive that is off or unusable leaves the command as it was.
    const ArchiveSettings settings = readArchiveSettings(AppPaths::forRunningProgram(args.appDir).iniPath(),
                                                         cliAppDir(args), args.archiveDb);
    if (settings.enabled) {
        ArchiveError error = ArchiveError::None;
        // Unlike openCliArchive, no detail is asked for here, so this message is the error text
        // alone.
        tool->archive = ArchiveStore::open(settings.location, &error);
        if (tool->archive) {
            tool->recorder = std::make_unique<ArchiveRecorder>(*tool->archive, *tool->clock);
            // The location is captured by value, so the sink does not refer to settings, which
            // ends when openTool returns.
            const QString location = settings.location;
            tool->recorder->setErrorSink([location](ArchiveError e) {
                printError(QStringLiteral("not recorded: ") +
                           archiveErrorText(e, location, LangEnglish).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            });
            tool->link->setReadObserver(tool->recorder.get());
        } else {
            printError(QStringLiteral("not recorded: ") +
                       archiveErrorText(error, settings.location, LangEnglish).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
    }
    // On failure the returned nullptr destroys tool, whose destructor releases link, platform,
    // recorder and archive in its order.
    if (!tool->link->Open(ToolVendorId, ToolProductId, 0)) {
        printError(QStringLiteral("no tool found (USB HID 16d0:0425); is it plugged in and readable (udev rule)?"));
        return nullptr;
    }
    return tool;
}
