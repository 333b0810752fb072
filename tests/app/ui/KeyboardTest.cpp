// The main window by keyboard alone: Tab runs through each page in reading order and leaves the
// memos, Ctrl+Tab types a tab into them, and the flags and information links answer Space and Enter.
#include "tests/support/ui/MainWindowHarness.h"

#include "texts/Texte.h"
#include "ui_Main.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The controls Tab reaches from first on, as far as they are in wanted, in the order Tab takes.
std::vector<QWidget*> tabWalk(QWidget* first, const std::vector<QWidget*>& wanted)
{
    // Starts the list with first, then follows nextInFocusChain keeping only wanted widgets; it
    // stops after a full round or once as many were found as wanted, so a wanted control missing
    // from the chain leaves the list short.
    std::vector<QWidget*> out{first};
    for (QWidget* w = first->nextInFocusChain(); w != first && out.size() < wanted.size(); w = w->nextInFocusChain())
        if (std::find(wanted.begin(), wanted.end(), w) != wanted.end())
            out.push_back(w);
    return out;
}

}  // namespace

TEST(Keyboard, TabRunsThroughThePagesInReadingOrder)
{
    MainWindowHarness h;
    h.show();
    Ui::THauptDialog& ui = h.ui();
    // Status page, service page and the language flags, each in the order the user should meet
    // them.
    const std::vector<std::vector<QWidget*>> pages = {
        {ui.BtnSetDateTimeKunde, ui.EditRlzKunde, ui.BtnSetRlz, ui.PrintInfo, ui.BtnSaveChart, ui.BtnPrintChart,
         ui.SpinEditMonat, ui.SpinEditJahr, ui.Calendar, ui.LbZyklen, ui.BtnZyklenAktualisieren},
        {ui.BtnSetDateTimeHersteller, ui.BtnResetService, ui.EditServiceZaehler, ui.BtnSetSn, ui.EditMaschNr,
         ui.BtnFormatSD, ui.BtnKalRun, ui.BtnFwUpdate, ui.BtnWriteParaSatz, ui.CbConfigFiles, ui.CbWriteParaDateTime,
         ui.CbWriteParaDelData, ui.CbWriteParaDelSz},
        {ui.ImgFr, ui.ImgGb, ui.ImgDe, ui.ImgIt, ui.ImgSw, ui.ImgEsp, ui.ImgFin},
    };
    for (const auto& order : pages) {
        SCOPED_TRACE(order.front()->objectName().toStdString());
        const auto walked = tabWalk(order.front(), order);
        // Object names are compared instead of pointers so a failure prints readable lists.
        std::vector<QString> names, expected;
        for (QWidget* w : walked)
            names.push_back(w->objectName());
        for (QWidget* w : order)
            expected.push_back(w->objectName());
        EXPECT_EQ(names, expected);
    }
}

TEST(Keyboard, TabLeavesTheMemosAndCtrlTabTypesATab)
{
    MainWindowHarness h;
    THauptDialog& w = h.show();
    // The window must be active for the key clicks to reach the focused memo.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Ui::THauptDialog& ui = h.ui();
    const struct {
        QWidget* page;
        QPlainTextEdit* memo;
    } cases[] = {
        {ui.TS_KundenTagebuch, ui.Kundentagebuch},
        {ui.TS_ServiceTagebuch, ui.Servicetagebuch},
        {ui.TS_MaschinenStatus, ui.PrintInfo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo->objectName().toStdString());
        ui.PageControl->setCurrentWidget(c.page);
        c.memo->setPlainText(QStringLiteral("ab"));
        c.memo->setFocus();
        // With the cursor at the end the tab is appended after "ab".
        c.memo->moveCursor(QTextCursor::End);
        ASSERT_TRUE(c.memo->hasFocus());
        QTest::keyClick(c.memo, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(c.memo->toPlainText(), QStringLiteral("ab\t"));
        EXPECT_EQ(ui.PageControl->currentWidget(), c.page) << "Ctrl+Tab stays on the page";
        // A plain Tab moves the focus on and leaves the text as it was.
        QTest::keyClick(c.memo, Qt::Key_Tab);
        EXPECT_FALSE(c.memo->hasFocus());
        EXPECT_EQ(c.memo->toPlainText(), QStringLiteral("ab\t"));
        // What was typed into a diary is not the point here: it is discarded on leaving.
        h.prompts.answerChoice(1);
        ui.PageControl->setCurrentWidget(ui.TS_Info);
        h.prompts.clear();
    }
}

TEST(Keyboard, FlagsAndLinksAnswerSpaceAndEnter)
{
    MainWindowHarness h;
    // One Info entry, so the page shows a single link, LblLink01, whose target uses a backslash.
    h.writeIni("[Info]\r\nText01=Handbuch\r\nLink01=docs\\manual.pdf\r\n");
    THauptDialog& w = h.show();
    Ui::THauptDialog& ui = h.ui();
    EXPECT_TRUE(ui.ImgGb->focusPolicy() & Qt::TabFocus);
    // Space and Return each pick a flag's language, so both keys are covered on flags.
    QTest::keyClick(ui.ImgGb, Qt::Key_Space);
    EXPECT_EQ(w.state().LanguageIndex, LangEnglish);
    QTest::keyClick(ui.ImgFin, Qt::Key_Return);
    EXPECT_EQ(w.state().LanguageIndex, LangFinnish);

    ui.PageControl->setCurrentWidget(ui.TS_Info);
    EXPECT_TRUE(ui.LblLink01->focusPolicy() & Qt::TabFocus);
    // Key_Enter here, Key_Return above, so both enter keys are tried.
    QTest::keyClick(ui.LblLink01, Qt::Key_Enter);
    ASSERT_EQ(h.shell.opened.size(), 1);
    // Only the end is compared because the opened path starts with the application folder; the
    // backslash comes out as a forward slash.
    EXPECT_TRUE(h.shell.opened[0].endsWith(QStringLiteral("docs/manual.pdf")));
}
