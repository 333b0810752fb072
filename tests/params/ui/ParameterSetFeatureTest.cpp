// The parameter-set controls of the real main window over the simulated tool: the list at start-up,
// the transfer with its options as the tool receives them, saving a set and the checksum button.
#include "tests/support/ui/MainWindowHarness.h"
#include "tests/support/FailingFileLayer.h"

#include "texts/Texte.h"
#include "params/ParameterSetFile.h"
#include "params/ui/Selkennungdialog.h"
#include "ui_Main.h"
#include "ui_Selkennungdialog.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A complete set whose CS line matches its content, so the transfer accepts it as it stands. Other
// tests spoil it, either by changing Flags=0 to Flags=1 (which makes checksumMatches false) or by
// appending a key (which makes the transfer refuse it).
const QByteArray ValidSet = "[Parameter]\nKennung=0x00000201\nText=KTV Standard\nTyp=Presse 120\n"
                            "Ruecklaufzeit=2500\nMaxPresszeit=10000\nTestUBattWarnung=15000\nTestUBattMin=14000\n"
                            "TestUBattPWM=50\nRucklaufPwmStart=100\nRucklaufPwmHold=30\nAwSprung=10\nMinAw=80\n"
                            "MinAwGelb=90\nMinAwGruen=95\nMaxAwGelb=110\nMaxAwGruen=105\nServiceIntervall=10000\n"
                            "StartGarantie=50\nMinTemp=-10\nMaxTemp=50\nAbschaltdruckMin=650\nAbschaltdruckMax=720\n"
                            "Kolbendurchmesser=40\nFlags=0\nCS=9600\n";

// Decodes the simulated tool's raw parameter bytes into named fields, so a test can compare single
// values or whole blocks before and after a click.
ParameterBlock toolBlock(SimulatedTool& tool) { return ParameterBlock::decode(tool.parameterBlock()); }

// Copies the received request codes in the order receivedCodes gives them, so EXPECT_EQ can
// compare them with a sequence built from repeated and concat.
std::vector<int> codes(const SimulatedTool& tool)
{
    const auto all = tool.receivedCodes();
    return {all.begin(), all.end()};
}

// repeated(0x60, 7) gives seven copies of 0x60. times must not be negative.
std::vector<int> repeated(int code, int times) { return std::vector<int>(static_cast<std::size_t>(times), code); }

// Joins the parts in the given order, so an expected exchange reads as runs and single codes, e.g.
// {7 × 0x60} then {0x57, 0x03, 0x02}.
std::vector<int> concat(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Ticks every transfer option, so one click on the transfer button exercises all of them together.
void tickAllOptions(Ui::THauptDialog& ui)
{
    for (QCheckBox* b : {ui.CbWriteParaDateTime, ui.CbWriteParaDelData, ui.CbWriteParaDelSz, ui.CbWriteParaDelPz,
                         ui.CbWriteParaDelGarantie, ui.CbWriteParaDelBsz})
        b->setChecked(true);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, which compares unequal to any non-empty
    // expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// Sixty files exceed the list's limit of fifty: only s00 to s49 are listed and nothing is
// selected. Exactly fifty are listed with the first one selected. With no numbered files, nothing
// is listed and paths[0] stays empty. untitled.tcf has no Text line and stays out of the list even
// when it is the only file.
TEST(ParameterSetList, FilledAtStartUpWithTheSelectionTheTableLimitAllows)
{
    const struct {
        int files;
        int listed;
        int selected;
    } cases[] = {{60, 50, -1}, {50, 50, 0}, {0, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        MainWindowHarness h;
        // Zero-padded names (s00, s01 … s59) make name order match the numbers, so paths[49] is
        // s49.tcf.
        for (int i = 0; i < c.files; ++i)
            h.writeAppFile(QStringLiteral("s%1.tcf").arg(i, 2, 10, QLatin1Char('0')),
                           "[Parameter]\nText=Set " + QByteArray::number(i) + "\n");
        h.writeAppFile(QStringLiteral("untitled.tcf"), "[Parameter]\nCS=54468\n");
        h.show();
        EXPECT_EQ(h.ui().CbConfigFiles->count(), c.listed);
        EXPECT_EQ(h.ui().CbConfigFiles->currentIndex(), c.selected);
        const auto& paths = h.window().state().ParameterSetPaths;
        if (c.listed > 0) {
            EXPECT_EQ(h.ui().CbConfigFiles->itemText(0), QStringLiteral("Set 0"));
            EXPECT_EQ(paths[0], h.appDir() + QStringLiteral("/s00.tcf"));
            EXPECT_EQ(paths[49], h.appDir() + QStringLiteral("/s49.tcf"));
        } else {
            EXPECT_TRUE(paths[0].isEmpty());
        }
    }
}

TEST(ParameterSetTransferButton, AllSixOptionsGiveTheDocumentedExchange)
{
    MainWindowHarness h;
    h.writeAppFile(QStringLiteral("ktv.tcf"), ValidSet);
    h.showConnected();
    const ParameterBlock before = toolBlock(h.tool());
    // Both checks are preconditions. Without stored files on the tool, an empty store afterwards
    // would not prove that the erase option ran.
    ASSERT_EQ(h.tool().parameterLayout(), 3);
    ASSERT_FALSE(h.tool().files().empty());
    // Clearing prompts and received codes drops what connecting produced, so only the button's own
    // traffic is checked.
    h.prompts.clear();
    h.tool().clearReceived();

    tickAllOptions(h.ui());
    h.ui().BtnWriteParaSatz->click();

    // The same read run appears twice in the expected exchange: once before the write run of seven
    // 0x61 and one 0x62, and once after it. The requests following the second read come last.
    const std::vector<int> read = concat({repeated(0x60, 7), {0x57, 0x03, 0x02}});
    EXPECT_EQ(codes(h.tool()), concat({read, repeated(0x61, 7), {0x62}, read, {0x21, 0x23, 0x11, 0x55, 0x54, 0x58, 0x56}}));

    const ParameterBlock after = toolBlock(h.tool());
    EXPECT_EQ(after.Kennung, 0x201u);
    EXPECT_EQ(parameterText(after.Text), QStringLiteral("KTV Standard"));
    EXPECT_EQ(after.Ruecklaufzeit, 2500u);
    EXPECT_EQ(after.MinTemp, -10);
    EXPECT_EQ(after.AbschaltdruckMax, 720);
    // ValidSet has no MaschNr, AwKalVal or LayoutVersion keys, so these fields must keep the
    // tool's own values.
    EXPECT_EQ(after.MaschNr, before.MaschNr);
    EXPECT_EQ(after.AwKalVal, before.AwKalVal);
    EXPECT_EQ(after.LayoutVersion, before.LayoutVersion);
    // The options as the tool took them: the service counter gets the interval just written.
    EXPECT_EQ(h.tool().info().ServiceCount, 10000);
    EXPECT_EQ(h.tool().info().CycleCount, 0);
    EXPECT_EQ(h.tool().info().MotorTimeMs, 0);
    // SimWarranty{} is the value-initialised record, so every warranty field must have been
    // cleared.
    EXPECT_EQ(h.tool().warranty(), SimWarranty{});
    EXPECT_TRUE(h.tool().files().empty());
    EXPECT_EQ(h.tool().toolDateTime(), h.clock.now());

    // The single prompt is German text 81, so no error or question appeared during the transfer.
    ASSERT_EQ(h.prompts.messages().size(), 1u);
    EXPECT_EQ(h.prompts.messages()[0].text, LangText(LangGerman, 81));
    // The edit shows Ruecklaufzeit divided by 1000: the 2500 just written reads "2.5".
    EXPECT_EQ(h.ui().EditRlz->text(), QStringLiteral("2.5"));  // shown again after the transfer
}

TEST(ParameterSetTransferButton, AnInvalidSetIsRefusedAndTheTickedStoreIsStillErased)
{
    MainWindowHarness h;
    // The appended EditMinTemp key makes the set fail its check, although the set still has the
    // rest of ValidSet.
    h.writeAppFile(QStringLiteral("edited.tcf"), ValidSet + "EditMinTemp=5\n");
    h.showConnected();
    const SimParameterBytes before = h.tool().parameterBlock();
    h.prompts.clear();
    h.tool().clearReceived();

    h.ui().CbWriteParaDelData->setChecked(true);
    h.ui().BtnWriteParaSatz->click();

    // After the read run comes only 0x11. The write run is missing, yet the request added by the
    // ticked option is still sent.
    EXPECT_EQ(codes(h.tool()), concat({repeated(0x60, 7), {0x57, 0x03, 0x02, 0x11}}));
    // The raw bytes are compared, so not even fields outside the set may change.
    EXPECT_EQ(h.tool().parameterBlock(), before);
    EXPECT_TRUE(h.tool().files().empty());
    ASSERT_EQ(h.prompts.messages().size(), 1u);
    EXPECT_EQ(h.prompts.messages()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(h.prompts.messages()[0].text, LangText(LangGerman, 83));
    EXPECT_EQ(h.prompts.messages()[0].icon, PromptIcon::Exclamation);
}

TEST(ParameterSetTransferButton, WithoutASelectedSetNothingHappens)
{
    MainWindowHarness h;
    // With no .tcf files nothing is selected, so the click sends no request and shows no prompt,
    // even with every option ticked.
    h.showConnected();  // no sets beside the program
    h.prompts.clear();
    h.tool().clearReceived();
    tickAllOptions(h.ui());
    h.ui().BtnWriteParaSatz->click();
    EXPECT_TRUE(h.tool().receivedRequests().empty());
    EXPECT_TRUE(h.prompts.shown().empty());
}

namespace {
// Closes TSelKennungDlg the way the handler says and returns what exec would have returned.
std::function<int(QDialog&)> kennungDialog(std::function<void(TSelKennungDlg&)> action)
{
    // This runs in place of exec. The dialog is shown so that key events and close() act on a
    // visible window; the action closes it, and result() becomes the value the handler sees. If
    // the handler opens some other dialog, the reference dynamic_cast throws std::bad_cast.
    return [action](QDialog& d) {
        auto& dlg = dynamic_cast<TSelKennungDlg&>(d);
        dlg.show();
        action(dlg);
        return dlg.result();
    };
}
}  // namespace

// Escape and the close button both leave the identifier dialog without pressing an identifier
// button. The save then stops: no file, no message, and the edited Ruecklaufzeit is not taken into
// the window's block.
TEST(ParameterSetSaveButton, CancellingTheIdentifierWritesNothingAndSaysNothing)
{
    const struct {
        const char* name;
        void (*close)(TSelKennungDlg&);
    } cases[] = {
        {"Escape", [](TSelKennungDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close button", [](TSelKennungDlg& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness h({.scenario = SimScenario::Sensor});
        h.showConnected();
        const ParameterBlock before = h.window().state().parameterBlock;
        h.ui().EditRlz->setText(QStringLiteral("3.2"));
        h.prompts.clear();
        const QString path = h.appDir() + QStringLiteral("/saved.tcf");
        // Answers are queued per kind, so registering the identifier answer before the file answer
        // still matches the file dialog appearing first.
        h.prompts.answerDialog(kennungDialog(c.close));
        h.prompts.answerFile(path);
        h.ui().BtnSavePara->click();
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_EQ(h.prompts.shown().size(), 2u);  // the file and identifier dialogs, no message
        // The edits were not taken either: the block is the tool's as read.
        EXPECT_EQ(h.window().state().parameterBlock.Ruecklaufzeit, before.Ruecklaufzeit);
    }
}

// 3.2 in the edit is saved as Ruecklaufzeit=3200 under the identifier from Button3, with a
// matching checksum. Values the edits do not cover, such as Text and ServiceIntervall, come from
// the tool's block.
TEST(ParameterSetSaveButton, WritesTheEditsWithTheChosenIdentifier)
{
    MainWindowHarness h({.scenario = SimScenario::Sensor});
    h.showConnected();
    THauptDialog& w = h.window();
    const ParameterBlock tool = toolBlock(h.tool());
    // Flags is 1 as read in the Sensor scenario, so the Flags=0 results below show that taking the
    // edits resets it.
    ASSERT_EQ(w.state().parameterBlock.Flags, 1);
    h.ui().EditRlz->setText(QStringLiteral("3.2"));
    h.prompts.clear();

    const QString path = h.appDir() + QStringLiteral("/saved.tcf");
    h.prompts.answerFile(path);
    h.prompts.answerDialog(kennungDialog([](TSelKennungDlg& d) { d.ui().Button3->click(); }));
    h.ui().BtnSavePara->click();

    ASSERT_EQ(h.prompts.shown().size(), 2u);
    // The file dialog comes first (index 0), then the identifier dialog (index 1).
    const auto& save = h.prompts.shown()[0];
    EXPECT_EQ(save.kind, ScriptedPrompts::Kind::SaveFile);
    EXPECT_EQ(save.file.title, QStringLiteral("Speichern"));
    EXPECT_EQ(save.file.initialDir, h.appDir());
    EXPECT_EQ(save.file.defaultExtension, QStringLiteral("TCF"));
    EXPECT_EQ(save.file.fileName, QStringLiteral("*.tcf"));
    EXPECT_EQ(h.prompts.shown()[1].caption, QStringLiteral("TSelKennungDlg"));
    EXPECT_EQ(h.prompts.shown()[1].text, QStringLiteral("Kennung"));

    const ParameterSetFile f(path);
    EXPECT_TRUE(f.checksumMatches());
    EXPECT_EQ(f.readInt(QStringLiteral("Kennung")), 2);
    // Kennung is stored as eight hex digits, 0x00000002, which readInt parses back to 2.
    EXPECT_TRUE(readFile(path).contains("\nKennung=0x00000002\n"));
    EXPECT_EQ(f.readInt(QStringLiteral("Ruecklaufzeit")), 3200);
    EXPECT_EQ(f.readInt(QStringLiteral("Flags")), 0);  // the edits never carry the flags
    EXPECT_EQ(f.readText(QStringLiteral("Text"), 63), parameterText(tool.Text));
    EXPECT_EQ(f.readInt(QStringLiteral("ServiceIntervall")), static_cast<std::int32_t>(tool.ServiceIntervall));
    // The window's block keeps the tool's identifier; the edits went into it, the tool was not written.
    EXPECT_EQ(w.state().parameterBlock.Kennung, tool.Kennung);
    EXPECT_EQ(w.state().parameterBlock.Flags, 0);
    EXPECT_EQ(toolBlock(h.tool()), tool);
}

// Button2 gives 0x101, Button1 gives 0x201 and Button3 gives 0x002, and the chosen value lands in
// the file's Kennung. The window is only shown, not connected, so saving needs no tool.
TEST(ParameterSetSaveButton, TheIdentifierButtons)
{
    const struct {
        const char* button;
        int kennung;
    } cases[] = {{"Button2", 0x101}, {"Button1", 0x201}, {"Button3", 0x002}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        MainWindowHarness h;
        h.show();
        const QString path = h.appDir() + QStringLiteral("/x.tcf");
        h.prompts.answerFile(path);
        const QString name = QString::fromLatin1(c.button);
        // findChild looks the button up by object name, and returns null if the form names it
        // differently.
        h.prompts.answerDialog(kennungDialog([name](TSelKennungDlg& d) { d.findChild<QPushButton*>(name)->click(); }));
        h.ui().BtnSavePara->click();
        EXPECT_EQ(ParameterSetFile(path).readInt(QStringLiteral("Kennung")), c.kennung);
    }
}

// A cancelled file dialog (nullopt) stops before the identifier dialog. Flags still being 1 shows
// the edits were not copied, and no .tcf file appears in the program folder.
TEST(ParameterSetSaveButton, CancelledDialogChangesNothing)
{
    MainWindowHarness h({.scenario = SimScenario::Sensor});
    h.showConnected();
    h.prompts.clear();
    h.prompts.answerFile(std::nullopt);
    h.ui().BtnSavePara->click();
    EXPECT_EQ(h.prompts.shown().size(), 1u);  // no identifier dialog
    EXPECT_EQ(h.window().state().parameterBlock.Flags, 1);  // the edits were not taken
    EXPECT_EQ(QDir(h.appDir()).entryList({QStringLiteral("*.tcf")}, QDir::Files), QStringList());
}

// Flags=1 breaks the checksum. A cancelled open dialog leaves the file broken. Choosing the file
// rewrites CS so it matches, while keeping the leading comment line and the edited Flags value.
TEST(ParameterSetChecksumButton, MakesAHandEditedSetValidAndKeepsTheRestOfTheFile)
{
    MainWindowHarness h;
    QByteArray edited = ValidSet;
    edited.replace("Flags=0", "Flags=1");
    // A comment line before the [Parameter] section checks that the rewrite keeps text outside the
    // keys.
    h.writeAppFile(QStringLiteral("edited.tcf"), "; for the sensor tool\n" + edited);
    const QString path = h.appDir() + QStringLiteral("/edited.tcf");
    h.show();
    ASSERT_FALSE(ParameterSetFile(path).checksumMatches());

    h.prompts.answerFile(std::nullopt);
    h.ui().BtnCalcCs->click();
    EXPECT_FALSE(ParameterSetFile(path).checksumMatches());

    h.prompts.answerFile(path);
    h.ui().BtnCalcCs->click();
    EXPECT_TRUE(ParameterSetFile(path).checksumMatches());
    const QByteArray after = readFile(path);
    EXPECT_TRUE(after.startsWith("; for the sensor tool\n[Parameter]\n"));
    EXPECT_TRUE(after.contains("\nFlags=1\n"));

    // back() is the second open dialog, the one answered with the path.
    const auto& open = h.prompts.shown().back();
    EXPECT_EQ(open.kind, ScriptedPrompts::Kind::OpenFile);
    EXPECT_EQ(open.file.title, QStringLiteral("Konfigurationsdatei laden"));
    EXPECT_EQ(open.file.defaultExtension, QStringLiteral("TCF"));
    EXPECT_EQ(open.file.fileName, QStringLiteral("*.tcf"));
    EXPECT_TRUE(h.prompts.messages().empty());
}

// Saving a set and writing a checksum on a disk that fails: the file stays as it was and an
// "Error" box names it.
TEST(ParameterSetFiles, AFailedSaveKeepsTheFileAndSaysSo)
{
    struct Case {
        const char* name;
        // A pointer to member selects which button each case clicks, on the same window form.
        QPushButton* Ui::THauptDialog::*button;
        bool answerKennung;
    };
    const Case cases[] = {
        {"checksum", &Ui::THauptDialog::BtnCalcCs, false},
        {"save", &Ui::THauptDialog::BtnSavePara, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness h;
        QByteArray edited = ValidSet;
        edited.replace("Flags=0", "Flags=1");
        h.writeAppFile(QStringLiteral("edited.tcf"), edited);
        const QString path = h.appDir() + QStringLiteral("/edited.tcf");
        h.showConnected();
        // The first file call fails. The override routes the window's writes through this layer
        // for the rest of the scope, covering both the checksum rewrite and the save.
        FailingFileLayer failing(1);
        FileLayerOverride use(failing);
        h.prompts.answerFile(path);
        if (c.answerKennung)
            h.prompts.answerDialog([](QDialog&) { return TSelKennungDlg::KennungKTV; });
        (h.ui().*c.button)->click();
        // The file on disk must still hold exactly the bytes written before the failure.
        EXPECT_EQ(readFile(path), edited);
        const auto m = h.prompts.messages();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(m[0].text, fileWriteFailedText(LangGerman, path));
    }
}
