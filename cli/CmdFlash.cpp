// flash: the firmware download without a dialog, for production lines that script it. The tool
// must already run its bootloader; the update log goes into the current directory as it does
// from the program's dialog.
#include "cli/Cli.h"

#include "link/Usbhidinterface.h"
#include "service/FirmwareDownload.h"
#include "sim/SimulatedTool.h"
#include "service/UpdateLog.h"

#include <QDir>
#include <cstdio>

int cmdFlash(CliArgs& args)
{
    if (args.args.size() != 1) {
        printError(QStringLiteral("usage: flash FILE"));
        return ExitUsage;
    }
    auto tool = openTool(args);
    if (!tool)
        return ExitFailure;
    if (tool->simulated) {
        // A simulated tool stands in for one brought into its bootloader by hand.
        tool->simulated->enterBootloader();
        tool->link->Close();
        if (!tool->link->Open(ToolVendorId, ToolProductId, 0)) {
            printError(QStringLiteral("the simulated tool did not come back in its bootloader"));
            return ExitFailure;
        }
    }

    const QString workDir = QDir::currentPath();
    UpdateLog log;
    if (!log.open(workDir))
        printError(QStringLiteral("cannot create %1 in %2; flashing without a log").arg(UpdateLog::FileName, workDir));

    DownloadObserver observer;
    observer.pageDone = [](int flashPage, bool ok) {
        std::printf("page %d %s\n", flashPage, ok ? "ok" : "failed");
        std::fflush(stdout);
    };
    // What the loader found wrong with the file (damaged or ignored records, data it will not
    // send) is for the person at the terminal too, not only for the log.
    const FwLogSink toLog = log.sink();
    const FwLogSink sink = [&toLog](const QString& line) {
        toLog(line);
        static const char* const Warnings[] = {"\tWarning", "\tRecordType", "\tData record", "\tAddress record",
                                               "\tNo data record", "\tError"};
        for (const char* w : Warnings)
            if (line.startsWith(QLatin1String(w)))
                printError(QStringLiteral("%1: %2").arg(UpdateLog::FileName, line.trimmed()));
    };
    HexImage image;
    QStringList unwritten;
    const bool ok =
        DownloadFirmware(*tool->link, *tool->clock, args.args[0], workDir, image, sink, observer, &unwritten);
    const bool logOpened = log.isOpen();
    const bool logWritten = log.close();
    if (logOpened && !logWritten)
        printError(QStringLiteral("the update log %1 was lost: %2").arg(log.path(), log.errorString()));
    for (const QString& file : unwritten)
        printError(QStringLiteral("could not write '%1'").arg(file));
    if (!ok) {
        printError(QStringLiteral("firmware download failed (see %1)").arg(UpdateLog::FileName));
        return ExitFailure;
    }
    std::printf("firmware transferred\n");
    // The tool has its firmware, but the run's record is incomplete: scripts must notice.
    return logWritten && unwritten.isEmpty() ? ExitOk : ExitFailure;
}
