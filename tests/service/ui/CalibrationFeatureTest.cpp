// The calibration button and its two dialogs over the simulated tool: the calibration run with its
// hidden force entry, and the two-point sensor calibration for tools with a pressure sensor.
#include "tests/support/ui/MainWindowHarness.h"
#include "tests/support/ui/FeatureForm.h"

#include "texts/Texte.h"
#include "link/Usbhidinterface.h"
#include "params/ui/ParameterFeature.h"
#include "service/Calibration.h"
#include "service/ui/CalibrationFeature.h"
#include "service/ui/Kaldsdialog.h"
#include "service/ui/Kalrundialog.h"
#include "ui_Kaldsdialog.h"
#include "ui_Kalrundialog.h"
#include "ui_Main.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Copies the tool's received request codes into a vector, so EXPECT_EQ can compare them with a
// braced list.
std::vector<int> codes(const SimulatedTool& tool)
{
    const auto all = tool.receivedCodes();
    return {all.begin(), all.end()};
}

// Decodes the tool's own parameter bytes, so the tests check what reached the tool and not the
// program's copy.
ParameterBlock toolBlock(const SimulatedTool& tool) { return ParameterBlock::decode(tool.parameterBlock()); }

// Sends a focus-out event straight to the edit, without moving focus. The dialog's leave handling
// still runs: "45,5" becomes "45.5" in TypedForcesGoToTheToolInNewtons.
void leave(QWidget* edit)
{
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
}

// Runs the dialog of type D the way action says and returns what exec would have returned.
template <typename D>
std::function<int(QDialog&)> runDialog(std::function<void(D&)> action)
{
    // The returned callable stands in for exec. It shows the dialog, runs the action on it and
    // reports a result the way exec would.
    return [action](QDialog& d) {
        // The reference dynamic_cast throws std::bad_cast if the prompt opens a dialog of another
        // type, and the test fails.
        auto& dlg = dynamic_cast<D&>(d);
        EXPECT_NE(dlg.parentWidget(), nullptr);  // owned by the main window
        dlg.show();
        action(dlg);
        // A dialog that closed itself reports its own result. One that is still visible, for
        // example after a refused OK, reports -1, so "left open" differs from Rejected (0).
        const int result = dlg.isVisible() ? -1 : dlg.result();  // -1: still open
        // Hidden again, so a dialog left open does not stay on screen after the scripted answer.
        dlg.hide();
        return result;
    };
}

// The main window's form with the parameter and calibration features over one simulated tool, and
// prompts that let the technician build up pressure while the force is being asked for.
struct SensorToolForm : FeatureForm<SimHidPlatform> {
    // Bound in the constructor to the tool added to the base's hid. Declared first, so it is set
    // before params and calibration are built.
    SimulatedTool& tool;
    ParameterFeature params{ctx};
    // Takes params, so it is declared after it; members are initialised in declaration order.
    CalibrationFeature calibration{ctx, params};

    explicit SensorToolForm(SimScenario scenario = SimScenario::Sensor) : tool(hid.addTool(scenario))
    {
        // The link is opened and the block read before clearReceived, so the tool's log holds only
        // what the test's own actions send.
        EXPECT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
        params.ReadParameterBlock();
        tool.clearReceived();
        // Enabled directly, so a click on the button reaches the calibration feature in this form.
        ui.BtnKalRun->setEnabled(true);
    }
    // Edits the tool's stored block, then reads it back into the program, so both copies agree
    // before the test acts.
    void setToolBlock(const std::function<void(ParameterBlock&)>& change)
    {
        ParameterBlock b = toolBlock(tool);
        change(b);
        const ParameterBlockBytes bytes = b.encode();
        // raw is value-initialised, so any bytes past the encoded block are zero.
        SimParameterBytes raw{};
        std::copy(bytes.begin(), bytes.end(), raw.begin());
        // The tool's current layout is passed back unchanged, so only the contents change.
        tool.setParameterBlock(raw, tool.parameterLayout());
        params.ReadParameterBlock();
        tool.clearReceived();
    }
    // The reading the tool's sensor gives at a pressure.
    std::uint16_t countAt(double bar)
    {
        tool.setPressureBar(bar);
        // The sensor count is the low 16 bits of WorkValue. Afterwards the pressure goes back to
        // 0, so the tool is left without pressure.
        const std::uint16_t c = static_cast<std::uint16_t>(tool.info().WorkValue & 0xFFFF);
        tool.setPressureBar(0);
        return c;
    }
};
}  // namespace

// --- calibration run -------------------------------------------------------------------------

TEST(CalibrationRunDialog, OpensForAToolWithoutSensorAndCalibratesTo120Percent)
{
    // Run in both languages to show that the dialog texts follow LanguageIndex.
    for (const std::uint32_t lang : {LangGerman, LangEnglish}) {
        SCOPED_TRACE(lang);
        MainWindowHarness h;
        THauptDialog& w = h.showConnected();
        w.state().LanguageIndex = lang;
        // Flags bit 0 clear marks a tool without a sensor, which gets TKalRunDlg; the sensor test
        // below asserts the bit is set and gets TKalDsDlg.
        ASSERT_EQ(w.state().parameterBlock.Flags & 1, 0);
        ASSERT_TRUE(h.ui().BtnKalRun->isEnabled());
        h.prompts.clear();
        h.tool().clearReceived();

        h.prompts.answerDialog(runDialog<TKalRunDlg>([&](TKalRunDlg& d) {
            const auto& ui = d.ui();
            EXPECT_EQ(d.windowTitle(), LangText(lang, 66));
            EXPECT_EQ(ui.LblAnweisung->text(), LangText(lang, 67));
            EXPECT_EQ(ui.BtnOk->text(), LangText(lang, 97));
            EXPECT_EQ(ui.BtnAbbruch->text(), LangText(lang, 96));
            // With 120 % checked and hidden, both force edits show 0 and are disabled, so OK sends
            // zero forces.
            EXPECT_TRUE(ui.CbKal120->isChecked());
            EXPECT_FALSE(ui.CbKal120->isVisible());
            EXPECT_FALSE(ui.HstPanel->isVisible());
            EXPECT_EQ(ui.EditNomVal->text(), QStringLiteral("0"));
            EXPECT_EQ(ui.EditKalVal->text(), QStringLiteral("0"));
            EXPECT_FALSE(ui.EditNomVal->isEnabled());
            EXPECT_FALSE(ui.EditKalVal->isEnabled());
            EXPECT_TRUE(ui.BtnOk->isEnabled());
            // The run is already active on the tool before OK: the dialog starts it when it opens.
            EXPECT_TRUE(h.tool().calibrationRunActive());
            ui.BtnOk->click();
        }));
        h.ui().BtnKalRun->click();

        ASSERT_EQ(h.prompts.shown().size(), 1u);
        EXPECT_EQ(h.prompts.shown()[0].caption, QStringLiteral("TKalRunDlg"));
        // 0x52 comes from opening the dialog and 0x53 from OK; nothing else is sent.
        EXPECT_EQ(codes(h.tool()), (std::vector<int>{0x52, 0x53}));
        const Payload& set = h.tool().receivedRequests().back();
        // Bytes 1 to 8 of the last request carry the two forces. They are all zero here, matching
        // calibrationValues (0, 0).
        EXPECT_TRUE(std::all_of(set.begin() + 1, set.begin() + 9, [](std::uint8_t b) { return b == 0; }));
        EXPECT_EQ(h.tool().calibrationValues(), std::make_pair(0u, 0u));
        EXPECT_TRUE(h.prompts.scriptDone());
    }
}

TEST(CalibrationRunDialog, TypedForcesGoToTheToolInNewtons)
{
    MainWindowHarness h;
    h.showConnected();
    h.prompts.answerDialog(runDialog<TKalRunDlg>([](TKalRunDlg& d) {
        auto& ui = d.ui();
        ui.CbKal120->setChecked(false);
        EXPECT_EQ(ui.EditNomVal->text(), QString());
        EXPECT_TRUE(ui.EditNomVal->isEnabled());
        EXPECT_TRUE(ui.EditKalVal->isEnabled());
        // A comma is accepted and turned into a point on leaving the edit. 45.5 and 54.6 arrive as
        // 45500 and 54600, each typed value times 1000.
        ui.EditNomVal->setText(QStringLiteral("45,5"));
        leave(ui.EditNomVal);
        EXPECT_EQ(ui.EditNomVal->text(), QStringLiteral("45.5"));
        ui.EditKalVal->setText(QStringLiteral("54.6"));
        ui.BtnOk->click();
    }));
    h.ui().BtnKalRun->click();
    EXPECT_EQ(h.tool().calibrationValues(), std::make_pair(45500u, 54600u));
}

TEST(CalibrationRunDialog, WaysThatSendNothingFurther)
{
    // Every case leaves only the opening 0x52 on the tool. result records what runDialog reported,
    // with -1 meaning the dialog stayed open.
    const struct {
        const char* name;
        bool startFails;
        std::function<void(TKalRunDlg&)> action;
        int result;  // -1: still open
        bool invalidMessage;
    } cases[] = {
        {"cancel", false, [](TKalRunDlg& d) { d.ui().BtnAbbruch->click(); }, QDialog::Rejected, false},
        {"empty force",
         false,
         [](TKalRunDlg& d) {
             d.ui().CbKal120->setChecked(false);
             d.ui().EditKalVal->setText(QStringLiteral("54.6"));
             d.ui().BtnOk->click();
         },
         -1,
         true},
        {"calibration start refused",
         true,
         [](TKalRunDlg& d) {
             EXPECT_FALSE(d.ui().BtnOk->isEnabled());
             // Clicking a disabled button does nothing, so the dialog stays open and reports -1.
             d.ui().BtnOk->click();  // a disabled button does nothing
         },
         -1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness h;
        h.showConnected();
        h.prompts.clear();
        h.tool().clearReceived();
        if (c.startFails)
            h.tool().injectFailure(SimFailure::FailureReply, 0x52, 1);
        // -2 means the dialog callback never ran, which is distinct from -1 and from any dialog
        // result.
        int result = -2;
        h.prompts.answerDialog([&](QDialog& d) {
            result = runDialog<TKalRunDlg>(c.action)(d);
            return result;
        });
        h.ui().BtnKalRun->click();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(codes(h.tool()), std::vector<int>{0x52});
        const auto messages = h.prompts.messages();
        ASSERT_EQ(messages.size(), c.invalidMessage ? 1u : 0u);
        if (c.invalidMessage) {
            EXPECT_EQ(messages[0].caption, QStringLiteral("Info"));
            EXPECT_EQ(messages[0].text, QStringLiteral("Daten ungültig!"));
        }
    }
}

// --- sensor calibration ----------------------------------------------------------------------

TEST(SensorCalibrationDialog, TheMainWindowOpensItForAToolWithASensor)
{
    MainWindowHarness h({.scenario = SimScenario::Sensor});
    THauptDialog& w = h.showConnected();
    // Flags bit 0 set marks a sensor tool, so the same button opens TKalDsDlg instead of the run
    // dialog.
    ASSERT_EQ(w.state().parameterBlock.Flags & 1, 1);
    h.prompts.clear();
    h.tool().clearReceived();

    // The force is scripted for the input prompt that follows OK in the sensor dialog.
    h.prompts.answerInput(QStringLiteral("88"));
    h.prompts.answerDialog(runDialog<TKalDsDlg>([](TKalDsDlg& d) {
        EXPECT_EQ(d.windowTitle(), LangText(LangGerman, 66));
        EXPECT_EQ(d.ui().LblAnweisung->text(), LangText(LangGerman, 99));
        EXPECT_EQ(d.ui().BtnOk->text(), LangText(LangGerman, 100));
        EXPECT_EQ(d.ui().BtnAbbruch->text(), LangText(LangGerman, 96));
        d.ui().BtnOk->click();
    }));
    h.ui().BtnKalRun->click();

    EXPECT_EQ(h.prompts.shown()[0].caption, QStringLiteral("TKalDsDlg"));
    // Built as seven 0x60, then the five single codes, seven 0x61 and one 0x62, in that order; any
    // extra, missing or reordered request fails.
    std::vector<int> expected(7, 0x60);
    for (int c : {0x57, 0x03, 0x02, 0x01, 0x01})
        expected.push_back(c);
    expected.insert(expected.end(), 7, 0x61);
    expected.push_back(0x62);
    EXPECT_EQ(codes(h.tool()), expected);
    // Without pressure built up both readings are the same: a flat line through the zero reading.
    const ParameterBlock b = toolBlock(h.tool());
    EXPECT_EQ(b.CntDs0bar, h.tool().sensorCountAt0);
    EXPECT_EQ(b.CntDs1000bar, h.tool().sensorCountAt0);
    ASSERT_EQ(h.prompts.messages().size(), 1u);
    EXPECT_EQ(h.prompts.messages()[0].text, LangText(LangGerman, 81));
}

TEST(SensorCalibrationDialog, ReadingsAtZeroAndUnderTheTypedForceGiveTheCountAt1000Bar)
{
    SensorToolForm f;
    f.state.LanguageIndex = LangEnglish;
    // r0 and r1 are read from the simulator before the dialog runs, so the expected count is
    // computed independently of the feature.
    const float p = calibrationPressure(QStringLiteral("88"), 40);
    const std::uint16_t r0 = f.countAt(0);
    const std::uint16_t r1 = f.countAt(p);
    // Raises the pressure only while the force input is open, as if the technician pumped up the
    // tool. The feature's reading under force is taken then, and its zero reading earlier.
    f.prompts.whileOpen = [&](ScriptedPrompts::Kind kind) {
        if (kind == ScriptedPrompts::Kind::Input)
            f.tool.setPressureBar(p);
    };
    // "88,0" with a comma has to give the same force as the "88" used for p.
    f.prompts.answerInput(QStringLiteral("88,0"));
    f.prompts.answerDialog(runDialog<TKalDsDlg>([](TKalDsDlg& d) { d.ui().BtnOk->click(); }));
    f.ui.BtnKalRun->click();

    // shown[0] is the dialog; the force input is the second prompt.
    const auto& input = f.prompts.shown()[1];
    EXPECT_EQ(input.kind, ScriptedPrompts::Kind::Input);
    EXPECT_EQ(input.caption, LangText(LangEnglish, 66));
    // The input text is this fixed German string even with English selected.
    EXPECT_EQ(input.text, QStringLiteral("Kalibrierkraft [KN] "));
    const ParameterBlock b = toolBlock(f.tool);
    EXPECT_EQ(b.CntDs0bar, r0);
    // value() requires sensorCount1000bar to return a value for these readings.
    EXPECT_EQ(b.CntDs1000bar, sensorCount1000bar(r0, r1, p).value());
    // The tool's own characteristic comes back within a count.
    EXPECT_NEAR(b.CntDs1000bar, f.tool.sensorCountAt1000, 1);
    EXPECT_EQ(f.prompts.messages().back().text, LangText(LangEnglish, 81));
}

TEST(SensorCalibrationDialog, AttemptsThatEndKeepTheDialogOpenAndTheToolUnchanged)
{
    // Each case ends the attempt before anything is written: the tool's raw bytes must match the
    // snapshot.
    const struct {
        const char* name;
        std::optional<QString> answer;
        std::uint8_t piston;
        bool says;  // a typed force that is refused is named in a message
    } cases[] = {
        {"cancelled", std::nullopt, 40, false},
        {"zero", QStringLiteral("0"), 40, true},
        {"not a number", QStringLiteral("x"), 40, true},
        {"negative", QStringLiteral("-88"), 40, true},
        {"no piston", QStringLiteral("88"), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SensorToolForm f;
        f.setToolBlock([&](ParameterBlock& b) { b.Kolbendurchmesser = c.piston; });
        // Snapshot taken after setToolBlock, so it already holds the piston value of the case.
        const SimParameterBytes before = f.tool.parameterBlock();
        f.prompts.answerInput(c.answer);
        int result = -2;
        f.prompts.answerDialog([&](QDialog& d) {
            result = runDialog<TKalDsDlg>([](TKalDsDlg& dlg) { dlg.ui().BtnOk->click(); })(d);
            return result;
        });
        f.ui.BtnKalRun->click();
        // Each refusal leaves the sensor dialog open: runDialog reports -1.
        EXPECT_EQ(result, -1);
        EXPECT_EQ(f.tool.parameterBlock(), before);
        if (c.says) {
            ASSERT_EQ(f.prompts.messages().size(), 1u);
            // The error message repeats the refused text, for example "-88" or "x".
            EXPECT_TRUE(f.prompts.messages()[0].text.contains(*c.answer));
            EXPECT_EQ(f.prompts.messages()[0].caption, QStringLiteral("Error"));
        } else {
            EXPECT_TRUE(f.prompts.messages().empty());
        }
        EXPECT_EQ(f.state.parameterBlock.CntDs0bar, f.tool.sensorCountAt0);  // only the program's copy
    }
}

TEST(SensorCalibrationDialog, Layout2ToolsWithTheFlagGetItToo)
{
    SensorToolForm f(SimScenario::V2);
    // Flags set on a layout 2 tool must select the sensor dialog just as on the sensor scenario.
    f.setToolBlock([](ParameterBlock& b) { b.Flags = 1; });
    ASSERT_EQ(f.tool.parameterLayout(), 2);
    f.prompts.answerDialog(runDialog<TKalDsDlg>([](TKalDsDlg& d) { d.ui().BtnAbbruch->click(); }));
    f.ui.BtnKalRun->click();
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    EXPECT_EQ(f.prompts.shown()[0].caption, QStringLiteral("TKalDsDlg"));
    // Opening and cancelling the sensor dialog sends nothing at all, unlike the run dialog, which
    // sends 0x52 on opening.
    EXPECT_TRUE(f.tool.receivedRequests().empty());
}
