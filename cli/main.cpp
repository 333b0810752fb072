// pressdiag-cli: global options, then one command from the table below.
#include "cli/Cli.h"
#include "sim/SimulatedTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <functional>

namespace {
// One row of the command table: name is matched exactly against the first argument that is not a
// global option, usage is the text usage() prints, run's return value becomes the process exit
// code, and needsGui picks QGuiApplication over QCoreApplication.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(CliArgs&);
    bool needsGui;  // painting with fonts needs a QGuiApplication
};

// One line per command.
const Command Commands[] = {
    {"info", "info                      tool versions, live state, warranty and parameter block", cmdInfo, false},
    {"ls", "ls PATTERN                names on the tool's data store matching PATTERN", cmdLs, false},
    {"get", "get PATH OUT              copy a file of the tool's data store to OUT", cmdGet, false},
    {"hex-info", "hex-info FILE             image end and flash pages a firmware HEX file would send", cmdHexInfo, false},
    {"flash", "flash FILE                download a firmware HEX file into the tool's bootloader", cmdFlash, false},
    {"checksum", "checksum FILE [--write | --check]   a parameter set's checksum and its own CS; --write stores it as CS; --check exits 3 on a mismatch", cmdChecksum, false},
    {"program-controller", "program-controller [--port DEVICE] [--unprotect] [--no-start] [--verify] FILE.hex   program a controller through its serial bootloader", cmdProgramController, false},
    {"eol-test", "eol-test [--test N]       end-of-line test of the board in the test adapter (all nine tests, or test N);\n"
                 "                            questions on stderr, answered on stdin (y/j, n; end of input = n), result rows on stdout",
     cmdEolTest, false},
    {"render", "render --image NAME [--size WxH] [--lang N] (FILE | --tool PATH) OUT.png   draw a cycle file as the chart does", cmdRender, true},
    {"protocol", "protocol SERIAL --from YYYYMMDD --to YYYYMMDD [--cycles NNNNNN,...] --customer TEXT --site TEXT [--technician TEXT]\n"
                 "                          [--lang N] --pdf OUT.pdf [--archive-db LOCATION | --app-dir DIR]   a numbered press protocol from the archive", cmdProtocol, true},
    {"report", "report [--lang N] [--comment TEXT] (--pdf OUT.pdf | --jpeg OUT.jpg) [YYYYMMDD\\NNNNNN]   single-cycle report\n"
               "  report --day YYYYMMDD [--cycles NNNNNN,...] [--lang N] (--pdf OUT.pdf | --jpeg OUT.jpg)   multi-cycle report",
     cmdReport, true},
    {"sync", "sync [--quiet]            copy every cycle of the tool that the archive lacks; progress on stderr", cmdSync, false},
    {"archive", "archive tools | ls SERIAL [--from DATE] [--to DATE]   the archive's tools, a tool's cycles\n"
                "  archive export SERIAL [--from DATE] [--to DATE] --csv OUT.csv [--samples DIR] [--locale N]\n"
                "  archive import DIR --serial SERIAL   a copy of a data card's day folders\n"
                "  archive trend SERIAL [--lang N] [--png OUT.png]   the tool's trend of time to switch-off and revolution\n"
                "                          time against its reference, with its warnings and service state\n"
                "  archive copy FROM TO [--quiet]   what archive TO lacks of archive FROM (file or postgresql:// URL)",
     cmdArchive, true},
    {"erase", "erase [--force]           erase the tool's data card; refused while cycles are not archived, unless --force",
     cmdErase, false},
};

// Writes everything to stderr: the global option synopsis, then each command's usage in table
// order, then the SimFaultHelp text for the fault options.
void usage()
{
    std::fputs("usage: pressdiag-cli [--simulate[=demo|v2|sensor|new|board] [--sim-fault MODE[@N][:CODE]]] [--app-dir DIR] [--archive-db URL] COMMAND [ARGS]\n"
               "       pressdiag-cli --help | --version\ncommands:\n", stderr);
    for (const auto& c : Commands)
        std::fprintf(stderr, "  %s\n", c.usage);
    std::fprintf(stderr, "options:\n%s", SimFaultHelp);
}
}  // namespace

// Global options are read from left to right until the first argument that is not one of them.
// That argument is the command, and everything after it goes to the command unread. So a global
// option written after the command reaches the handler instead of being parsed here.
int main(int argc, char** argv)
{
    CliArgs args;
    int i = 1;
    for (; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // A bare --simulate chooses the demo scenario.
        if (a == "--simulate")
            args.simulate = QStringLiteral("demo");
        else if (a.startsWith("--simulate=")) {
            // mid(11) drops the eleven characters of "--simulate=", so "--simulate=v2" gives "v2".
            args.simulate = a.mid(11);
            if (!parseSimScenario(args.simulate->toStdString())) {
                printError(QStringLiteral("unknown simulation scenario '%1' (demo, v2, sensor, new, board)").arg(*args.simulate));
                usage();
                return ExitUsage;
            }
        } else if (a == "--sim-fault" || a.startsWith("--sim-fault=")) {
            // Accepts both "--sim-fault MODE", which consumes the next argument, and
            // "--sim-fault=MODE", where mid(12) drops the prefix. A --sim-fault with nothing after
            // it yields an empty string, which goes to parseSimFault like any other value. Each
            // accepted fault is appended, so the option may repeat.
            const QString fault = a == "--sim-fault" ? (i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString()) : a.mid(12);
            if (!parseSimFault(fault.toStdString())) {
                printError(QStringLiteral("--sim-fault '%1': expected MODE[@N][:CODE], MODE one of busy, fail, stale, short, stall, unplug, garbage").arg(fault));
                return ExitUsage;
            }
            args.simFaults << fault;
        } else if (a == "--app-dir" || a.startsWith("--app-dir=") || a == "--archive-db" || a.startsWith("--archive-db=")) {
            // One parser serves both path options, and appDir picks the member that gets the
            // value. With '=' the value starts after the name, so "--archive-db=x" gives "x";
            // otherwise the next argument is consumed. An empty value is a usage error, and a
            // repeated option overwrites the earlier one.
            const bool appDir = a.startsWith("--app-dir");
            const QString name = appDir ? QStringLiteral("--app-dir") : QStringLiteral("--archive-db");
            QString value;
            if (a.contains(QLatin1Char('=')))
                value = a.mid(name.size() + 1);
            else if (i + 1 < argc)
                value = QString::fromLocal8Bit(argv[++i]);
            if (value.isEmpty()) {
                printError(QStringLiteral("%1 needs a value").arg(name));
                usage();
                return ExitUsage;
            }
            (appDir ? args.appDir : args.archiveDb) = value;
        } else if (a == "--help" || a == "-h") {
            usage();
            return ExitOk;
        } else if (a == "--version") {
            std::printf("pressdiag-cli %s\n", PRESSDIAG_VERSION_TEXT);
            return ExitOk;
        } else
            break;
    }
    // When no argument is left for the command, including an empty command line, it is a usage
    // error.
    if (i >= argc) {
        usage();
        return ExitUsage;
    }
    // Checked after the loop, so --sim-fault may come before or after --simulate.
    if (!args.simFaults.isEmpty() && !args.simulate) {
        printError(QStringLiteral("--sim-fault needs --simulate"));
        return ExitUsage;
    }
    if (!args.appDir.isEmpty()) {
        // As the window does: a folder that is not there is created, one that cannot be is an error.
        const QFileInfo info(args.appDir);
        // A path that exists but is not a folder, or one that does not exist and cannot be
        // created, is refused. An existing folder is used as it is.
        if ((info.exists() && !info.isDir()) || (!info.exists() && !QDir().mkpath(args.appDir))) {
            printError(QStringLiteral("--app-dir %1 is no folder and cannot be created").arg(args.appDir));
            return ExitUsage;
        }
        // Resolved against the working directory at start-up, so commands receive an absolute
        // path.
        args.appDir = QFileInfo(args.appDir).absoluteFilePath();
    }
    args.command = QString::fromLocal8Bit(argv[i++]);
    for (; i < argc; ++i)
        args.args << QString::fromLocal8Bit(argv[i]);

    // Linear search for an exact name match; the first row that matches runs.
    for (const auto& c : Commands) {
        if (args.command != QLatin1String(c.name))
            continue;
        // Painting commands default QT_QPA_PLATFORM to offscreen, so they work without a display.
        // It must be set before the QGuiApplication constructor reads it, and a value the user
        // already set is kept.
        if (c.needsGui) {
            if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication app(argc, argv);
            return c.run(args);
        }
        QCoreApplication app(argc, argv);
        return c.run(args);
    }
    // Reached only when no table row matched the command.
    printError(QStringLiteral("unknown command '%1'").arg(args.command));
    usage();
    return ExitUsage;
}
