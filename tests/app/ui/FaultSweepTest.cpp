// The tool lost in the middle of what the program does with it: for the full load on connect, a
// diary write, a parameter-set transfer, the calibration and a firmware download, the simulated
// tool is unplugged at every exchange in turn, and separately stalls there (stays on the bus but
// stops answering). Every run has to end on virtual time with the link down, nothing typed gone
// from the screen, and the next connect has to load the tool as cleanly as the first.
#include "tests/service/HexTestFiles.h"
#include "tests/support/ui/MainWindowHarness.h"

#include "texts/Texte.h"
#include "link/Usbhidinterface.h"
#include "params/ParameterSetFile.h"
#include "params/ui/ParameterSetFeature.h"
#include "service/ui/CalibrationFeature.h"
#include "service/ui/DiaryFeature.h"
#include "service/ui/Fwupdatedialog.h"
#include "service/ui/Kalrundialog.h"
#include "ui_Fwupdatedialog.h"
#include "ui_Kalrundialog.h"
#include "ui_Main.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct Operation {
    const char* name;
    // Sets up what the user would have typed or picked; k numbers the run, so each run types
    // something of its own.
    std::function<void(MainWindowHarness&, int k)> prepare;
    std::function<void(MainWindowHarness&)> run;
    // After a cut run: what must still be on screen.
    std::function<void(MainWindowHarness&, int k)> typedKept;
    // Before the reconnect: answers the questions it will ask.
    std::function<void(MainWindowHarness&)> beforeReconnect;
    // After the reconnect: what must have reached the tool.
    std::function<void(MainWindowHarness&, int k)> afterReconnect;
};

QString typedDiary(int k)
{
    // Several chunks' worth, with line breaks, different for every run.
    return QStringLiteral("Run %1: Dichtung getauscht, Öl gewechselt\nDruck geprüft 700 bar\nRückruf %1").arg(k);
}

std::string diaryOnTool(SimulatedTool& tool)
{
    const auto* f = tool.file("KTB");
    return f ? std::string(f->begin(), f->end()) : std::string();
}

const Operation operations[] = {
    {"full load on connect",
     [](MainWindowHarness&, int) {},
     [](MainWindowHarness& h) {
         h.window().link().Connected = false;
         h.tick();
     },
     [](MainWindowHarness&, int) {},
     [](MainWindowHarness&) {},
     [](MainWindowHarness&, int) {}},
    {"diary write",
     [](MainWindowHarness& h, int k) { h.ui().Kundentagebuch->setPlainText(typedDiary(k)); },
     [](MainWindowHarness& h) { h.window().diaries().WriteDiary(DiaryKind::Customer); },
     [](MainWindowHarness& h, int k) {
         EXPECT_EQ(h.ui().Kundentagebuch->toPlainText(), typedDiary(k));
         EXPECT_TRUE(h.window().diaries().unwritten(DiaryKind::Customer));
         const auto m = h.prompts.messages();
         ASSERT_FALSE(m.empty());
         EXPECT_EQ(m.back().caption, "Error");
         EXPECT_EQ(m.back().text, LangText(LangGerman, TextId::DiaryWriteFailed));
     },
     // The tool holds the old diary or a cut one: the load asks what becomes of the memo.
     [](MainWindowHarness& h) { h.prompts.answerChoice(0); },
     [](MainWindowHarness& h, int k) {
         EXPECT_EQ(h.ui().Kundentagebuch->toPlainText(), typedDiary(k));
         EXPECT_EQ(diaryOnTool(h.tool()), diaryBytesFromText(typedDiary(k)));
         EXPECT_FALSE(h.window().diaries().unwritten(DiaryKind::Customer));
         const auto& shown = h.prompts.shown();
         ASSERT_FALSE(shown.empty());
         EXPECT_EQ(shown.back().caption, "Service");
         EXPECT_EQ(shown.back().kind, ScriptedPrompts::Kind::Choice);
         EXPECT_EQ(shown.back().text,
                   LangText(LangGerman, TextId::DiaryUnwrittenQuestion).arg(LangText(LangGerman, TextId::TS_KundenTagebuch)));
     }},
    {"parameter-set transfer",
     [](MainWindowHarness& h, int) { h.ui().CbConfigFiles->setCurrentIndex(0); },
     [](MainWindowHarness& h) { h.window().paramSets().BtnWriteParaSatzClick(); },
     [](MainWindowHarness&, int) {},
     [](MainWindowHarness&) {},
     [](MainWindowHarness&, int) {}},
    {"calibration",
     [](MainWindowHarness& h, int) {
         h.prompts.answerDialog([](QDialog& d) {
             auto& dlg = dynamic_cast<TKalRunDlg&>(d);
             dlg.show();  // showing starts the run on the tool
             (dlg.ui().BtnOk->isEnabled() ? dlg.ui().BtnOk : dlg.ui().BtnAbbruch)->click();
             if (dlg.isVisible())
                 dlg.ui().BtnAbbruch->click();
             dlg.hide();
             return dlg.result();
         });
     },
     [](MainWindowHarness& h) { h.window().calibration().BtnKalRunClick(); },
     [](MainWindowHarness&, int) {},
     [](MainWindowHarness&) {},
     [](MainWindowHarness&, int) {}},
};

// What a clean load shows, to compare every reconnect with.
struct Loaded {
    QString machine, serial, cycles, diary;
    static Loaded of(MainWindowHarness& h)
    {
        return {h.ui().LblMaschTyp->text(), h.ui().LblMaschNr->text(), h.ui().LblPresszyklen->text(),
                h.ui().Servicetagebuch->toPlainText()};
    }
    bool operator==(const Loaded&) const = default;
};

// The monitor's ticks after the tool is back: one opens and loads it, the next refreshes the
// read-outs that follow the link.
void reconnect(MainWindowHarness& h)
{
    h.tool().clearFailures();
    h.tool().plugIn();
    h.tick();
    if (!h.window().link().Connected)
        h.tick();
    h.tick();
}

}  // namespace

TEST(FaultSweep, UnpluggedOrStalledAtEveryExchange)
{
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        MainWindowHarness h;
        h.tool().setCycleRecording(false);
        h.tool().files()["STB"] = {'S', 'e', 'r', 'v', 'i', 'c', 'e'};
        h.showConnected();
        ASSERT_TRUE(h.window().link().Connected);
        // A valid set of the tool's own values, for the transfer.
        ASSERT_TRUE(ParameterSetFile(h.appDir() + "/Standard.tcf").saveFrom(h.window().state().parameterBlock, 0x1234));
        h.window().paramSets().ListParameterSets();
        const Loaded clean = Loaded::of(h);
        ASSERT_FALSE(clean.serial.isEmpty());

        // The exchanges of one undisturbed run.
        op.prepare(h, -1);
        h.tool().clearReceived();
        op.run(h);
        const int exchanges = static_cast<int>(h.tool().receivedRequests().size());
        ASSERT_GT(exchanges, 0);
        reconnect(h);
        h.prompts.clear();

        for (const SimFailure fault : {SimFailure::Unplug, SimFailure::Stall}) {
            for (int k = 0; k < exchanges; ++k) {
                SCOPED_TRACE(testing::Message() << (fault == SimFailure::Unplug ? "unplugged" : "stalled")
                                                << " at exchange " << k << " of " << exchanges);
                op.prepare(h, k);
                h.tool().injectFailure(fault, 0, k);
                const std::uint64_t start = h.clock.tickMs();
                op.run(h);
                EXPECT_FALSE(h.window().link().Connected);
                // One time limit at most: after a stall every further command fails at once.
                EXPECT_LE(h.clock.tickMs() - start, ExchangeTimeoutMs + 2000);
                op.typedKept(h, k);

                h.prompts.clear();
                op.beforeReconnect(h);
                reconnect(h);
                ASSERT_TRUE(h.window().link().Connected);
                EXPECT_FALSE(h.window().link().TimedOut);
                const Loaded now = Loaded::of(h);
                EXPECT_TRUE(now == clean) << now.machine.toStdString() << " / " << now.serial.toStdString() << " / "
                                          << now.cycles.toStdString() << " / " << now.diary.toStdString();
                op.afterReconnect(h, k);
                EXPECT_TRUE(h.prompts.scriptDone());
                h.prompts.clear();
                if (testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

// The download cut at every exchange: the dialog reports the failure and stays usable; once the
// tool is back (in its bootloader), the next download goes through whole.
TEST(FaultSweep, FirmwareDownloadCutAtEveryExchange)
{
    MainWindowHarness h;
    h.tool().setCycleRecording(false);
    HexWriter hex;
    hex.pattern(0x3000, 0x900);
    const QByteArray image = hex.endOfFile().bytes();
    h.writeAppFile("App.hex", image);
    const QString path = h.appDir() + "/App.hex";
    h.showConnected();

    MainContext& ctx = h.window().context();
    TFwUpdateDlg dlg(&h.window(), ctx.link, ctx.clock, ctx.prompts, ctx.state.LanguageIndex, ctx.paths.currentDir,
                     {});
    const auto waitForBootloader = [&] {
        h.tool().clearFailures();
        h.tool().plugIn();
        h.tool().enterBootloader();
        for (int i = 0; i < 6 && !(dlg.ui().BtnUpdate->isEnabled() && h.window().link().Connected); ++i) {
            h.clock.advanceMs(TFwUpdateDlg::UpdateIntervalMs);
            dlg.UpdateTimer();
        }
        ASSERT_TRUE(dlg.ui().BtnUpdate->isEnabled());
        ASSERT_TRUE(h.window().link().Connected);
    };
    const auto download = [&] {
        h.prompts.answerFile(path);
        dlg.ui().BtnUpdate->click();
    };

    waitForBootloader();
    h.tool().clearReceived();
    download();
    const std::vector<std::uint8_t> codes = h.tool().receivedCodes();
    ASSERT_GT(codes.size(), 30u);
    ASSERT_EQ(codes.back(), static_cast<std::uint8_t>(Cmd::FwFinish));

    for (const SimFailure fault : {SimFailure::Unplug, SimFailure::Stall}) {
        // The last request is sent without waiting for a reply: losing the tool there is not seen.
        for (int k = 0; k + 1 < static_cast<int>(codes.size()); ++k) {
            SCOPED_TRACE(testing::Message() << (fault == SimFailure::Unplug ? "unplugged" : "stalled")
                                            << " at exchange " << k);
            waitForBootloader();
            if (testing::Test::HasFatalFailure())
                return;
            h.prompts.clear();
            h.tool().injectFailure(fault, 0, k);
            download();
            EXPECT_FALSE(h.window().link().Connected);
            const auto m = h.prompts.messages();
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0].text, LangText(LangGerman, TextId::FirmwareNotTransferred));
            EXPECT_TRUE(dlg.ui().BtnUpdate->isEnabled());
            EXPECT_FALSE(dlg.running());
        }
    }

    waitForBootloader();
    h.prompts.clear();
    download();
    const auto m = h.prompts.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, LangText(LangGerman, TextId::FirmwareTransferred));
}
