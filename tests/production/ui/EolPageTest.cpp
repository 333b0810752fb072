// The production page's end-of-line test in the real main window over the simulated board: the
// grid, the colours, the closing message, the abort button, the monitor and the buttons around a
// run, and closing the window in the middle of one.
#include "ui/Infodlg.h"
#include "production/ProductionTest.h"
#include "production/ui/ProductionTestFeature.h"
#include "tests/support/ui/MainWindowHarness.h"
#include "ui_Infodlg.h"
#include "ui_Main.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct EolPage : ::testing::Test {
    // The harness is built for the simulated board in production mode; options not named keep
    // their defaults.
    MainWindowHarness h{{.scenario = SimScenario::Board, .production = true}};
    Ui::THauptDialog* ui = nullptr;
    // Points into the window's own production object, so it is only usable while the window
    // exists.
    ProductionTest* run = nullptr;
    // The operator at the notice box: answers it after this many passes of the run's wait.
    int boxAnswerAfter = 250;
    // Picks which button of the notice box the fixture clicks: true clicks BtnJa, false clicks
    // BtnNein.
    bool boxAnswer = true;
    // Counts the wait passes during which a notice box is open. It is reset after each answer, so
    // every later box waits the full count again. The closing test reads it to time its close.
    int passesWithBox = 0;
    // A per-test hook run on every wait pass, after the box handling; empty unless a test sets it.
    std::function<void()> eachPass;

    void SetUp() override
    {
        // Shows the window connected to the board, so the test buttons are offered before any
        // pointer is taken.
        h.showConnected();
        ui = &h.ui();
        run = &h.window().productionTest().test();
        // The run calls onWait on each pass of its waiting loop. The fixture's clicks therefore
        // happen inside the run, while the test's own mouseClick on a test button has not yet
        // returned.
        run->onWait = [this] {
            if (TInfoBox* box = openBox()) {
                // With the default of 250, the box is answered on the 250th pass on which it is
                // seen open.
                if (++passesWithBox == boxAnswerAfter) {
                    QTest::mouseClick(boxAnswer ? box->ui().BtnJa : box->ui().BtnNein, Qt::LeftButton);
                    passesWithBox = 0;
                }
            }
            if (eachPass)
                eachPass();
        };
    }
    void TearDown() override
    {
        // The hook captures this, so it is removed before the fixture goes away; this is skipped
        // once the window has been closed, as in the closing test.
        if (run && h.window().isVisible())
            run->onWait = nullptr;
    }

    static TInfoBox* openBox()
    {
        // Returns the first visible TInfoBox among the top-level widgets. Hidden boxes are
        // ignored, and null means no box is showing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TInfoBox*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }
    // Verdict colours are read from the label palette's WindowText role.
    static QColor colour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
};

TEST_F(EolPage, FullRunFillsTheGridAndEndsWithTheClosingMessage)
{
    // Queues two Yes answers for the scripted prompts the full run raises.
    h.prompts.answerYes();
    h.prompts.answerYes();
    ASSERT_TRUE(ui->BtnTest->isEnabled());
    QTest::mouseClick(ui->BtnTest, Qt::LeftButton);

    // Each grid label with the exact text the full run leaves in it, including the ranges and the
    // values measured on the simulated board.
    const std::pair<QLabel*, const char*> cells[] = {
        {ui->LblLedErg, "ok"},          {ui->LblTasterErg, "ok"},   {ui->LblSdErg, "ok"},
        {ui->LblRtcErg, "ok"},          {ui->LblUbattSoll, "15.0V .. 17.0V"}, {ui->LblUbattIst, "16.0V"},
        {ui->LblTempSoll, "15°C .. 35°C"}, {ui->LblTempIst, "24°C"}, {ui->LblHallIst, "78ms"},
        {ui->LblInormIst, "262"},       {ui->LblImaxSoll, "2100 .. 2800"}, {ui->LblImaxIst, "2460"},
        {ui->LblImaxErg, "ok"},         {ui->LblMotorLinksErg, "ok"}, {ui->LblStandbyErg, "ok"},
        {ui->LblStandbySoll, "---"},
    };
    // The object name in the failure message tells which cell differs.
    for (const auto& [label, text] : cells)
        EXPECT_EQ(label->text(), QString::fromUtf8(text)) << label->objectName().toStdString();
    // A passing verdict is shown in blue.
    EXPECT_EQ(colour(ui->LblStandbyErg), QColor(Qt::blue));
    EXPECT_EQ(openBox(), nullptr) << "no notice box is left open";

    // The last prompt shown is the closing message, as an information box captioned Info.
    const auto* last = h.prompts.last();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->kind, ScriptedPrompts::Kind::Message);
    EXPECT_EQ(last->caption, QStringLiteral("Info"));
    EXPECT_EQ(last->icon, PromptIcon::Information);
    EXPECT_EQ(last->text, ProductionTest::ClosingMessage);
}

TEST_F(EolPage, FailureIsRedEndsTheRunAndShowsNoMessage)
{
    // The fault is set before the click, so the card test reads back the wrong data.
    h.tool().board().setFault(SimBoardFault::CardReadBackWrong);
    QTest::mouseClick(ui->BtnTest, Qt::LeftButton);
    EXPECT_EQ(ui->LblSdErg->text(), QStringLiteral("FEHLER (RD)"));
    EXPECT_EQ(colour(ui->LblSdErg), QColor(Qt::red));
    // The LED test ran before the failing one and keeps its blue verdict.
    EXPECT_EQ(colour(ui->LblLedErg), QColor(Qt::blue));
    // Tests after the failing one never ran, so their cells stay empty.
    EXPECT_TRUE(ui->LblRtcErg->text().isEmpty());
    EXPECT_TRUE(h.prompts.shown().empty()) << "no message box after a failure";

    // The next run starts blue again.
    h.tool().board().clearFaults();
    // A single-test run starts by clearing the grid, as the empty LED cell shows.
    QTest::mouseClick(ui->BtnTestSd, Qt::LeftButton);
    EXPECT_EQ(ui->LblSdErg->text(), QStringLiteral("ok"));
    EXPECT_EQ(colour(ui->LblSdErg), QColor(Qt::blue));
    EXPECT_TRUE(ui->LblLedErg->text().isEmpty());
}

TEST_F(EolPage, EachSingleTestButtonRunsItsTestWithoutClosingMessage)
{
    // Each single-test button with the verdict labels it must fill; the right motor test fills
    // three.
    const std::pair<QPushButton*, std::vector<QLabel*>> cases[] = {
        {ui->BtnTestLed, {ui->LblLedErg}},       {ui->BtnTestTaster, {ui->LblTasterErg}},
        {ui->BtnTestSd, {ui->LblSdErg}},         {ui->BtnTestRtc, {ui->LblRtcErg}},
        {ui->BtnTestUbatt, {ui->LblUbattErg}},   {ui->BtnTestTemp, {ui->LblTempErg}},
        {ui->BtnTestMotorRechts, {ui->LblHallErg, ui->LblInormErg, ui->LblImaxErg}},
        {ui->BtnTestMotorLinks, {ui->LblMotorLinksErg}}, {ui->BtnTestStandby, {ui->LblStandbyErg}},
    };
    for (const auto& [button, verdicts] : cases) {
        SCOPED_TRACE(button->objectName().toStdString());
        // One Yes is queued per button in case its test asks; leftovers are cleared below.
        h.prompts.answerYes();
        QTest::mouseClick(button, Qt::LeftButton);
        int filled = 0;
        // Counts the filled labels in GroupBox2 whose names end in Erg. Only the button's own rows
        // may be filled, which shows that the grid was cleared and that no other test ran.
        for (QLabel* l : ui->GroupBox2->findChildren<QLabel*>())
            if (l->objectName().endsWith(QLatin1String("Erg")) && !l->text().isEmpty())
                ++filled;
        EXPECT_EQ(filled, static_cast<int>(verdicts.size())) << "only the test's own rows";
        for (QLabel* v : verdicts)
            EXPECT_EQ(v->text(), QStringLiteral("ok")) << v->objectName().toStdString();
        for (const auto& shown : h.prompts.shown())
            EXPECT_NE(shown.kind, ScriptedPrompts::Kind::Message);
        h.prompts.clear();
    }
    // Passing BtnTest, which is not a single-test button, to the slot starts no run.
    h.window().productionTest().BtnEinzeltest(ui->BtnTest);  // not a single-test button
    EXPECT_FALSE(run->running());
}

TEST_F(EolPage, MonitorAndButtonsAreHeldForTheRun)
{
    // The monitor is started so the test can see that the run stops it.
    h.window().SearchDevice().start();
    std::vector<std::array<bool, 5>> during;  // monitor, BtnBlProg, BtnTest, BtnFwProg, any "..." button
    // Samples the monitor and the buttons on every wait pass of the run.
    eachPass = [&] {
        bool single = false;
        for (QPushButton* b : {ui->BtnTestLed, ui->BtnTestTaster, ui->BtnTestSd, ui->BtnTestRtc, ui->BtnTestUbatt,
                               ui->BtnTestTemp, ui->BtnTestMotorRechts, ui->BtnTestMotorLinks, ui->BtnTestStandby})
            single = single || b->isEnabled();
        during.push_back({h.window().SearchDevice().isActive(), ui->BtnBlProg->isEnabled(), ui->BtnTest->isEnabled(),
                          ui->BtnFwProg->isEnabled(), single});
    };
    QTest::mouseClick(ui->BtnTestRtc, Qt::LeftButton);
    ASSERT_FALSE(during.empty());
    for (const auto& d : during)
        EXPECT_EQ(d, (std::array<bool, 5>{false, false, false, false, false}));
    EXPECT_TRUE(ui->BtnTestLed->isEnabled()) << "the single tests are offered again after the run";
    EXPECT_TRUE(h.window().SearchDevice().isActive()) << "restarted after the run";
    EXPECT_TRUE(ui->BtnBlProg->isEnabled());
    // After the run the monitor is active again, but BtnTest stays off until it ticks; stopping
    // the monitor and ticking by hand enables BtnTest and BtnFwProg.
    EXPECT_FALSE(ui->BtnTest->isEnabled()) << "the monitor's next tick enables it";
    h.window().SearchDevice().stop();
    h.tick();
    EXPECT_TRUE(ui->BtnTest->isEnabled());
    EXPECT_TRUE(ui->BtnFwProg->isEnabled());
}

TEST_F(EolPage, AbortButtonEndsTheWaitForTheButton)
{
    // The button is never released, so the button test waits until it is aborted.
    h.tool().board().setFault(SimBoardFault::ButtonNeverReleased);
    // The abort button is off outside a run.
    EXPECT_FALSE(ui->BtnAbbruch->isEnabled());
    int passes = 0;
    bool clicked = false;
    eachPass = [&] {
        // A second of waiting for the button, then the operator gives up.
        if (ui->BtnAbbruch->isEnabled() && ++passes == 100) {
            QTest::mouseClick(ui->BtnAbbruch, Qt::LeftButton);
            clicked = true;
        }
        // If the click did not end the wait, the counter keeps rising while abort stays enabled,
        // and past 1000 the run is cancelled directly.
        if (passes > 1000)
            run->requestCancel();  // a click that did not arrive must not hang the suite
    };
    QTest::mouseClick(ui->BtnTest, Qt::LeftButton);
    EXPECT_TRUE(clicked) << "enabled while the test waits for the button";
    // An aborted wait counts as a failure, in red, and the run stops there.
    EXPECT_EQ(ui->LblTasterErg->text(), QStringLiteral("FEHLER"));
    EXPECT_EQ(colour(ui->LblTasterErg), QColor(Qt::red));
    EXPECT_FALSE(ui->BtnAbbruch->isEnabled());
    EXPECT_TRUE(ui->LblSdErg->text().isEmpty());
}

TEST_F(EolPage, ClosingTheWindowDuringARunStopsTheBoardFirst)
{
    // A count that is never reached, so the LED question stays open.
    boxAnswerAfter = 1000000;  // nobody answers the LED question
    eachPass = [&] {
        // passesWithBox only rises, to 100 and then 101, so the close is requested on exactly one
        // pass.
        if (passesWithBox == 100)
            h.window().close();
    };
    QTest::mouseClick(ui->BtnTest, Qt::LeftButton);
    // The close ends the run with a failed LED test, closes the box and leaves both LEDs off and
    // the motor stopped.
    EXPECT_EQ(ui->LblLedErg->text(), QStringLiteral("FEHLER"));
    EXPECT_EQ(openBox(), nullptr);
    EXPECT_EQ(h.tool().ledStates(), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
    EXPECT_EQ(h.tool().motorMode(), SimMotorMode::Stop);
    // Right after the click returns the window is still shown; the pending close is carried out by
    // processing events.
    EXPECT_TRUE(h.window().isVisible()) << "the close waits for the run to end";
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.window().isVisible()) << "and then happens";
    EXPECT_TRUE(h.prompts.shown().empty());
}

}  // namespace
