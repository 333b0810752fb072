// The firmware update dialog on the real form over the simulated tool: waiting for the tool,
// interactive and automatic runs, the messages, the log and the retry after a failure.
#include "service/ui/FirmwareFeature.h"
#include "service/ui/Fwupdatedialog.h"
#include "tests/service/HexTestFiles.h"
#include "tests/support/ui/MainWindowHarness.h"
#include "tests/support/FailingFileLayer.h"

#include "texts/Texte.h"
#include "link/Usbhidinterface.h"
#include "ui_Fwupdatedialog.h"
#include "ui_Main.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Text numbers of the success and failure messages; expectOneMessage looks them up in language 0.
constexpr int TextTransferred = 71;
constexpr int TextNotTransferred = 72;

// A small image: three pages, its version text after the marker the tool reads.
HexWriter appImage(const std::string& version)
{
    // The version is stored as "FWV=" plus the text and a terminating zero byte, placed at 0x3040
    // so the simulated tool can report it after the update.
    std::string marker = "FWV=" + version;
    std::vector<std::uint8_t> text(marker.begin(), marker.end());
    text.push_back(0);
    HexWriter hex;
    // The records reach from 0x3000 to 0x3100 + 0x6D0 = 0x37D0, that is 0x7D0 = 2000 bytes, the
    // firmware size the log lines below expect.
    hex.pattern(0x3000, 0x40).data(0x3040, text).pattern(0x3100, 0x6D0);
    return hex.endOfFile();
}

// Each test gets a fresh harness with its own window, simulated tool, clock, scripted prompts and
// application directory.
class FwUpdateDialog : public ::testing::Test {
protected:
    MainWindowHarness h;

    // Writes the file into the harness's application directory and returns the full path, for the
    // scripted file dialog or as a preset.
    QString writeHex(const QString& name, const QByteArray& text)
    {
        h.writeAppFile(name, text);
        return h.appDir() + "/" + name;
    }
    // The tool restarted into its bootloader and found by the dialog: Update is enabled.
    void waitForBootloader(TFwUpdateDlg& dlg)
    {
        h.tool().enterBootloader();
        // At most four poll ticks. As the second test shows, the first tick only opens the link
        // and the next reads the versions and enables Update. The bound stops a dialog that never
        // finds the tool from looping forever.
        for (int i = 0; i < 4 && !(dlg.ui().BtnUpdate->isEnabled() && h.window().link().Connected); ++i)
            tickUpdate(dlg);
        ASSERT_TRUE(dlg.ui().BtnUpdate->isEnabled());
        ASSERT_TRUE(h.window().link().Connected);
        // Forgets the poll's requests, so later counts see only what the update sent.
        h.tool().clearReceived();
    }
    void tickUpdate(TFwUpdateDlg& dlg)
    {
        // The fake clock moves by one poll interval before the slot is called directly, so code
        // that measures time sees what the real timer would give it.
        h.clock.advanceMs(TFwUpdateDlg::UpdateIntervalMs);
        dlg.UpdateTimer();
    }
    QStringList updateLog() const
    {
        // fwupd.log in the application directory is the log the dialog writes.
        QFile f(h.appDir() + "/fwupd.log");
        if (!f.open(QIODevice::ReadOnly))
            return {"<no log>"};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    int sent(std::uint8_t code)
    {
        // Counts one request code among everything the tool received since its last clearReceived.
        const auto codes = h.tool().receivedCodes();
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }
    std::vector<ScriptedPrompts::Shown> messages() const { return h.prompts.messages(); }
    void expectOneMessage(int textId, PromptIcon icon)
    {
        // Exactly one message must have been shown, and its text is taken from language 0.
        const auto m = messages();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].caption, "Info");
        EXPECT_EQ(m[0].text, LangText(0, textId));
        EXPECT_EQ(m[0].icon, icon);
    }
    // Back in waiting: both buttons usable, the bar hidden, the tool poll running.
    void expectWaiting(TFwUpdateDlg& dlg)
    {
        EXPECT_TRUE(dlg.ui().BtnUpdate->isEnabled());
        EXPECT_TRUE(dlg.ui().BtnAbbruch->isEnabled());
        EXPECT_TRUE(dlg.ui().ProgressBar->isHidden());
        EXPECT_TRUE(dlg.Update().isActive());
        EXPECT_FALSE(dlg.running());
        // A run that went wrong leaves the dialog open, so its result must not be Accepted.
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
};

}  // namespace

TEST_F(FwUpdateDialog, CreatedWaitingAndShownWithTheTextsOfItsModeAndLanguage)
{
    struct Case {
        std::uint32_t language;
        QString preset;
        QString instruction;  // empty: text 70 of the language
        const char* caption;
        const char* cancel;
    };
    // Each language is tried without and with a preset path. With a preset, the instruction names
    // the path instead of showing text 70.
    const Case cases[] = {
        {0, "", "", "Firmware Update", "Abbruch"},
        {1, "", "", "Update of firmware", "Cancel"},
        {0, "/prod/Test.hex", "Programmierung der Firmware: /prod/Test.hex", "Firmware Update", "Abbruch"},
        {1, "/prod/Test.hex", "Programming firmware: /prod/Test.hex", "Update of firmware", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + (" " + c.preset).toStdString());
        h.window().state().LanguageIndex = c.language;
        MainContext& ctx = h.window().context();
        // The dialog is built on the window's context, so it shares the window's link, clock,
        // prompts and the language set just above.
        TFwUpdateDlg dlg(&h.window(), ctx.link, ctx.clock, ctx.prompts, ctx.state.LanguageIndex, ctx.paths.currentDir,
                         c.preset);
        // Before the dialog is shown, Update is off until the tool is found and the bar is hidden.
        // The 1000 ms tool poll already runs, but the automatic run has not started yet.
        EXPECT_FALSE(dlg.ui().BtnUpdate->isEnabled());
        EXPECT_TRUE(dlg.ui().ProgressBar->isHidden());
        EXPECT_TRUE(dlg.Update().isActive());
        EXPECT_EQ(dlg.Update().interval(), 1000);
        EXPECT_FALSE(dlg.AutoRunFertigung().isActive());

        // Showing fills in the texts of the chosen language. It starts the 100 ms automatic run
        // only when a preset path was given.
        dlg.show();
        const QString instruction = c.instruction.isEmpty() ? LangText(c.language, 70) : c.instruction;
        EXPECT_EQ(dlg.ui().LblAnweisung->text(), instruction);
        EXPECT_EQ(dlg.windowTitle(), c.caption);
        EXPECT_EQ(dlg.ui().BtnAbbruch->text(), c.cancel);
        EXPECT_EQ(dlg.ui().BtnUpdate->text(), "Update");
        EXPECT_EQ(dlg.AutoRunFertigung().isActive(), !c.preset.isEmpty());
        EXPECT_EQ(dlg.AutoRunFertigung().interval(), 100);
        EXPECT_EQ(dlg.PresetHexPath(), c.preset);
    }
    EXPECT_TRUE(LangText(0, 70).startsWith("Ziehen Sie den Akku."));
}

TEST_F(FwUpdateDialog, UpdateTimerOpensTheLinkItselfAndFollowsTheTool)
{
    // The tool is unplugged before the dialog exists, so the first tick has nothing to open.
    h.tool().unplug();
    MainContext& ctx = h.window().context();
    TFwUpdateDlg dlg(&h.window(), ctx.link, ctx.clock, ctx.prompts, ctx.state.LanguageIndex, ctx.paths.currentDir,
                     {});
    TUsbHidInterface& link = h.window().link();
    struct Step {
        const char* what;
        std::function<void()> before;
        bool enabled;
        bool connected;
        std::vector<std::uint8_t> codes;  // requests of this tick
    };
    // Update follows the tool one tick late both ways. Once the bootloader appears, the first tick
    // only opens the link and the second reads the versions. After unplugging, the failed read
    // closes the link first, and only the next tick turns Update off.
    const Step steps[] = {
        {"no tool: open fails", [] {}, false, false, {}},
        {"tool in its bootloader: opened, Update still off", [this] { h.tool().enterBootloader(); }, false, true, {}},
        {"versions read: Update on", [] {}, true, true, {0x03, 0x02}},
        {"still there", [] {}, true, true, {0x03, 0x02}},
        {"unplugged: the failed read clears the link", [this] { h.tool().unplug(); }, true, false, {}},
        {"gone: Update off, open fails", [] {}, false, false, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.before();
        // Each step checks only the requests of its own tick.
        h.tool().clearReceived();
        tickUpdate(dlg);
        EXPECT_EQ(dlg.ui().BtnUpdate->isEnabled(), s.enabled);
        EXPECT_EQ(link.Connected, s.connected);
        EXPECT_EQ(h.tool().receivedCodes(), s.codes);
    }
}

TEST_F(FwUpdateDialog, InteractiveUpdateFromTheServicePageEndsWithText71AndTheNewImageRunning)
{
    // V7.42 is a version the tool does not run yet (asserted below), so the final version check
    // proves the download.
    const QString path = writeHex("App.hex", appImage("V7.42").bytes());
    h.showConnected();
    THauptDialog& w = h.window();
    w.SearchDevice().start();  // the monitor runs as it does in the product
    ASSERT_TRUE(h.ui().BtnFwUpdate->isEnabled());
    ASSERT_NE(h.tool().firmwareVersion, "V7.42");

    bool monitorStopped = false;
    std::vector<int> progress;
    // Scripted answers are used in order: first the dialog, then the file dialog that Update opens
    // inside it.
    h.prompts.answerFile(path);
    h.prompts.answerDialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<TFwUpdateDlg&>(d);
        // Taken when the dialog opens: the monitor must be stopped while the update dialog runs.
        monitorStopped = !w.SearchDevice().isActive();
        dlg.show();
        // Values count only while the bar is visible, so values set on the hidden bar are ignored.
        // One value per programmed page gives 1, 2, 3.
        QObject::connect(dlg.ui().ProgressBar, &QProgressBar::valueChanged, [&](int v) {
            if (dlg.ui().ProgressBar->isVisible())
                progress.push_back(v);
        });
        waitForBootloader(dlg);
        dlg.ui().BtnUpdate->click();
        // The dialog's result is handed back as the modal result the window sees.
        return dlg.result();
    });
    h.ui().BtnFwUpdate->click();

    ASSERT_TRUE(h.prompts.scriptDone());
    EXPECT_TRUE(monitorStopped);
    // Closing the dialog restarts the monitor that was running before it opened.
    EXPECT_TRUE(w.SearchDevice().isActive());
    const auto& shown = h.prompts.shown();
    ASSERT_EQ(shown.front().kind, ScriptedPrompts::Kind::Dialog);
    EXPECT_EQ(shown.front().caption, "TFwUpdateDlg");
    // The file dialog is recorded after the dialog entry, so it is searched for rather than read
    // from a fixed index.
    const auto file = std::find_if(shown.begin(), shown.end(), [](const auto& s) { return s.kind == ScriptedPrompts::Kind::OpenFile; });
    ASSERT_NE(file, shown.end());
    EXPECT_EQ(file->file.title, "Firmware");
    EXPECT_EQ(file->file.defaultExtension, "HEX");
    EXPECT_EQ(file->file.fileName, "*.hex");
    expectOneMessage(TextTransferred, PromptIcon::Information);
    EXPECT_EQ(progress, std::vector<int>({1, 2, 3}));

    // Every page the tool programmed is the image's, and the tool restarted with it.
    HexImage image;
    ASSERT_TRUE(LoadHexFile(path, std::nullopt, image, {}));
    ASSERT_EQ(h.tool().flashPages().size(), 3u);
    for (const auto& [page, bytes] : h.tool().flashPages())
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.ImageBuffer.begin() + page * 1024)) << "page " << page;
    EXPECT_EQ(h.tool().firmwareVersion, "V7.42");
    EXPECT_FALSE(h.tool().bootloaderMode());
    // The log starts with the flashed file's path and ends with the execution time. That last line
    // is missing after a failed run, as the mid-download test shows.
    EXPECT_EQ(updateLog().value(0), "Flash Application " + path);
    EXPECT_TRUE(updateLog().last().startsWith("\tExecution time "));

    // The monitor finds the restarted tool and shows its new version.
    w.SearchDevice().stop();
    // With the monitor stopped, the test drives the ticks itself. The clock first moves past the
    // simulated restart, then the test polls up to four times for the new version.
    h.clock.advanceMs(SimRestartMs);
    for (int i = 0; i < 4 && h.ui().LblFirmwareVersion->text() != "V7.42"; ++i)
        h.tick();
    EXPECT_EQ(h.ui().LblFirmwareVersion->text(), "V7.42");
}

// A monitor somebody else stopped (a production run, a test driving the ticks) is not restarted
// by the update dialog closing.
TEST_F(FwUpdateDialog, AMonitorThatWasStoppedStaysStoppedAfterTheDialog)
{
    h.showConnected();
    THauptDialog& w = h.window();
    w.SearchDevice().stop();
    bool openedWithMonitorStopped = false;
    // The dialog is answered Rejected without being shown; only the monitor's state at that moment
    // matters.
    h.prompts.answerDialog([&](QDialog&) {
        openedWithMonitorStopped = !w.SearchDevice().isActive();
        return int(QDialog::Rejected);
    });
    h.ui().BtnFwUpdate->click();
    ASSERT_TRUE(h.prompts.scriptDone());
    EXPECT_TRUE(openedWithMonitorStopped);
    EXPECT_FALSE(w.SearchDevice().isActive());
}

// On a disk that takes no new file the download still runs; afterwards the update log and the
// image dump that could not be written are named in "Error" boxes, and the previous log stays.
TEST_F(FwUpdateDialog, UnwrittenLogAndDumpAreReportedAfterTheRun)
{
    const QString path = writeHex("App.hex", appImage("V7.43").bytes());
    // An earlier log is written first so it can be seen to survive.
    h.writeAppFile("fwupd.log", "previous run\n");
    h.showConnected();
    MainContext& ctx = h.window().context();
    TFwUpdateDlg dlg(&h.window(), ctx.link, ctx.clock, ctx.prompts, ctx.state.LanguageIndex, ctx.paths.currentDir,
                     {});
    waitForBootloader(dlg);
    // Prompts from the wait are dropped, so the three messages counted below are only the run's.
    h.prompts.clear();
    FailingFileLayer full;
    full.failCreate = true;
    // The override lasts to the end of the test and makes every file creation fail. The download
    // still goes through, as the version check shows.
    FileLayerOverride use(full);
    h.prompts.answerFile(path);
    dlg.ui().BtnUpdate->click();

    EXPECT_EQ(h.tool().firmwareVersion, "V7.43");
    const auto m = messages();
    // The success message comes first, then one "Error" box for the log and one for debugout.bin,
    // both in language 0.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].text, LangText(0, TextTransferred));
    EXPECT_EQ(m[1].caption, "Error");
    EXPECT_EQ(m[1].text, fileWriteFailedText(0, h.appDir() + "/fwupd.log"));
    EXPECT_EQ(m[2].text, fileWriteFailedText(0, h.appDir() + "/debugout.bin"));
    // The new log could not be created, so the previous one reads back unchanged.
    EXPECT_EQ(updateLog(), QStringList{"previous run"});
}

TEST_F(FwUpdateDialog, CancelledFileDialogShowsText72AndSendsNothing)
{
    MainContext& ctx = h.window().context();
    TFwUpdateDlg dlg(&h.window(), ctx.link, ctx.clock, ctx.prompts, ctx.state.LanguageIndex, ctx.paths.currentDir,
                     {});
    dlg.show();
    waitForBootloader(dlg);
    // std::nullopt stands for a cancelled file dialog.
    h.prompts.answerFile(std::nullopt);
    dlg.BtnUpdateClick();

    expectOneMessage(TextNotTransferred, PromptIcon::Exclamation);
    // Nothing at all reaches the tool, not even the first request of a download.
    EXPECT_TRUE(h.tool().receivedCodes().empty());
    EXPECT_TRUE(updateLog().isEmpty());  // created anew, nothing to say
    expectWaiting(dlg);
}

TEST_F(FwUpdateDialog, AutomaticRunClosesSilentlyOnSuccessAndStaysOpenOnFailure)
{
    struct Case {
        const char* name;
        QByteArray file;  // empty: no such file
        bool toolPresent;
        bool ok;
        QString logLine;  // a line the log must hold
    };
    // The size line belongs to the 2000-byte appImage. The '#' of the bad record is 0x23, which
    // the log prints in parentheses.
    const Case cases[] = {
        {"success", appImage("V2.0").bytes(), true, true, "\tFirmware size: 2000 Bytes"},
        {"missing file", {}, true, false, "Can't open "},
        {"character that is no hex digit", HexWriter().pattern(0x3000, 64).raw(":1030400#\r\n").bytes(), true, false,
         "Wrong Hex-Nibble # (23)"},
        {"no tool found", appImage("V2.0").bytes(), false, false, "Flash Application "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.prompts.clear();
        h.tool().clearReceived();
        // Each case starts with the link closed, so only the tool's state decides whether the run
        // finds it.
        h.window().link().Close();
        if (c.toolPresent)
            h.tool().enterBootloader();
        else
            h.tool().unplug();
        // With no file content, the path points to none.hex, which is never written.
        const QString path = c.file.isEmpty() ? h.appDir() + "/none.hex" : writeHex("Prod.hex", c.file);

        MainContext& ctx = h.window().context();

        TFwUpdateDlg dlg(&h.window(), ctx.link, ctx.clock, ctx.prompts, ctx.state.LanguageIndex, ctx.paths.currentDir,

                         path);
        dlg.show();
        if (c.toolPresent)
            tickUpdate(dlg);  // the 100 ms start comes first in the product; the run does not wait for the tool
        ASSERT_TRUE(dlg.AutoRunFertigung().isActive());
        h.tool().clearReceived();
        // The slot is called directly and starts the run from the preset path, so no file dialog
        // may appear.
        dlg.AutoRunFertigungTimer();

        // The automatic run fires once; its timer is off afterwards whatever the outcome.
        EXPECT_FALSE(dlg.AutoRunFertigung().isActive());
        EXPECT_TRUE(std::none_of(h.prompts.shown().begin(), h.prompts.shown().end(),
                                 [](const auto& s) { return s.kind == ScriptedPrompts::Kind::OpenFile; }));
        const QStringList log = updateLog();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(c.logLine); }))
            << log.join('\n').toStdString();
        // On success the dialog closes Accepted with no message at all.
        if (c.ok) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(messages().empty());
            EXPECT_EQ(h.tool().firmwareVersion, "V2.0");
            continue;
        }
        expectOneMessage(TextNotTransferred, PromptIcon::Exclamation);
        // Request 0x51 never goes out in a failed run. With the tool present, the file or hex
        // failure comes before any request reaches it.
        EXPECT_EQ(sent(0x51), 0);
        if (c.toolPresent) {
            EXPECT_TRUE(h.tool().receivedCodes().empty());
        }
        expectWaiting(dlg);
        // Update repeats the same file, again without a file dialog.
        EXPECT_EQ(dlg.PresetHexPath(), path);
        h.prompts.clear();
        // A second Update reuses PresetHexPath without a file dialog. The log is rewritten from
        // its first line, and the same failure message follows.
        dlg.ui().BtnUpdate->click();
        EXPECT_EQ(updateLog().value(0), "Flash Application " + path);
        expectOneMessage(TextNotTransferred, PromptIcon::Exclamation);
    }
}

TEST_F(FwUpdateDialog, FailedExchangeMidDownloadIsLoggedAndUpdateCanBePressedAgain)
{
    const QString path = writeHex("App.hex", appImage("V3.3").bytes());
    MainContext& ctx = h.window().context();
    TFwUpdateDlg dlg(&h.window(), ctx.link, ctx.clock, ctx.prompts, ctx.state.LanguageIndex, ctx.paths.currentDir,
                     {});
    dlg.show();
    waitForBootloader(dlg);
    // The tool drops off the bus in the middle of page 13: 33 exchanges of page 12 and 7 blocks.
    h.tool().injectFailure(SimFailure::Unplug, 0, 40);
    h.prompts.answerFile(path);
    dlg.BtnUpdateClick();

    expectOneMessage(TextNotTransferred, PromptIcon::Exclamation);
    const QStringList failedLog = updateLog();
    // The missing execution time line marks a run that stopped before its end.
    EXPECT_TRUE(failedLog.filter("Execution time").isEmpty());
    ASSERT_EQ(failedLog.size(), 4);  // path, file, size, then the system's error text
    EXPECT_EQ(failedLog[2], "\tFirmware size: 2000 Bytes");
    // Request 0x41 went out once and 0x51 never, and the tool still runs its old version.
    EXPECT_EQ(sent(0x41), 1);
    EXPECT_EQ(sent(0x51), 0);
    EXPECT_NE(h.tool().firmwareVersion, "V3.3");
    expectWaiting(dlg);

    // The technician brings the tool back into its bootloader; the dialog finds it again.
    h.tool().clearFailures();
    waitForBootloader(dlg);
    h.prompts.clear();
    h.prompts.answerFile(path);
    dlg.ui().BtnUpdate->click();
    expectOneMessage(TextTransferred, PromptIcon::Information);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(h.tool().firmwareVersion, "V3.3");
    EXPECT_EQ(updateLog().value(0), "Flash Application " + path);  // the log starts anew
}

TEST_F(FwUpdateDialog, CancelClosesOnlyWhileNoRunIsInProgress)
{
    const QString path = writeHex("App.hex", appImage("V4.0").bytes());
    {
        MainContext& ctx = h.window().context();
        TFwUpdateDlg dlg(&h.window(), ctx.link, ctx.clock, ctx.prompts, ctx.state.LanguageIndex, ctx.paths.currentDir,
                         {});
        dlg.show();
        // With no run in progress, Cancel closes the dialog with Rejected.
        dlg.ui().BtnAbbruch->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
    }
    MainContext& ctx = h.window().context();
    TFwUpdateDlg dlg(&h.window(), ctx.link, ctx.clock, ctx.prompts, ctx.state.LanguageIndex, ctx.paths.currentDir,
                     path);
    dlg.show();
    waitForBootloader(dlg);
    // Escape or the window's close button arrive while the pages are being sent.
    bool refused = false;
    // A zero-delay single shot runs only when the event loop is served, which happens during the
    // run started below. There it tries both reject and close.
    QTimer::singleShot(0, &dlg, [&] {
        dlg.reject();
        dlg.close();
        refused = dlg.running() && dlg.isVisible();
    });
    // The preset run is started directly; by the time the call returns, the download is done, as
    // the version check shows.
    dlg.AutoRunFertigungTimer();
    EXPECT_TRUE(refused);
    // Because it refused to close, the dialog finished the run and ends Accepted with the new
    // image on the tool.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(h.tool().firmwareVersion, "V4.0");
}
