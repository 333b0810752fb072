// The harness behind the main-window tests; see the header.
#include "tests/support/ui/MainWindowHarness.h"

#include "link/Usbhidinterface.h"

#include <QFile>
#include <stdexcept>

// dir_ is shared so that a second harness built from this one keeps the folder alive after this
// one is destroyed.
MainWindowHarness::MainWindowHarness(MainWindowOptions options) : dir_(std::make_shared<QTemporaryDir>())
{
    if (!dir_->isValid())
        throw std::runtime_error("no temporary folder");
    appDir_ = dir_->path();
    setUp(options);
}

// Only the folder carries over. The clock, sim, prompts and shell are this harness's own new
// members.
MainWindowHarness::MainWindowHarness(const MainWindowHarness& previousRun, MainWindowOptions options)
    : dir_(previousRun.dir_), appDir_(previousRun.appDir_)
{
    setUp(options);
}

void MainWindowHarness::setUp(const MainWindowOptions& options)
{
    // tool_ points into this harness's own sim, which outlives it as a member.
    tool_ = &sim.addTool(options.scenario);
    if (!options.toolPlugged)
        tool_->unplug();
    AppPaths paths;
    paths.appDir = appDir_;
    paths.executableName = options.executableName;
    paths.currentDir = appDir_;
    // Services gets its own copy of paths, and iniPath() reads from that copy.
    services_ = std::make_unique<Services>(Services{hid, clock, hooked, shell, paths});
    services_->manufacturer = options.manufacturer;
    services_->production = options.production;
    services_->debug = options.debug;
    services_->reports = options.reports;
    // Process-wide in the product; every test starts a fresh program run.
    LastCycleCount = 0;
}

MainWindowHarness::~MainWindowHarness()
{
    // The window is destroyed while the services, sim and prompts it was given still exist.
    window_.reset();
}

QString MainWindowHarness::iniPath() const
{
    return services_->paths.iniPath();
}

void MainWindowHarness::writeIni(const QByteArray& content) const
{
    // Only the file name of iniPath() is kept; the file is written into appDir_.
    writeAppFile(QFileInfo(iniPath()).fileName(), content);
}

QByteArray MainWindowHarness::readIni() const
{
    QFile f(iniPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void MainWindowHarness::writeAppFile(const QString& name, const QByteArray& content) const
{
    QFile f(appDir_ + QLatin1Char('/') + name);
    // A short write counts as a failure, just as a failed open does.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        throw std::runtime_error("cannot write into the app folder");
}

THauptDialog& MainWindowHarness::window()
{
    if (!window_)
        window_ = std::make_unique<THauptDialog>(*services_);
    return *window_;
}

THauptDialog& MainWindowHarness::show(bool keepTimer)
{
    THauptDialog& w = window();
    w.show();
    if (!keepTimer)
        w.SearchDevice().stop();
    return w;
}

void MainWindowHarness::tick(int count)
{
    for (int i = 0; i < count; ++i) {
        // The clock moves before the handler runs, so each tick sees a time one interval later.
        clock.advanceMs(THauptDialog::SearchDeviceIntervalMs);
        window().SearchDeviceTimer();
    }
}

THauptDialog& MainWindowHarness::showConnected()
{
    THauptDialog& w = show();
    tick(2);
    return w;
}

void MainWindowHarness::closeWindow()
{
    // This does nothing when the window was never built or is already closed. close() runs on the
    // live window before it is destroyed.
    if (!window_)
        return;
    window_->close();
    window_.reset();
}
