// The parameter block between the simulated tool and the form: reading, showing, taking the edits,
// writing, and the return-time and serial-number settings with their messages.
#include "tests/status/ui/ToolFormFixture.h"

#include "texts/Texte.h"
#include "params/ParameterBlock.h"
#include "params/ParameterConversions.h"
#include "ui_Main.h"  // generated here: AUTOUIC only looks at the sources themselves

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// Request codes as they appear first in the tool's received requests: reading a page, writing a
// page, and the commit that follows the written pages.
constexpr std::uint8_t ParamRead = 0x60, ParamWrite = 0x61, ParamStore = 0x62;

ParameterBlock toolBlock(const SimulatedTool& tool) { return ParameterBlock::decode(tool.parameterBlock()); }

void setToolBlock(SimulatedTool& tool, const ParameterBlock& block)
{
    // The simulated tool gets 2 as its layout only for a layout-2 block; every other
    // LayoutVersion, including the 5 used below, is passed as 3.
    tool.setParameterBlock(block.encode(), block.LayoutVersion == 2 ? 2 : 3);
}

// Counts how often one request code occurs in the recorded traffic, e.g. how many pages were read
// or written.
long count(const std::vector<std::uint8_t>& codes, std::uint8_t code) { return std::count(codes.begin(), codes.end(), code); }

// The one message box expected so far.
void expectOneMessage(const ScriptedPrompts& prompts, const QString& caption, int textId, PromptIcon icon)
{
    // Exactly one box may have been shown; its text is compared with the German text of the given
    // id.
    const auto shown = prompts.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, caption);
    EXPECT_EQ(shown[0].text, LangText(LangGerman, textId));
    EXPECT_EQ(shown[0].icon, icon);
}

// The parameter tab opened (which reads and shows the block), then the tool's requests forgotten.
void openParameterTab(ToolForm& f)
{
    // Switching to the parameter tab reads and shows the block as a side effect, so the clearing
    // after it keeps that traffic and any message out of the counts of the action under test.
    f.ui.PageControl->setCurrentWidget(f.ui.TS_Parameter);
    f.tool.clearReceived();
    f.prompts.clear();
}
}  // namespace

TEST(ReadParameterBlock, PagesByLayoutAndWhatComesWithThem)
{
    struct Case { const char* name; SimScenario scenario; long pages; const char* cnt0; const char* firmware; };
    const Case cases[] = {
        {"layout 2", SimScenario::V2, 5, "", "V1.08"},
        {"layout 3 with sensor", SimScenario::Sensor, 7, "409", "V2.20 DS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolForm f(c.scenario);
        f.tool.warranty() = {1, 2, 2010, 14, 30};
        f.params.BtnReadParaClick();
        // A layout-2 block takes 5 read pages and a layout-3 block 7.
        EXPECT_EQ(count(f.codes(), ParamRead), c.pages);
        EXPECT_EQ(f.state.parameterBlock, toolBlock(f.tool));
        EXPECT_EQ(f.ui.EditMaschNr->text(), parameterText(toolBlock(f.tool).MaschNr));
        // After a read, the customer's return-time edit shows the same text as the main
        // return-time edit.
        EXPECT_EQ(f.ui.EditRlzKunde->text(), f.ui.EditRlz->text());
        // The 0-bar counter label stays empty for layout 2 and shows the count for the sensor
        // layout.
        EXPECT_EQ(f.ui.LblCntDs0bar->text(), QLatin1String(c.cnt0));
        EXPECT_EQ(f.ui.LblFirmwareVersion->text(), QLatin1String(c.firmware));
        EXPECT_FALSE(f.ui.LblBootloaderVersion->text().isEmpty());
        // The warranty start comes from the simulated tool's {1, 2, 2010, 14, 30}, of which the
        // year and the minute are checked.
        EXPECT_EQ(f.state.WarrantyStart.year, 2010u);
        EXPECT_EQ(f.state.WarrantyStart.minute, 30u);
        EXPECT_TRUE(f.prompts.messages().empty());
    }
}

TEST(ReadParameterBlock, LayoutTwoLeavesTheTailOfTheBlockClear)
{
    ToolForm f(SimScenario::V2);
    // Values left in the state from an earlier tool must not survive a layout-2 read.
    f.state.parameterBlock.Kolbendurchmesser = 40;  // left from an earlier layout-3 tool
    f.state.parameterBlock.Reserved161.fill(0x77);
    ASSERT_TRUE(f.params.ReadParameterBlock());
    EXPECT_EQ(f.state.parameterBlock.Kolbendurchmesser, 0);
    const ParameterBlockBytes bytes = f.state.parameterBlock.encode();
    // Every byte of the encoded block from offset 160 on is zero after the layout-2 read.
    EXPECT_TRUE(std::all_of(bytes.begin() + 160, bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(ReadParameterBlock, UnknownLayoutIsReportedButKept)
{
    ToolForm f(SimScenario::Demo);
    ParameterBlock b = toolBlock(f.tool);
    // LayoutVersion 5 is unknown to the reader, yet the tool is still set up as layout 3 by
    // setToolBlock.
    b.LayoutVersion = 5;
    setToolBlock(f.tool, b);
    f.params.BtnReadParaClick();
    // The unknown layout shows error text 80 but the block is still taken into the state and shown
    // on the form.
    expectOneMessage(f.prompts, QStringLiteral("Error"), 80, PromptIcon::Exclamation);
    EXPECT_EQ(f.state.parameterBlock.LayoutVersion, 5u);
    EXPECT_EQ(f.ui.EditMaschNr->text(), parameterText(b.MaschNr));  // still shown

    // Writing it sends one empty page and the commit, and the tool accepts both.
    f.tool.clearReceived();
    f.prompts.clear();
    // With an unknown layout the write sends one page request, whose third byte is 0, then the
    // commit, and reports success with text 81.
    f.params.WriteParameterBlock();
    const auto& sent = f.tool.receivedRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][0], ParamWrite);
    EXPECT_EQ(sent[0][2], 0);
    EXPECT_EQ(sent[1][0], ParamStore);
    expectOneMessage(f.prompts, QStringLiteral("Info"), 81, PromptIcon::Information);
}

TEST(ReadParameterBlock, FailuresKeepWhatWasThere)
{
    {
        SCOPED_TRACE("endless more-pages flag");
        ToolForm f(SimScenario::V2);
        f.state.parameterBlock.Ruecklaufzeit = 1234;
        // The tool keeps signalling that more pages follow, for every read request.
        f.tool.injectFailure(SimFailure::EndlessPages, ParamRead, SimForever);
        EXPECT_FALSE(f.params.ReadParameterBlock());
        // Reading gives up after 32 read requests, reports failure without a message, and leaves
        // the block in the state untouched.
        EXPECT_EQ(count(f.codes(), ParamRead), 32);
        EXPECT_EQ(f.state.parameterBlock.Ruecklaufzeit, 1234u);
        EXPECT_TRUE(f.prompts.messages().empty());
        // The warranty and the versions are read all the same.
        EXPECT_NE(f.state.WarrantyStart.day, 255u);
        EXPECT_EQ(f.ui.LblFirmwareVersion->text(), QStringLiteral("V1.08"));
    }
    {
        SCOPED_TRACE("warranty and bootloader version fail");
        ToolForm f(SimScenario::V2);
        f.ui.LblFirmwareVersion->setText(QStringLiteral("old"));
        // The failures of requests 0x57 and 0x02 do not make the read fail; the warranty fields
        // fall back to 255 and both version labels are cleared.
        f.tool.injectFailure(SimFailure::FailureReply, 0x57);
        f.tool.injectFailure(SimFailure::FailureReply, 0x02);
        EXPECT_TRUE(f.params.ReadParameterBlock());
        EXPECT_EQ(f.state.WarrantyStart.day, 255u);
        EXPECT_EQ(f.state.WarrantyStart.minute, 255u);
        EXPECT_EQ(f.ui.LblFirmwareVersion->text(), QString());
        EXPECT_EQ(f.ui.LblBootloaderVersion->text(), QString());
    }
    {
        SCOPED_TRACE("no tool");
        ToolForm f(SimScenario::V2);
        // With the link closed, neither reading nor writing sends any request or shows any
        // message.
        f.link.Close();
        f.tool.clearReceived();
        EXPECT_FALSE(f.params.ReadParameterBlock());
        f.params.WriteParameterBlock();
        EXPECT_TRUE(f.codes().empty());
        EXPECT_TRUE(f.prompts.messages().empty());
    }
}

TEST(BtnWriteParaClick, DecimalCommaOnLeavingTheEditThenWrite)
{
    ToolForm f(SimScenario::V2);
    openParameterTab(f);
    f.focus(f.ui.EditRlz);
    f.ui.EditRlz->setText(QStringLiteral("2,5"));
    // Moving the focus away from the return-time edit turns the decimal comma into a point.
    f.focus(f.ui.EditMaxPz);
    EXPECT_EQ(f.ui.EditRlz->text(), QStringLiteral("2.5"));
    f.ui.BtnWritePara->click();
    // "2.5" seconds arrives in the tool as 2500 ms.
    EXPECT_EQ(toolBlock(f.tool).Ruecklaufzeit, 2500u);
    EXPECT_EQ(f.ui.EditRlz->text(), QStringLiteral("2.5"));
    expectOneMessage(f.prompts, QStringLiteral("Info"), 81, PromptIcon::Information);
    // Take, write five pages and commit, read again.
    const auto codes = f.codes();
    EXPECT_EQ(count(codes, ParamWrite), 5);
    EXPECT_EQ(count(codes, ParamStore), 1);
    // The sequence ends with a 0x02 request, after the five pages and the commit.
    EXPECT_EQ(codes.back(), 0x02);
}

TEST(BtnWriteParaClick, EditRulesReachTheTool)
{
    struct Case {
        const char* name;
        // Each case names the edit through a function, so one loop can type into any field and
        // then read it back.
        QLineEdit* (*edit)(Ui::THauptDialog&);
        const char* text;
        // inTool checks the field as the tool stored it; shownAfter is the edit's text after the
        // write reads the block back.
        bool (*inTool)(const ParameterBlock&);
        const char* shownAfter;
    };
    // The cases show the rules: PWM 300 is cut to 8 bits (44); -5 is stored as byte 251 and shown
    // as -5 again; StartGarantie -1 is stored as 0xFFFFFFFF and shown unsigned as 4294967295,
    // which goes back unchanged; "2.3" s becomes exactly 2300 ms.
    const Case cases[] = {
        {"PWM 300", [](Ui::THauptDialog& u) { return u.EditPwmBatt; }, "300",
         [](const ParameterBlock& b) { return b.TestUBattPWM == 44; }, "44"},
        {"min temp -5", [](Ui::THauptDialog& u) { return u.EditMinTemp; }, "-5",
         [](const ParameterBlock& b) { return b.encode()[ParamOffset::MinTemp] == 251; }, "-5"},
        {"start -1", [](Ui::THauptDialog& u) { return u.EditStartGarantie; }, "-1",
         [](const ParameterBlock& b) { return static_cast<std::uint32_t>(b.StartGarantie) == 0xFFFFFFFFu; }, "4294967295"},
        {"start shown unsigned goes back unchanged", [](Ui::THauptDialog& u) { return u.EditStartGarantie; }, "4294967295",
         [](const ParameterBlock& b) { return static_cast<std::uint32_t>(b.StartGarantie) == 0xFFFFFFFFu; }, "4294967295"},
        {"2.3 s in double precision", [](Ui::THauptDialog& u) { return u.EditRlz; }, "2.3",
         [](const ParameterBlock& b) { return b.Ruecklaufzeit == 2300; }, "2.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolForm f(SimScenario::V2);
        openParameterTab(f);
        c.edit(f.ui)->setText(QLatin1String(c.text));
        f.params.BtnWriteParaClick();
        EXPECT_TRUE(c.inTool(toolBlock(f.tool)));
        EXPECT_EQ(c.edit(f.ui)->text(), QLatin1String(c.shownAfter));
    }
}

TEST(BtnWriteParaClick, ADecimalEditThatIsNoValueOfItsFieldSendsNothingAndSaysWhy)
{
    const struct {
        const char* name;
        // A pointer to a member of the generated form picks the edit, applied as (f.ui.*c.edit).
        QLineEdit* Ui::THauptDialog::*edit;
        const char* text;
        const char* caption;
        // A null maximum means a force field, whose upper bound depends on the tool's piston
        // diameter and is computed below.
        const char* maximum;
    } cases[] = {
        {"letters", &Ui::THauptDialog::EditRlz, "abc", "Rücklaufzeit [s]", "4294967.295"},
        {"empty", &Ui::THauptDialog::EditMaxPz, "", "Max. Presszeit [s]", "4294967.295"},
        {"negative", &Ui::THauptDialog::EditMinUbattEinsch, "-1", "UBatt Minimum [V]", "4294967.295"},
        {"beyond 32 bits", &Ui::THauptDialog::EditMinUbattWarnung, "4294967.296", "UBatt Warnung [V]", "4294967.295"},
        {"force beyond 65535 bar", &Ui::THauptDialog::EditAbschaltdruckMax, "1e12", "Max. Abschaltdruck [KN]", nullptr},
        {"negative force", &Ui::THauptDialog::EditAbschaltdruckMin, "-5", "Min. Abschaltdruck [KN]", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sensor scenario gives a layout-3 block with a non-zero piston diameter, which
        // forceRange needs.
        ToolForm f(SimScenario::Sensor);
        openParameterTab(f);
        const ParameterBlock before = toolBlock(f.tool);
        ASSERT_NE(before.Kolbendurchmesser, 0);
        (f.ui.*c.edit)->setText(QString::fromUtf8(c.text));
        f.params.BtnWriteParaClick();
        EXPECT_EQ(count(f.codes(), ParamWrite), 0);
        // A rejected edit means no page is written, and the tool's block is exactly as before.
        EXPECT_EQ(toolBlock(f.tool), before);
        const auto shown = f.prompts.messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, QStringLiteral("Error"));
        // Time fields end at 4294967.295 s, the largest 32-bit count of milliseconds.
        const QString maximum = c.maximum ? QString::fromLatin1(c.maximum) : forceRange(before.Kolbendurchmesser).maximum;
        // The message fills in the field caption, the typed text, the minimum "0" and the maximum.
        EXPECT_EQ(shown[0].text, LangText(LangGerman, TextId::InvalidNumber)
                                     .arg(QString::fromUtf8(c.caption), QString::fromUtf8(c.text), "0", maximum));
    }
}

TEST(BtnWriteParaClick, TheLargestValuesOfTheFieldsGoThrough)
{
    ToolForm f(SimScenario::Sensor);
    openParameterTab(f);
    const std::uint8_t d = toolBlock(f.tool).Kolbendurchmesser;
    // 4294967.295 s is the largest time accepted and must arrive as 4294967295 ms.
    f.ui.EditMaxPz->setText(QStringLiteral("4294967.295"));
    f.ui.EditAbschaltdruckMax->setText(forceRange(d).maximum);
    f.params.BtnWriteParaClick();
    EXPECT_EQ(toolBlock(f.tool).MaxPresszeit, 4294967295u);
    EXPECT_EQ(toolBlock(f.tool).AbschaltdruckMax, checkedForceToPressure(forceRange(d).maximum, d).value());
    // The largest force shown lies within 1 of the force for the largest 16-bit pressure, 65535.
    EXPECT_LE(PressureToForce(65535, d) - forceRange(d).maximum.toDouble(), 1.0);
    expectOneMessage(f.prompts, QStringLiteral("Info"), 81, PromptIcon::Information);
}

TEST(BtnWriteParaClick, ClearsFlagsAndMovesOffGridPressures)
{
    ToolForm f(SimScenario::Sensor);
    ParameterBlock b = toolBlock(f.tool);
    // The sensor tool starts with Flags 1, which a write must clear.
    ASSERT_EQ(b.Flags, 1);
    b.AbschaltdruckMin = 650;
    b.AbschaltdruckMax = 700;
    b.Kolbendurchmesser = 40;
    setToolBlock(f.tool, b);
    openParameterTab(f);
    // With diameter 40, pressure 650 shows as force 82 and 700 as 88.
    EXPECT_EQ(f.ui.EditAbschaltdruckMin->text(), QStringLiteral("82"));
    EXPECT_EQ(f.ui.EditAbschaltdruckMax->text(), QStringLiteral("88"));
    f.ui.EditKolbendurchmesser->setText(QStringLiteral("50"));  // counts only from the next write
    f.params.BtnWriteParaClick();
    const ParameterBlock after = toolBlock(f.tool);
    EXPECT_EQ(after.Flags, 0);
    // The shown 82 converts back to 652, not to the original 650, while 700 survives as 700; the
    // conversion uses the old diameter 40 even though 50 is written in the same transfer.
    EXPECT_EQ(after.AbschaltdruckMin, 652);
    EXPECT_EQ(after.AbschaltdruckMax, 700);
    EXPECT_EQ(after.Kolbendurchmesser, 50);
    // Calibration and counter fields the form does not edit come through from the tool unchanged.
    EXPECT_EQ(after.CntDs0bar, b.CntDs0bar);
    EXPECT_EQ(after.AwKalVal, b.AwKalVal);
}

TEST(BtnWriteParaClick, LayoutTwoKeepsItsSwitchOffPressures)
{
    ToolForm f(SimScenario::V2);
    const ParameterBlock before = toolBlock(f.tool);
    ASSERT_EQ(before.LayoutVersion, 2u);
    ASSERT_EQ(before.AbschaltdruckMin, 900);
    ASSERT_EQ(before.AbschaltdruckMax, 1000);
    openParameterTab(f);
    // For layout 2 the pressure edits show PressureNotAvailable and are read-only, so their text
    // is never converted.
    EXPECT_EQ(f.ui.EditAbschaltdruckMin->text(), PressureNotAvailable);
    EXPECT_TRUE(f.ui.EditAbschaltdruckMax->isReadOnly());
    f.params.BtnWriteParaClick();
    ASSERT_EQ(count(f.tool.receivedCodes(), ParamWrite), 5) << "a layout-2 block is five pages";
    const ParameterBlock after = toolBlock(f.tool);
    // The written block keeps the tool's 900 and 1000 unchanged.
    EXPECT_EQ(after.AbschaltdruckMin, 900);
    EXPECT_EQ(after.AbschaltdruckMax, 1000);
    EXPECT_EQ(f.ui.EditAbschaltdruckMax->text(), PressureNotAvailable);
}

TEST(BtnWriteParaClick, FailedTransferIsReported)
{
    struct Case { const char* name; std::uint8_t failing; long pages; long stores; };
    // A failing page write stops after one page and sends no commit; a failing commit comes after
    // all five pages.
    const Case cases[] = {
        {"page", ParamWrite, 1, 0},
        {"commit", ParamStore, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolForm f(SimScenario::V2);
        openParameterTab(f);
        const ParameterBlock before = toolBlock(f.tool);
        f.ui.EditRlz->setText(QStringLiteral("9.9"));
        f.tool.injectFailure(SimFailure::FailureReply, c.failing);
        f.params.BtnWriteParaClick();
        // Either failure shows text 82 with an exclamation icon, and the tool keeps its earlier
        // block.
        expectOneMessage(f.prompts, QStringLiteral("Info"), 82, PromptIcon::Exclamation);
        EXPECT_EQ(count(f.codes(), ParamWrite), c.pages);
        EXPECT_EQ(count(f.codes(), ParamStore), c.stores);
        EXPECT_EQ(toolBlock(f.tool), before);
    }
}

TEST(BtnSetRlzClick, SetsOnlyTheReturnTime)
{
    struct Case { const char* text; std::uint32_t ms; };
    // Unlike the full write, "2.3" gives 2299 here: 2.3 * 1000 in double precision is just below
    // 2300 and is cut. The text is trimmed and may use an exponent (" 1e3 " gives 1000000 ms), and
    // 4294967.2 gives 4294967000.
    const Case cases[] = {{"2.3", 2299}, {"0", 0}, {"4", 4000}, {" 1e3 ", 1000000}, {"4294967.2", 4294967000u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ToolForm f(SimScenario::V2);
        openParameterTab(f);
        const ParameterBlock before = toolBlock(f.tool);
        // Text typed into another edit must not be sent: only the return time changes in the tool.
        f.ui.EditTyp->setText(QStringLiteral("typed, not taken"));
        f.ui.EditRlzKunde->setText(QLatin1String(c.text));
        f.ui.BtnSetRlz->click();
        ParameterBlock expected = before;
        expected.Ruecklaufzeit = c.ms;
        EXPECT_EQ(toolBlock(f.tool), expected);
        // The edit then shows the stored milliseconds with one decimal, e.g. 2299 * 0.001 shows as
        // "2.3".
        EXPECT_EQ(f.ui.EditRlzKunde->text(), QString::asprintf("%.1f", c.ms * 0.001));
        EXPECT_EQ(f.ui.EditTyp->text(), parameterText(before.Typ));
        expectOneMessage(f.prompts, QStringLiteral("Info"), 81, PromptIcon::Information);
    }
}

// A typo would have been written as 0 ms, "-1" as 4294966.3 s, each with the success message.
TEST(BtnSetRlzClick, ATypoSendsNothingAndSaysWhy)
{
    // Rejected texts include the decimal comma, which this button does not accept, and -0.001.
    for (const char* text : {"abc", "-1", "1e12", "4294967.296", "", "3,5", "-0.001"}) {
        SCOPED_TRACE(text);
        // Each rejection is checked in three languages, since the caption and the message text
        // come from the language set in the state.
        for (const std::uint32_t lang : {LangGerman, LangEnglish, LangSpanish}) {
            ToolForm f(SimScenario::V2);
            f.state.LanguageIndex = lang;
            openParameterTab(f);
            const ParameterBlock before = toolBlock(f.tool);
            f.ui.EditRlzKunde->setText(QLatin1String(text));
            f.ui.BtnSetRlz->click();
            EXPECT_TRUE(f.tool.receivedRequests().empty());
            EXPECT_EQ(toolBlock(f.tool), before);
            EXPECT_EQ(f.ui.EditRlzKunde->text(), QLatin1String(text));  // kept for the correction
            const auto shown = f.prompts.messages();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, QStringLiteral("Error"));
            EXPECT_EQ(shown[0].icon, PromptIcon::Exclamation);
            // The maximum in the message is 4294967.2, with one decimal, rather than 4294967.295.
            EXPECT_EQ(shown[0].text, LangText(lang, TextId::InvalidNumber)
                                         .arg(LangText(lang, TextId::CapRuecklaufzeit), QLatin1String(text), "0",
                                              "4294967.2"));
        }
    }
}

TEST(BtnSetRlzClick, NothingIsWrittenWhenTheFreshReadFails)
{
    ToolForm f(SimScenario::V2);
    openParameterTab(f);
    // The stale block in the state must not be written when the fresh read fails.
    f.state.parameterBlock = ParameterBlock{};  // e.g. what an earlier tool left behind
    f.ui.EditRlzKunde->setText(QStringLiteral("3"));
    f.tool.injectFailure(SimFailure::FailureReply, ParamRead);
    f.ui.BtnSetRlz->click();
    // The button reads the block from the tool before it writes; a failed read stops it, and text
    // 82 is shown.
    EXPECT_EQ(count(f.codes(), ParamWrite), 0);
    EXPECT_EQ(count(f.codes(), ParamStore), 0);
    expectOneMessage(f.prompts, QStringLiteral("Info"), 82, PromptIcon::Exclamation);
}

TEST(BtnSetSnClick, ThirtyCharactersAndTheLastTwoBytesKept)
{
    struct Case { QString typed; QString stored; };
    const Case cases[] = {
        {QString(30, QLatin1Char('1')), QString(30, QLatin1Char('1'))},
        {QString(34, QLatin1Char('2')), QString(30, QLatin1Char('2'))},
        {QStringLiteral("SN-Ä1"), QStringLiteral("SN-Ä1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ToolForm f(SimScenario::V2);
        ParameterBlock b = toolBlock(f.tool);
        // Bytes 30 and 31 of the serial number get markers that the button must keep.
        b.MaschNr[30] = 'Y';
        b.MaschNr[31] = 'Z';
        setToolBlock(f.tool, b);
        // Raising the limit lets a 34-character text reach the button, which must then cut it to
        // 30.
        f.ui.EditMaschNr->setMaxLength(40);  // a longer text can still arrive, e.g. pasted
        f.ui.EditMaschNr->setText(c.typed);
        f.ui.BtnSetSn->click();
        const ParameterBlock after = toolBlock(f.tool);
        // The expected field is zero-filled, then gets the stored text in Latin-1 bytes, so "Ä" is
        // one byte, and finally the two kept markers.
        ParameterText expected{};
        const std::string bytes = c.stored.toLatin1().toStdString();
        std::copy(bytes.begin(), bytes.end(), expected.begin());
        expected[30] = 'Y';
        expected[31] = 'Z';
        EXPECT_EQ(after.MaschNr, expected);
        // Only the serial number changes; Typ and the other fields stay as the tool had them.
        EXPECT_EQ(after.Typ, b.Typ);
        expectOneMessage(f.prompts, QStringLiteral("Info"), 81, PromptIcon::Information);
    }
}
