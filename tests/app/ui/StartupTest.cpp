// Start-up and close of the real main window: what is hidden, the settings file (language and
// information links), the logo, and the geometry when the window is resized.
#include "tests/support/ui/MainWindowHarness.h"
#include "tests/support/FailingFileLayer.h"

#include "texts/Texte.h"
#include "ui/Infodlg.h"
#include "ui_Infodlg.h"
#include "ui_Main.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Visibility is asked of the tab, not of the page widget. A page that is not the current one is
// hidden as a widget whether its tab shows or not.
bool tabShown(Ui::THauptDialog& ui, QWidget* page)
{
    return ui.PageControl->isTabVisible(ui.PageControl->indexOf(page));
}

// Encodes a solid w by h picture as BMP bytes in memory, so the logo test can write a real bitmap
// beside the program.
QByteArray bmp(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Other languages' titles are built as LangText(lang, 0) followed by " (V2.00)", so this is text 0
// in German with the same suffix.
const QString GermanTitle = QStringLiteral("Analysesoftware für Akku Press- und Schneidwerkzeuge (V2.00)");

}  // namespace

TEST(StartUp, HidesWhatTheProgramKeepsHidden)
{
    MainWindowHarness h;
    // The box is checked before the window is shown, so the check at 315 proves that start-up
    // clears it as well as hiding it.
    h.ui().CbWriteParaDelPz->setChecked(true);
    THauptDialog& w = h.show(true);
    Ui::THauptDialog& ui = h.ui();

    // Once the window is shown, the device search timer runs and fires every 1000 ms.
    EXPECT_TRUE(w.SearchDevice().isActive());
    EXPECT_EQ(w.SearchDevice().interval(), 1000);
    EXPECT_EQ(ui.PageControl->currentWidget(), ui.TS_MaschinenStatus);
    for (QWidget* page : {ui.TS_MaschinenStatus, ui.TS_Service, ui.TS_KundenTagebuch, ui.TS_ServiceTagebuch, ui.TS_Info})
        EXPECT_TRUE(tabShown(ui, page)) << page->objectName().toStdString();
    for (QWidget* page : {ui.TS_Parameter, ui.TS_Debug, ui.TS_BMP, ui.TS_Fertigung})
        EXPECT_FALSE(tabShown(ui, page)) << page->objectName().toStdString();
    for (QWidget* control : {static_cast<QWidget*>(ui.GbHersteller), static_cast<QWidget*>(ui.CbWriteParaDelPz),
                             static_cast<QWidget*>(ui.CbWriteParaDelGarantie), static_cast<QWidget*>(ui.CbWriteParaDelBsz),
                             static_cast<QWidget*>(ui.LblChartAbschaltAw), static_cast<QWidget*>(ui.CapChartAbschaltAw),
                             static_cast<QWidget*>(ui.Button1), static_cast<QWidget*>(ui.Button2)})
        EXPECT_TRUE(control->isHidden()) << control->objectName().toStdString();
    EXPECT_FALSE(ui.CbWriteParaDelPz->isChecked());
    // No settings file was written, so every information link stays hidden.
    for (QLabel* link : {ui.LblLink01, ui.LblLink02, ui.LblLink05, ui.LblLink10})
        EXPECT_TRUE(link->isHidden());
    // The date spin edits follow the calendar, which starts on today's date.
    EXPECT_EQ(ui.Calendar->selectedDate(), h.clock.now().date());
    EXPECT_EQ(ui.SpinEditMonat->value(), h.clock.now().date().month());
    EXPECT_EQ(ui.SpinEditJahr->value(), h.clock.now().date().year());
    // Without a settings file the title is German. The warranty start is still unread because no
    // device has been read.
    EXPECT_EQ(w.windowTitle(), GermanTitle);
    EXPECT_TRUE(w.state().WarrantyStart.notRead());
}

// Each block builds its own harness with one option, so each option is checked alone against the
// hidden defaults.
TEST(StartUp, OptionsShowWhatStaffNeed)
{
    {
        // The manufacturer option shows the parameter page, the manufacturer controls and both
        // report buttons. The delete box still starts unchecked.
        MainWindowHarness h({.manufacturer = true});
        h.show();
        Ui::THauptDialog& ui = h.ui();
        EXPECT_TRUE(tabShown(ui, ui.TS_Parameter));
        for (QWidget* c : {static_cast<QWidget*>(ui.GbHersteller), static_cast<QWidget*>(ui.CbWriteParaDelPz),
                           static_cast<QWidget*>(ui.CbWriteParaDelGarantie),
                           static_cast<QWidget*>(ui.CbWriteParaDelBsz), static_cast<QWidget*>(ui.Button1),
                           static_cast<QWidget*>(ui.Button2)})
            EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();
        EXPECT_FALSE(ui.CbWriteParaDelPz->isChecked());
        EXPECT_FALSE(tabShown(ui, ui.TS_Fertigung));
        EXPECT_FALSE(tabShown(ui, ui.TS_Debug));
        // Not an option's business: the unused value stays hidden.
        EXPECT_TRUE(ui.LblChartAbschaltAw->isHidden());
    }
    {
        // The report buttons and nothing else.
        MainWindowHarness h({.reports = true});
        h.show();
        Ui::THauptDialog& ui = h.ui();
        EXPECT_FALSE(ui.Button1->isHidden());
        EXPECT_FALSE(ui.Button2->isHidden());
        EXPECT_FALSE(tabShown(ui, ui.TS_Parameter));
        EXPECT_FALSE(tabShown(ui, ui.TS_Fertigung));
        EXPECT_FALSE(tabShown(ui, ui.TS_Debug));
        EXPECT_TRUE(ui.GbHersteller->isHidden());
    }
    {
        // Production shows only its own page. The parameter page and the manufacturer group stay
        // hidden.
        MainWindowHarness h({.production = true});
        h.show();
        EXPECT_TRUE(tabShown(h.ui(), h.ui().TS_Fertigung));
        EXPECT_FALSE(tabShown(h.ui(), h.ui().TS_Parameter));
        EXPECT_TRUE(h.ui().GbHersteller->isHidden());
    }
    {
        // Debug shows both the debug page and the bitmap page. The memo check at 370 compares only
        // the text before the first newline.
        MainWindowHarness h({.debug = true});
        h.show();
        EXPECT_TRUE(tabShown(h.ui(), h.ui().TS_Debug));
        EXPECT_TRUE(tabShown(h.ui(), h.ui().TS_BMP));
        EXPECT_FALSE(tabShown(h.ui(), h.ui().TS_Fertigung));
        // The debug page says where settings and parameter sets are taken from.
        EXPECT_EQ(h.ui().DebugMemo->toPlainText().section(QLatin1Char('\n'), 0, 0),
                  QStringLiteral("App folder: %1 (the program's own folder)").arg(h.appDir()));
    }
}

TEST(StartUp, InformationLinksComeFromTheSettingsFile)
{
    MainWindowHarness h;
    // Text01 is overridden by the language caption. Link02 is absent. Text04 "none" hides its
    // link. Text05 carries markup. Text10 fills the last slot. Link paths are written with
    // backslashes.
    h.writeIni("[Info]\r\n"
               "Text01=x\r\nLink01=docs\\Bedienungsanleitung.pdf\r\n"
               "Text03=Manual\r\nLink03=docs\\manual.pdf\r\n"
               "Text04=none\r\nLink04=never.pdf\r\n"
               "Text05=<b>Bold</b> & more\r\nLink05=bold.pdf\r\n"
               "Text10=Letzter Eintrag\r\nLink10=last.pdf\r\n");
    THauptDialog& w = h.show();
    Ui::THauptDialog& ui = h.ui();

    EXPECT_FALSE(ui.LblLink01->isHidden());
    EXPECT_EQ(ui.LblLink01->text(), LangText(LangGerman, 61)) << "the first link keeps its language caption";
    EXPECT_TRUE(ui.LblLink02->isHidden()) << "a missing key reads as none";
    EXPECT_FALSE(ui.LblLink03->isHidden());
    EXPECT_EQ(ui.LblLink03->text(), QStringLiteral("Manual"));
    EXPECT_TRUE(ui.LblLink04->isHidden());
    EXPECT_EQ(ui.LblLink05->text(), QStringLiteral("<b>Bold</b> & more"));
    EXPECT_EQ(ui.LblLink05->textFormat(), Qt::PlainText) << "a caption is shown as written, never as markup";
    EXPECT_FALSE(ui.LblLink10->isHidden());
    EXPECT_EQ(ui.LblLink10->text(), QStringLiteral("Letzter Eintrag"));

    // The info page is made current so that the labels are on screen for the clicks.
    ui.PageControl->setCurrentWidget(ui.TS_Info);
    QTest::mouseClick(ui.LblLink03, Qt::LeftButton);
    QTest::mouseClick(ui.LblLink10, Qt::LeftButton);
    // A caption that is not a link opens nothing, so exactly the two clicked links must reach the
    // shell.
    w.LinkClicked(ui.CapInfoPDF);  // not a link: nothing
    ASSERT_EQ(h.shell.opened.size(), 2);
    // A relative link is joined to the program's folder, and its backslashes become slashes:
    // docs\manual.pdf gives appDir + "/docs/manual.pdf".
    EXPECT_EQ(h.shell.opened[0], h.appDir() + QStringLiteral("/docs/manual.pdf"));
    EXPECT_EQ(h.shell.opened[1], h.appDir() + QStringLiteral("/last.pdf"));

    // A language switch gives the first two links their texts again, never the file's.
    QTest::mouseClick(ui.ImgGb, Qt::LeftButton);
    // After the English flag, link 1 shows English text 61 again, while link 3 keeps the file's
    // "Manual".
    EXPECT_EQ(ui.LblLink01->text(), LangText(LangEnglish, 61));
    EXPECT_EQ(ui.LblLink03->text(), QStringLiteral("Manual"));
}

TEST(StartUp, LanguageChosenInOneRunIsTheLanguageOfTheNext)
{
    MainWindowHarness first;
    first.show();
    // With no settings file the window starts in German. Closing after the Finnish click must
    // write index 6.
    EXPECT_EQ(first.window().state().LanguageIndex, LangGerman) << "no settings file starts in German";
    QTest::mouseClick(first.ui().ImgFin, Qt::LeftButton);
    EXPECT_EQ(first.window().state().LanguageIndex, LangFinnish);
    first.closeWindow();
    EXPECT_TRUE(first.readIni().contains("Language=6"));

    // The second harness is built from the first so that it reads the settings file the first one
    // wrote. It must start in Finnish, title included.
    MainWindowHarness second(first, {});
    second.show();
    EXPECT_EQ(second.window().state().LanguageIndex, LangFinnish);
    EXPECT_EQ(second.window().windowTitle(), LangText(LangFinnish, 0) + QStringLiteral(" (V2.00)"));
}

// Closing writes the settings file only for a changed language, so a close can never be what
// empties it; a write that fails (a full disk) leaves the file as it was and says so.
TEST(StartUp, CloseWritesTheLanguageOnlyWhenItChangedAndNeverCutsTheFile)
{
    // The file holds a comment line, a blank line and an Info section. An unchanged close must
    // keep all of it byte for byte.
    const QByteArray ini = "; Werkstatt\r\n[Settings]\r\nLanguage=1\r\n\r\n[Info]\r\nText03=Handbuch\r\nLink03=docs\\m.pdf\r\n";
    {
        SCOPED_TRACE("unchanged: not written at all, even where it could not be");
        MainWindowHarness h;
        h.writeIni(ini);
        h.show();
        // Any file creation would fail here. A creates count of 0 shows that the close never tried
        // to write, and no message is shown.
        FailingFileLayer failing(1);
        failing.failCreate = true;
        FileLayerOverride use(failing);
        h.closeWindow();
        EXPECT_EQ(failing.creates, 0);
        EXPECT_EQ(h.readIni(), ini);
        EXPECT_TRUE(h.prompts.messages().empty());
    }
    {
        SCOPED_TRACE("no settings file and no change: none is made");
        MainWindowHarness h;
        h.show();
        h.closeWindow();
        // With no file and no change, the close must not create a settings file.
        EXPECT_FALSE(QFile::exists(h.iniPath()));
    }
    // The scenario switches to Finnish and closes. The check expects a write only when failingCall
    // is 0. For each failing call it expects the original bytes and exactly one error message.
    forEveryFailingCall(
        [&] {
            MainWindowHarness h;
            h.writeIni(ini);
            THauptDialog& w = h.show();
            w.LanguageClicked(h.ui().ImgFin);
            h.closeWindow();
            // A file cut short would also differ from ini, but it would lack the new line and so
            // fail the check at 462.
            const bool written = h.readIni() != ini;
            if (written) {
                EXPECT_TRUE(h.readIni().contains("Language=6\r\n"));
                EXPECT_TRUE(h.prompts.messages().empty());
            } else {
                const auto m = h.prompts.messages();
                EXPECT_EQ(m.size(), 1u);
                if (!m.empty()) {
                    EXPECT_EQ(m[0].caption, "Error");
                    // The message is in Finnish because the language was switched before the
                    // close.
                    EXPECT_EQ(m[0].text, fileWriteFailedText(LangFinnish, h.iniPath()));
                    EXPECT_EQ(m[0].icon, PromptIcon::Error);
                }
            }
            return written;
        },
        [](bool written, int failingCall) { EXPECT_EQ(written, failingCall == 0) << "call " << failingCall; });
}

struct OutOfRangeCase {
    const char* stored;
};

class OutOfRangeLanguage : public ::testing::TestWithParam<OutOfRangeCase> {};

// Index 7 is one past Finnish, which is 6. Each stored value shows German and is found unchanged
// after the close, since the close writes only a changed language.
TEST_P(OutOfRangeLanguage, ShowsGermanAndIsWrittenBackUnchanged)
{
    MainWindowHarness h;
    h.writeIni(QByteArray("[Settings]\r\nLanguage=") + GetParam().stored + "\r\n");
    h.show();
    EXPECT_EQ(h.window().windowTitle(), GermanTitle);
    EXPECT_EQ(h.ui().CapMaschTyp->text(), LangText(LangGerman, 4));
    h.closeWindow();
    EXPECT_TRUE(h.readIni().contains(QByteArray("Language=") + GetParam().stored)) << h.readIni().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Values, OutOfRangeLanguage, ::testing::Values(OutOfRangeCase{"7"}, OutOfRangeCase{"-1"},
                                                                       OutOfRangeCase{"2147483647"}));

TEST(Language, FlagsSwitchEveryCaptionAndTheTitleAtOnce)
{
    MainWindowHarness h;
    THauptDialog& w = h.show();
    Ui::THauptDialog& ui = h.ui();
    ASSERT_EQ(w.windowTitle(), GermanTitle);

    // Each flag is clicked once, starting away from German. After every click the title and a
    // sample of captions must carry that language's LangText.
    const std::pair<QLabel*, std::uint32_t> flags[] = {{ui.ImgFr, LangFrench},  {ui.ImgGb, LangEnglish},
                                                       {ui.ImgDe, LangGerman},  {ui.ImgIt, LangItalian},
                                                       {ui.ImgSw, LangSwedish}, {ui.ImgEsp, LangSpanish},
                                                       {ui.ImgFin, LangFinnish}};
    for (const auto& [flag, lang] : flags) {
        QTest::mouseClick(flag, Qt::LeftButton);
        const auto name = flag->objectName().toStdString();
        EXPECT_EQ(w.state().LanguageIndex, lang) << name;
        EXPECT_EQ(w.windowTitle(), LangText(lang, 0) + QStringLiteral(" (V2.00)")) << name;
        EXPECT_EQ(ui.GroupBoxLanguage->title(), LangText(lang, 1)) << name;
        // One control of each kind, hidden ones included (they stay hidden).
        EXPECT_EQ(ui.PageControl->tabText(ui.PageControl->indexOf(ui.TS_MaschinenStatus)), LangText(lang, 2)) << name;
        EXPECT_EQ(ui.PageControl->tabText(ui.PageControl->indexOf(ui.TS_Info)), LangText(lang, 59)) << name;
        EXPECT_EQ(ui.GbInfo->title(), LangText(lang, 3)) << name;
        EXPECT_EQ(ui.CapAkkuSpannung->text(), LangText(lang, 14)) << name;
        EXPECT_EQ(ui.BtnZyklenAktualisieren->text(), LangText(lang, 35)) << name;
        EXPECT_EQ(ui.CapChartSolldruck->text(), LangText(lang, 102)) << name;
        EXPECT_EQ(ui.CapChartAbschaltAw->text(), LangText(lang, 31)) << name;
        EXPECT_EQ(ui.CbWriteParaDateTime->text(), LangText(lang, 44)) << name;
        EXPECT_EQ(ui.CbWriteParaDelBsz->text(), LangText(lang, 49)) << name;
        EXPECT_EQ(ui.GbHersteller->title(), LangText(lang, 50)) << name;
        EXPECT_EQ(ui.BtnSetSn->text(), LangText(lang, 54)) << name;
        EXPECT_EQ(ui.LblLink02->text(), LangText(lang, 62)) << name;
        // Relabelling leaves hidden controls hidden.
        EXPECT_TRUE(ui.GbHersteller->isHidden());
        EXPECT_TRUE(ui.CbWriteParaDelBsz->isHidden());
    }
}

TEST(Language, AnotherSenderKeepsTheLanguageButAppliesItAgain)
{
    MainWindowHarness h;
    THauptDialog& w = h.show();
    QTest::mouseClick(h.ui().ImgGb, Qt::LeftButton);
    h.ui().CapDatum->setText(QStringLiteral("scribbled"));
    // The logo is not a flag. English stays, but the captions are applied again, so the scribbled
    // CapDatum gets English text 12 back.
    w.LanguageClicked(h.ui().Logo);
    EXPECT_EQ(w.state().LanguageIndex, LangEnglish);
    EXPECT_EQ(h.ui().CapDatum->text(), LangText(LangEnglish, 12));
}

TEST(Language, ValueLabelsKeepTheirTextsUntilTheirOwnerRefreshesThem)
{
    MainWindowHarness h;
    h.show();
    // Value labels are left out of the language switch, so a read-out keeps its text until its
    // owner writes it again.
    h.ui().LblChartErrorCode->setText(QStringLiteral("Überstrom"));
    QTest::mouseClick(h.ui().ImgGb, Qt::LeftButton);
    EXPECT_EQ(h.ui().LblChartErrorCode->text(), QStringLiteral("Überstrom"));
}

TEST(Language, QtsOwnDialogTextsFollowTheLanguage)
{
    // Without Qt's German and French translation files the expected words cannot be checked, so
    // the test is skipped.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(dir + QStringLiteral("/qtbase_de.qm")) || !QFile::exists(dir + QStringLiteral("/qtbase_fr.qm")))
        GTEST_SKIP() << "Qt's translations are not installed";
    MainWindowHarness h;
    h.show();
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    // Qt's &Yes is already German at start-up, before any flag is clicked.
    EXPECT_EQ(yes(), QStringLiteral("&Ja"));
    QTest::mouseClick(h.ui().ImgFr, Qt::LeftButton);
    EXPECT_EQ(yes(), QStringLiteral("&Oui"));
    QTest::mouseClick(h.ui().ImgFin, Qt::LeftButton);
    // For Finnish, any translation other than the English source is accepted.
    EXPECT_NE(yes(), QStringLiteral("&Yes"));
    QTest::mouseClick(h.ui().ImgGb, Qt::LeftButton);
    EXPECT_EQ(yes(), QStringLiteral("&Yes"));
    h.closeWindow();
}

struct LogoCase {
    const char* name;
    QByteArray content;  // empty: no file
    QSize size;          // expected picture size; empty: no picture
};

class Logo : public ::testing::TestWithParam<LogoCase> {};

TEST_P(Logo, IsLoadedFromTheBitmapBesideTheProgram)
{
    const LogoCase& c = GetParam();
    MainWindowHarness h;
    // Empty content means that no logo file is written.
    if (!c.content.isEmpty())
        h.writeAppFile(QStringLiteral("logo"), c.content);
    h.show();
    // A missing file and undecodable bytes both give a 0 by 0 pixmap.
    const QPixmap picture = h.ui().Logo->pixmap();
    EXPECT_EQ(picture.size(), c.size);
    if (!c.size.isEmpty()) {
        EXPECT_EQ(h.ui().Logo->size(), c.size) << "the logo sizes itself to its picture";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Logo,
                         ::testing::Values(LogoCase{"missing", {}, QSize(0, 0)},
                                           LogoCase{"bitmap", bmp(90, 40, Qt::red), QSize(90, 40)},
                                           LogoCase{"not_a_bitmap", QByteArray("GIF89a garbage"), QSize(0, 0)}),
                         [](const ::testing::TestParamInfo<LogoCase>& info) { return std::string(info.param.name); });

class Geometry : public ::testing::TestWithParam<QSize> {};

TEST_P(Geometry, ProgressBarLiesOverPanel1AndThePagesGrowWithTheWindow)
{
    MainWindowHarness h;
    THauptDialog& w = h.show();
    Ui::THauptDialog& ui = h.ui();
    const QRect pagesAtStart = ui.PageControl->geometry();
    const QRect chartAtStart = ui.ImgChart->geometry();
    const QRect dataAtStart = ui.GroupBoxMessdaten->geometry();
    const int pageHeightAtStart = ui.TS_MaschinenStatus->height();

    const QSize size = GetParam();
    w.resize(size);
    // 902 by 738 is the start size, so that case has d = 0. For 1200 by 900, d is 298 by 162.
    const QSize d = size - QSize(902, 738);

    StatusPanelBar& bar = *ui.StatusBar;
    // The status bar is 19 px high and spans the full width at the bottom. At 1200 wide, panel 0
    // is 1200 - 250 = 950 px.
    EXPECT_EQ(bar.geometry(), QRect(0, size.height() - 19, size.width(), 19));
    EXPECT_EQ(bar.panelWidth(0), size.width() - 250);
    EXPECT_EQ(ui.ProgressBar->parentWidget(), &bar);
    // The progress bar sits inside panel 1, one pixel in from its left and 2 px down, and is 200
    // px wide.
    EXPECT_EQ(ui.ProgressBar->geometry(), QRect(bar.panelRect(1).left() + 1, 2, 200, bar.height() - 2));
    EXPECT_EQ(ui.PageControl->geometry(), pagesAtStart.adjusted(0, 0, d.width(), d.height()));
    // The language group keeps its right margin of 902 - 889 = 13 px as the window grows.
    EXPECT_EQ(ui.GroupBoxLanguage->geometry().right(), size.width() - 1 - (902 - 889));
    // The page's own height change is measured, because the page sits below the tabs. The chart
    // then grows by d.width and dPage, and the measured data move down by dPage.
    const int dPage = ui.TS_MaschinenStatus->height() - pageHeightAtStart;
    EXPECT_EQ(ui.ImgChart->size(), chartAtStart.size() + QSize(d.width(), dPage));
    EXPECT_EQ(ui.GroupBoxMessdaten->geometry(), dataAtStart.translated(0, dPage)) << "anchored bottom left";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Geometry, ::testing::Values(QSize(902, 738), QSize(1200, 900), QSize(1000, 800)));

TEST(InfoBox, CollectsAnAnswerWithoutClosing)
{
    QWidget owner;
    TInfoBox box(&owner, QStringLiteral("Wippschalter auf dem Prüfadapter\nin Position 'Test' bringen"));
    // The box starts without an answer. Each button sets Answer but leaves the box open.
    EXPECT_EQ(box.Answer, TInfoBox::NoAnswer);
    box.show();
    EXPECT_EQ(box.ui().LblText->text(), box.InfoText);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Hinweis"));
    QTest::mouseClick(box.ui().BtnJa, Qt::LeftButton);
    EXPECT_EQ(box.Answer, TInfoBox::AnswerYes);
    QTest::mouseClick(box.ui().BtnNein, Qt::LeftButton);
    EXPECT_EQ(box.Answer, TInfoBox::AnswerNo);
    EXPECT_TRUE(box.isVisible());
    // Dismiss sets the result to 2 without hiding the box.
    box.Dismiss();
    EXPECT_EQ(box.result(), 2);
    EXPECT_TRUE(box.isVisible()) << "the caller closes the box";

    TInfoBox longBox(&owner, QString(5000, QLatin1Char('x')));
    // A 5000-character text is cut to MaxInfoTextLength.
    EXPECT_EQ(longBox.InfoText.size(), TInfoBox::MaxInfoTextLength);
}

// A caller polls Answer until it is set: a box that vanished without one would leave it waiting
// behind nothing. Esc and the window's close button answer no; only Dismiss lets the box close.
TEST(InfoBox, EscAndCloseAnswerNoAndOnlyADismissedBoxCloses)
{
    QWidget owner;
    TInfoBox box(&owner, QStringLiteral("Blinken die LEDs abwechselnd rot/grün?"));
    box.show();
    // Escape answers no and does not close the box.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(box.Answer, TInfoBox::AnswerNo);
    EXPECT_TRUE(box.isVisible());

    box.Answer = TInfoBox::NoAnswer;
    // The close is refused, and it sets AnswerNo even after Answer was reset.
    EXPECT_FALSE(box.close());
    EXPECT_EQ(box.Answer, TInfoBox::AnswerNo);
    EXPECT_TRUE(box.isVisible());

    box.Dismiss();
    // Only after Dismiss does close succeed, leaving DismissedResult as the box's result.
    EXPECT_TRUE(box.close());
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), TInfoBox::DismissedResult);
}
