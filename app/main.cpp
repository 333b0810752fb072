// Program entry of the GUI: options, the real services (or the built-in simulated tool) and the
// main window.
#include "app/ui/Main.h"
#include "app/ui/QtPrompts.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/HidapiPlatform.h"
#include "platform/Shell.h"
#include "production/ProgramController.h"
#include "sim/SimHidPlatform.h"
#include "sim/SimProductionBench.h"
#include "sim/SimSampleImages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace {

// An exception escaping an event handler is shown and the message loop goes on, as the
// application's standard exception display did; Qt itself cannot let it pass.
class Application final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(activeWindow(), THauptDialog::ApplicationTitle, QString::fromLocal8Bit(e.what()));
        }
        return false;
    }
};

struct Options {
    bool simulate = false;
    SimScenario scenario = SimScenario::Demo;
    std::vector<SimFaultPlan> simFaults;
    QString appDir;
    bool manufacturer = false;
    bool production = false;
    bool debug = false;
    bool reports = false;
    int quitAfterMs = -1;  // for measurements: close the window after this long
};

const char* const Usage =
    "usage: pressdiag [--simulate[=demo|v2|sensor|new|board] [--sim-fault MODE[@N][:CODE]]] [--app-dir DIR]\n"
    "                 [--manufacturer] [--production] [--debug] [--reports] [--quit-after MS]\n"
    "       pressdiag --help | --version\n";

// Qt's own options that take a value; they are Qt's business and pass through untouched.
bool isQtOptionWithValue(const QString& a)
{
    static const QStringList names = {
        QStringLiteral("-platform"),       QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
        QStringLiteral("-plugin"),         QStringLiteral("-display"),            QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),     QStringLiteral("-session"),            QStringLiteral("-qwindowgeometry"),
        QStringLiteral("-qwindowtitle"),   QStringLiteral("-qwindowicon"),        QStringLiteral("-geometry"),
        QStringLiteral("-title"),          QStringLiteral("-name"),               QStringLiteral("-qmljsdebugger"),
    };
    return names.contains(a);
}

// nullopt after printing what is wrong. Runs before the application object exists, so --help,
// --version and every usage error work without a display; Qt's own options ("-platform x",
// "-reverse", ...) are left for Qt.
std::optional<Options> parseOptions(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1Char('-')) && !a.startsWith(QLatin1String("--")) && a != QLatin1String("-h")) {
            if (isQtOptionWithValue(a))
                ++i;
            continue;
        }
        auto value = [&](const QString& name) -> std::optional<QString> {
            if (a.startsWith(name + QLatin1Char('=')))
                return a.mid(name.size() + 1);
            if (a == name && i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        if (a == QLatin1String("--simulate")) {
            o.simulate = true;
        } else if (a.startsWith(QLatin1String("--simulate="))) {
            const auto scenario = parseSimScenario(a.mid(11).toStdString());
            if (!scenario) {
                std::fprintf(stderr, "pressdiag: unknown scenario '%s'\n%s", qPrintable(a.mid(11)), Usage);
                return std::nullopt;
            }
            o.simulate = true;
            o.scenario = *scenario;
        } else if (a.startsWith(QLatin1String("--sim-fault"))) {
            const auto text = value(QStringLiteral("--sim-fault"));
            const auto plan = text ? parseSimFault(text->toStdString()) : std::nullopt;
            if (!plan) {
                std::fprintf(stderr, "pressdiag: --sim-fault needs MODE[@N][:CODE]\n%s%s", Usage, SimFaultHelp);
                return std::nullopt;
            }
            o.simFaults.push_back(*plan);
        } else if (a == QLatin1String("--manufacturer")) {
            o.manufacturer = true;
        } else if (a == QLatin1String("--production")) {
            o.production = true;
        } else if (a == QLatin1String("--debug")) {
            o.debug = true;
        } else if (a == QLatin1String("--reports")) {
            o.reports = true;
        } else if (a.startsWith(QLatin1String("--app-dir"))) {
            const auto dir = value(QStringLiteral("--app-dir"));
            if (!dir || dir->isEmpty()) {
                std::fprintf(stderr, "pressdiag: --app-dir needs a folder\n%s", Usage);
                return std::nullopt;
            }
            o.appDir = *dir;
        } else if (a.startsWith(QLatin1String("--quit-after"))) {
            const auto ms = value(QStringLiteral("--quit-after"));
            bool ok = false;
            const int v = ms ? ms->toInt(&ok) : -1;
            if (!ok || v < 0) {
                std::fprintf(stderr, "pressdiag: --quit-after needs milliseconds\n%s", Usage);
                return std::nullopt;
            }
            o.quitAfterMs = v;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(Usage, stdout);
            std::fputs("\nSettings file, parameter sets, logo and linked documents are kept in the app folder:\n"
                       "beside the program where that folder is writable (a build tree, an unpacked copy),\n"
                       "else in $XDG_DATA_HOME/pressdiag (usually ~/.local/share/pressdiag), created on first\n"
                       "start; --app-dir DIR names it outright. The debug page shows the folder in use.\n"
                       "\n--reports shows the buttons Button1 (report of the cycle on the status page) and\n"
                       "Button2 (report of several cycles of a day); --manufacturer shows them as well.\n\n",
                       stdout);
            std::fputs(SimFaultHelp, stdout);
            std::exit(0);
        } else if (a == QLatin1String("--version")) {
            std::printf("pressdiag %s\n", PRESSDIAG_VERSION_TEXT);
            std::exit(0);
        } else {
            std::fprintf(stderr, "pressdiag: unknown option '%s'\n%s", qPrintable(a), Usage);
            return std::nullopt;
        }
    }
    if (!o.simFaults.empty() && !o.simulate) {
        std::fprintf(stderr, "pressdiag: --sim-fault needs --simulate\n%s", Usage);
        return std::nullopt;
    }
    return o;
}

// --app-dir names where settings and parameter sets are saved: a folder that is not there is
// made, and one that cannot be made stops the start with the reason, instead of a program that
// silently saves nothing.
bool ensureAppDir(const QString& dir)
{
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir()) {
        std::fprintf(stderr, "pressdiag: --app-dir %s is not a folder\n", qPrintable(dir));
        return false;
    }
    if (!info.exists() && !QDir().mkpath(dir)) {
        std::fprintf(stderr, "pressdiag: --app-dir %s does not exist and cannot be created\n", qPrintable(dir));
        return false;
    }
    return true;
}

int run(Application& app, const Options& o)
{
    SystemClock clock;
    std::unique_ptr<HidPlatform> hid;
    // The production page of the simulation: a board in the test adapter behind a simulated USB
    // serial adapter at the real line's pace, whose USB side is the simulated tool, and sample
    // images for the HEX keys the settings file leaves empty.
    std::unique_ptr<SimProductionBench> bench;
    QTemporaryDir samples;
    ControllerBench controller;
    if (o.simulate) {
        auto sim = std::make_unique<SimHidPlatform>(clock);
        SimulatedTool& tool = sim->addTool(o.scenario);
        for (const SimFaultPlan& plan : o.simFaults)
            tool.planFailure(plan);
        if (o.production) {
            bench = std::make_unique<SimProductionBench>(clock, &tool);
            controller.port = &bench->programPort();
            controller.libraryPort = &bench->libraryPort();
            // The tool's USB side at the pace of full-speed HID too (one frame per report), so the
            // firmware download that follows takes the time it takes on the bench.
            tool.setLatencyMs(1.0);
            if (samples.isValid() && SimWriteSampleImages(samples.path().toStdString())) {
                const QDir dir(samples.path());
                controller.samples = {dir.filePath(QLatin1String(SimUsbBootloaderFile)),
                                      dir.filePath(QLatin1String(SimTestFirmwareFile)),
                                      dir.filePath(QLatin1String(SimSeriesFirmwareFile))};
            }
        }
        hid = std::move(sim);
    } else {
        hid = std::make_unique<HidapiPlatform>();
    }
    QtPrompts prompts;
    DesktopShell shell;
    Services services{*hid, clock, prompts, shell, AppPaths::forRunningProgram(o.appDir)};
    services.manufacturer = o.manufacturer;
    services.production = o.production;
    services.debug = o.debug;
    services.controllerBench = bench ? &controller : nullptr;
    services.reports = o.reports;

    THauptDialog window(services);
    prompts.setParent(&window);
    window.show();
    if (o.quitAfterMs >= 0)
        QTimer::singleShot(o.quitAfterMs, &window, [&window] { window.close(); });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto options = parseOptions(arguments);
    if (!options)
        return 2;
    if (!options->appDir.isEmpty() && !ensureAppDir(options->appDir))
        return 2;
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pressdiag"));
    QApplication::setApplicationVersion(QStringLiteral(PRESSDIAG_VERSION_TEXT));
    // Qt has taken its own options out; a single-dash one still there is nobody's.
    for (const QString& a : QApplication::arguments().mid(1))
        if (a.startsWith(QLatin1Char('-')) && !a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "pressdiag: unknown option '%s'\n%s", qPrintable(a), Usage);
            return 2;
        }
    try {
        return run(app, *options);
    } catch (const std::exception& e) {
        // What escapes is shown once, and the program ends normally.
        QMessageBox::critical(nullptr, THauptDialog::ApplicationTitle, QString::fromLocal8Bit(e.what()));
        return 0;
    }
}
