// The production page's two programming buttons on the real main window, over the simulated test
// adapter (board, serial lines, the tool on USB) and the loaded libraries, on virtual time: both
// roads end to end, and how each stops when something fails.
#include "production/ui/ControllerFeature.h"
#include "service/ui/Fwupdatedialog.h"
#include "sim/SimProductionBench.h"
#include "sim/SimSampleImages.h"
#include "tests/support/ui/MainWindowHarness.h"

#include "ui/Infodlg.h"
#include "link/Usbhidinterface.h"
#include "ui_Main.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <limits>

namespace {

// What happened inside one click, seen from the window's event loop.
struct Observed {
    std::vector<QString> presets;     // preset file of each firmware dialog
    std::vector<bool> monitorStopped; // whether the monitor was stopped while it was open
    std::vector<int> dialogResults;
    QStringList infoBoxes;            // texts of the notice boxes seen open
    std::vector<int> progress;        // ProgressBarBl positions
    std::pair<int, int> progressRange{0, 0};
    bool libraryLoadedInDialog = false;
};

// A main window with its production page shown, wired to a simulated test adapter whose board
// holds the USB bootloader and whose USB side is the window's simulated tool; the sample images
// stand in for the HEX files the settings leave empty.
class Page {
public:
    MainWindowHarness h{MainWindowOptions{SimScenario::Demo, true, false, true}};
    SimProductionBench bench;
    ControllerBench wiring;
    Observed seen;
    QTimer watch;  // runs whenever the code under test lets events through

    explicit Page(SimTty::Kind kind = SimTty::Kind::UsbAdapter) : bench(h.clock, &h.tool(), false, kind)
    {
        wiring.port = &bench.programPort();
        wiring.libraryPort = &bench.libraryPort();
        wiring.libraryFolders = {QStringLiteral(PRESSDIAG_LIBRARY_DIR)};
        EXPECT_TRUE(SimWriteSampleImages(h.appDir().toStdString()));
        const QDir dir(h.appDir());
        wiring.samples = {dir.filePath(SimUsbBootloaderFile), dir.filePath(SimTestFirmwareFile),
                          dir.filePath(SimSeriesFirmwareFile)};
    }
    ~Page()
    {
        if (controller().libraries().loaded())
            controller().libraries().stbl.STBL_SetSerialPort(nullptr);
    }

    ControllerFeature& controller() { return h.window().controller(); }

    // The window connected to the tool, with the monitor running on virtual time: it ticks each
    // time the handlers let events through (a zero interval), but only while it is started.
    THauptDialog& start()
    {
        h.services().controllerBench = &wiring;
        THauptDialog& w = h.showConnected();
        w.SearchDevice().setInterval(0);
        w.SearchDevice().start();
        QObject::connect(h.ui().ProgressBarBl, &QProgressBar::valueChanged, [this](int v) {
            seen.progress.push_back(v);
            seen.progressRange = {h.ui().ProgressBarBl->minimum(), h.ui().ProgressBarBl->maximum()};
        });
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<TInfoBox*>(top); box && box->isVisible() &&
                                                              !seen.infoBoxes.contains(box->InfoText))
                    seen.infoBoxes << box->InfoText;
        });
        watch.start();
        return w;
    }
    // Firmware dialogs run their automatic download at once.
    void scriptFirmwareDialogs(int count)
    {
        for (int i = 0; i < count; ++i)
            h.prompts.answerDialog([this](QDialog& d) {
                auto& dlg = dynamic_cast<TFwUpdateDlg&>(d);
                seen.presets.push_back(dlg.PresetHexPath());
                seen.monitorStopped.push_back(!h.window().SearchDevice().isActive());
                seen.libraryLoadedInDialog = controller().libraries().loaded();
                dlg.show();
                dlg.AutoRunFertigungTimer();
                seen.dialogResults.push_back(dlg.result());
                return dlg.result();
            });
    }
    std::vector<QString> messages() const
    {
        std::vector<QString> m;
        for (const auto& s : h.prompts.messages())
            m.push_back(s.text);
        return m;
    }
    bool dialogShown() const
    {
        for (const auto& s : h.prompts.shown())
            if (s.kind == ScriptedPrompts::Kind::Dialog)
                return true;
        return false;
    }
};

class ControllerPage : public ::testing::Test, public Page {};

constexpr std::uint32_t FlashBase = SimController::FlashBase;

TEST_F(ControllerPage, BootloaderAndTestFirmwareRoadEndToEnd)
{
    h.writeIni("[Fertigung]\r\nComPortNr=3\r\n");
    THauptDialog& w = start();
    bench.withController([](SimController& c) { c.eraseAll(); });  // a blank board
    scriptFirmwareDialogs(1);

    h.ui().BtnBlProg->click();

    EXPECT_TRUE(messages().empty()) << messages().front().toStdString();
    EXPECT_EQ(bench.tty().opened, (std::vector<std::string>{"/dev/ttyS2", "/dev/ttyS2"})) << "the program, then the library";
    EXPECT_EQ(bench.tty().lineHistory(), (std::vector<ModemLines>{{true, true}, {false, true}, {false, false},
                                                                  {true, true}, {false, true}, {false, false}}));
    // The USB bootloader went in block by block, and the bar ran across it.
    std::optional<std::uint32_t> started;
    bench.withController([&](SimController& c) { started = c.startedAt(); });
    EXPECT_EQ(started, FlashBase);
    EXPECT_EQ(seen.progressRange, (std::pair<int, int>{int(FlashBase), int(FlashBase + 12 * 1024 - 1)}));
    // One position per block (the first block's start is where the bar begins).
    ASSERT_EQ(seen.progress.size(), 12u * 1024 / 16);
    EXPECT_EQ(seen.progress.front(), int(FlashBase));
    EXPECT_EQ(seen.progress.back(), int(FlashBase + 12 * 1024 - 16));
    // Then the test firmware over USB, with the monitor stopped only meanwhile.
    EXPECT_EQ(seen.presets, std::vector<QString>{h.appDir() + "/" + SimTestFirmwareFile});
    EXPECT_EQ(seen.monitorStopped, std::vector<bool>{true});
    EXPECT_EQ(seen.dialogResults, std::vector<int>{QDialog::Accepted});
    EXPECT_EQ(h.tool().firmwareVersion, SimTestFirmwareVersion);
    EXPECT_TRUE(w.SearchDevice().isActive());
    EXPECT_EQ(seen.infoBoxes, QStringList{ControllerFeature::RockerToTest});
    // The loaded library stays until the window closes.
    EXPECT_TRUE(w.state().LibraryLoaded);
    controller().libraries().stbl.STBL_SetSerialPort(nullptr);
    w.FormClose();
    EXPECT_FALSE(w.state().LibraryLoaded);
    EXPECT_FALSE(controller().libraries().loaded());
}

TEST_F(ControllerPage, SeriesFirmwareRoadEndToEnd)
{
    THauptDialog& w = start();
    scriptFirmwareDialogs(1);
    const std::uint64_t before = h.clock.tickMs();

    h.ui().BtnFwProg->click();

    ASSERT_FALSE(h.prompts.shown().empty());
    const auto& first = h.prompts.shown().front();
    EXPECT_EQ(first.caption, "Info");
    EXPECT_EQ(first.text, ControllerFeature::RockerToProgram);
    EXPECT_EQ(first.icon, PromptIcon::Information);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(bench.tty().opened, std::vector<std::string>{"/dev/ttyS0"});
    // The open raises both lines; the sequence drops RTS with DTR; the close leaves them low.
    EXPECT_EQ(bench.tty().lineHistory(), (std::vector<ModemLines>{{true, true}, {true, false}, {false, false}}));
    EXPECT_EQ(seen.presets, std::vector<QString>{h.appDir() + "/" + SimSeriesFirmwareFile});
    EXPECT_EQ(seen.monitorStopped, std::vector<bool>{true});
    EXPECT_EQ(h.tool().firmwareVersion, SimSeriesFirmwareVersion);
    EXPECT_TRUE(w.SearchDevice().isActive());
    EXPECT_TRUE(seen.infoBoxes.isEmpty());
    // Two line changes of 100 ms and the 2000 ms after the tool came back.
    EXPECT_GE(h.clock.tickMs() - before, 2200u);
    EXPECT_FALSE(w.state().LibraryLoaded) << "the series firmware needs no library";
}

TEST(ControllerPageFailures, BootloaderRoadStopsAtItsFirstFailure)
{
    struct Case {
        const char* name;
        QString blHexFn;  // "BlHexFn" in the settings, %1 the app folder; empty: none
        std::function<void(Page&)> arrange;
        QString message;  // %1: the app folder
        bool libraryLoaded;
    };
    const auto fault = [](SimControllerFault f, std::uint8_t code = 0, int after = 0) {
        return [=](Page& p) { p.bench.withController([=](SimController& c) { c.setFault(f, code, after); }); };
    };
    const std::vector<Case> cases = {
        {"unreadable HEX file", "%1/none.hex", {}, "HEX-File %1/none.hex nicht gefunden", true},
        {"port cannot be opened", "", [](Page& p) { p.bench.tty().refuseOpen = true; },
         "Fehler beim Öffnen von COM1 (/dev/ttyS0)", true},
        {"image that does not start the USB bootloader", "%1/plain.hex",
         [](Page& p) {
             const SimImageBlock plain = SimControllerImage(1024, false);
             p.h.writeAppFile("plain.hex", QByteArray::fromStdString(SimIntelHex(std::span(&plain, 1))));
         },
         "Steuerung über USB nicht gefunden", true},
        {"no answer", "", fault(SimControllerFault::Silent), "Keine Antwort vom Controller", true},
        {"unknown controller", "", fault(SimControllerFault::WrongSync), "Unbekannter Controller", true},
        {"NACK during the download", "", fault(SimControllerFault::NackCommand, STBL_CMD_WRITE_MEMORY, 5),
         QString::asprintf("Fehler beim Download: %02X", STBL_ERR_NACK), true},
        {"missing library", "", [](Page& p) { p.wiring.libraryFolders = {p.h.appDir()}; }, "libSTBLLIB.so nicht geladen",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        if (!c.blHexFn.isEmpty())
            p.h.writeIni("[Fertigung]\r\nBlHexFn=" + c.blHexFn.arg(p.h.appDir()).toUtf8() + "\r\n");
        if (c.arrange)
            c.arrange(p);
        THauptDialog& w = p.start();
        p.scriptFirmwareDialogs(1);

        p.h.ui().BtnBlProg->click();

        ASSERT_EQ(p.h.prompts.messages().size(), 1u);
        const QString expected = c.message.contains(QLatin1String("%1")) ? c.message.arg(p.h.appDir()) : c.message;
        EXPECT_EQ(p.h.prompts.messages()[0].text, expected);
        EXPECT_EQ(p.h.prompts.messages()[0].caption, THauptDialog::ApplicationTitle);
        EXPECT_EQ(p.h.prompts.messages()[0].icon, PromptIcon::None);
        EXPECT_FALSE(p.dialogShown()) << "no USB step";
        EXPECT_TRUE(p.seen.infoBoxes.isEmpty());
        EXPECT_TRUE(w.SearchDevice().isActive());
        EXPECT_EQ(w.state().LibraryLoaded, c.libraryLoaded);
    }
}

TEST(ControllerPageFailures, SeriesRoadReportsAPortOrAToolThatIsNotThere)
{
    struct Case {
        const char* name;
        std::function<void(Page&)> arrange;
        QString message;
        std::uint64_t waitedAtLeastMs;
    };
    const std::vector<Case> cases = {
        {"port cannot be opened", [](Page& p) { p.bench.tty().refuseOpen = true; }, "Fehler beim Öffnen von COM1 (/dev/ttyS0)", 0},
        // Without the USB bootloader in flash the restarted board stays off the bus: 100 looks
        // for it, then the 2000 ms pause.
        {"blank board", [](Page& p) { p.bench.withController([](SimController& c) { c.eraseAll(); }); },
         "Steuerung über USB nicht gefunden", 100 * 100 + 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        c.arrange(p);
        THauptDialog& w = p.start();
        const std::uint64_t before = p.h.clock.tickMs();

        p.h.ui().BtnFwProg->click();

        const auto m = p.h.prompts.messages();
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[0].text, ControllerFeature::RockerToProgram);
        EXPECT_EQ(m[1].text, c.message);
        EXPECT_EQ(m[1].caption, THauptDialog::ApplicationTitle);
        EXPECT_FALSE(p.dialogShown());
        EXPECT_GE(p.h.clock.tickMs() - before, c.waitedAtLeastMs);
        EXPECT_TRUE(w.SearchDevice().isActive());
    }
}

TEST_F(ControllerPage, ClosingTheWindowDuringARunFreesTheLibraryWhenTheRunEnds)
{
    THauptDialog& w = start();
    bool loadedAfterClose = false;
    h.prompts.answerDialog([&](QDialog&) {
        controller().libraries().stbl.STBL_SetSerialPort(nullptr);
        w.FormClose();
        loadedAfterClose = controller().libraries().loaded();
        return int(QDialog::Rejected);
    });
    h.ui().BtnBlProg->click();
    EXPECT_TRUE(loadedAfterClose) << "still in use by the run";
    EXPECT_FALSE(controller().libraries().loaded());
    EXPECT_FALSE(w.state().LibraryLoaded);
}

TEST_F(ControllerPage, ASecondClickDuringARunIsIgnored)
{
    start();
    int clicksInside = 0;
    h.prompts.answerDialog([&](QDialog&) {
        h.ui().BtnBlProg->click();
        ++clicksInside;
        return int(QDialog::Rejected);
    });
    h.ui().BtnBlProg->click();
    EXPECT_EQ(clicksInside, 1);
    EXPECT_TRUE(h.prompts.scriptDone());
    int go = 0;
    bench.withController([&](SimController& c) {
        const auto& cmds = c.commands();
        go = static_cast<int>(std::count(cmds.begin(), cmds.end(), STBL_CMD_GO));
    });
    EXPECT_EQ(go, 1) << "the board was programmed once";
}

TEST(ControllerPageOnAPseudoTerminal, APortWithoutModemLinesSkipsTheSequencesWithADebugLine)
{
    Page p{SimTty::Kind::PseudoTerminal};
    p.start();
    // Nothing can switch the board: it waits in its ROM bootloader already, off the USB bus.
    p.bench.controller().powerOnInRomBootloader(0);
    p.h.tool().unplug();
    p.scriptFirmwareDialogs(1);
    p.h.ui().BtnBlProg->click();
    EXPECT_TRUE(p.bench.tty().lineHistory().empty());
    EXPECT_TRUE(p.h.ui().DebugMemo->toPlainText().contains(QStringLiteral("DTR/RTS sequence skipped")));
    EXPECT_EQ(p.seen.dialogResults, std::vector<int>{QDialog::Accepted});
}

TEST_F(ControllerPage, TenRunsOfEachButtonInOneSessionAllPass)
{
    // A short USB bootloader keeps the ten serial downloads quick.
    const SimImageBlock bl = SimControllerImage(1024, true);
    h.writeAppFile("bl.hex", QByteArray::fromStdString(SimIntelHex(std::span(&bl, 1))));
    h.writeIni("[Fertigung]\r\nBlHexFn=" + (h.appDir() + "/bl.hex").toUtf8() + "\r\n");
    THauptDialog& w = start();
    scriptFirmwareDialogs(20);
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE(run);
        h.prompts.clear();
        h.ui().BtnBlProg->click();
        EXPECT_TRUE(messages().empty()) << (messages().empty() ? std::string() : messages().front().toStdString());
        EXPECT_EQ(h.tool().firmwareVersion, SimTestFirmwareVersion);
        // The operator turns the rocker switch meanwhile; the monitor finds the board again.
        for (int i = 0; i < 20 && !h.ui().BtnFwProg->isEnabled(); ++i)
            h.clock.sleepMs(100, true);
        ASSERT_TRUE(h.ui().BtnFwProg->isEnabled()) << "the board is back on USB";

        h.prompts.clear();
        h.ui().BtnFwProg->click();
        EXPECT_EQ(messages(), std::vector<QString>{ControllerFeature::RockerToProgram});
        EXPECT_EQ(h.tool().firmwareVersion, SimSeriesFirmwareVersion);
    }
    EXPECT_EQ(seen.dialogResults, std::vector<int>(20, QDialog::Accepted));
    EXPECT_TRUE(w.SearchDevice().isActive());
}

}  // namespace
