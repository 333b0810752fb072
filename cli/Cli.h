// Shared pieces of pressdiag-cli: the parsed command line and opening the tool (real or simulated).
#pragma once

#include <QStringList>
#include <memory>
#include <optional>
#include <string>

class Clock;
class HidPlatform;
class TUsbHidInterface;
class SimulatedTool;
class ArchiveStore;
class ArchiveRecorder;

// Exit codes every command keeps to.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;  // tool missing, command failed, file unreadable
inline constexpr int ExitUsage = 2;

struct CliArgs {
    QString command;
    QStringList args;                 // everything after the command, options included
    std::optional<QString> simulate;  // --simulate[=SCENARIO] given before the command ("demo" default)
    QStringList simFaults;            // --sim-fault MODE[@N][:CODE], each already checked
    QString appDir;                   // --app-dir DIR: settings and archive; empty: the usual app folder
    QString archiveDb;                // --archive-db URL: the archive elsewhere than in the app folder
};

// A connected tool for the commands that need one.
struct CliTool {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<HidPlatform> platform;
    std::unique_ptr<TUsbHidInterface> link;
    SimulatedTool* simulated = nullptr;  // set when --simulate was given
    // What the command reads goes into the archive as well, unless [Archive] Enabled=0.
    std::unique_ptr<ArchiveStore> archive;
    std::unique_ptr<ArchiveRecorder> recorder;
    ~CliTool();
};

// Opens the simulated tool (--simulate) or the first real tool 16d0:0425. On failure writes a
// one-line reason to stderr and returns nullptr.
std::unique_ptr<CliTool> openTool(const CliArgs& args);

// Writes "pressdiag-cli: <text>" to stderr.
void printError(const QString& text);
// text, followed by ": <why the link failed>" when the last exchange of the tool's link failed.
QString withLinkFailure(const QString& text, const CliTool& tool);

// The app folder of the command line: --app-dir, else as the window chooses it.
QString cliAppDir(const CliArgs& args);
// Opens the archive as the settings in the app folder (or --archive-db) name it. nullptr after a
// message on stderr when it is turned off ([Archive] Enabled=0) or cannot be used.
std::unique_ptr<ArchiveStore> openCliArchive(const CliArgs& args);

// Command entry points; each returns an exit code.
int cmdInfo(CliArgs& args);
int cmdLs(CliArgs& args);
int cmdGet(CliArgs& args);
int cmdChecksum(CliArgs& args);
int cmdHexInfo(CliArgs& args);
int cmdFlash(CliArgs& args);
int cmdRender(CliArgs& args);
int cmdReport(CliArgs& args);
int cmdProgramController(CliArgs& args);
int cmdEolTest(CliArgs& args);
int cmdSync(CliArgs& args);
int cmdArchive(CliArgs& args);
// "archive trend SERIAL ...": args.args without the word "trend".
int cmdArchiveTrend(CliArgs& args);
// archive copy FROM TO [--quiet]: the arguments after "copy".
int cmdArchiveCopy(const QStringList& rest);
int cmdErase(CliArgs& args);
int cmdProtocol(CliArgs& args);
