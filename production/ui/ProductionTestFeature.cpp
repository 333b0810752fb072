// Binds the end-of-line test to the production page.
#include "production/ui/ProductionTestFeature.h"

#include "ui/Infodlg.h"
#include "ui/MainState.h"
#include "platform/Prompts.h"
#include "production/ProductionTest.h"
#include "production/ui/ControllerFeature.h"

#include "ui_Main.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>

// The 33 labels of the results grid and the abort button.
class ProductionTestFeature::Grid final : public EolResultsView {
public:
    // Rows follow EolRow and columns follow EolCell, because label() turns both enums straight
    // into array indices. The verdict column is the third one, read as EolCell::Erg, so reordering
    // either enum means reordering these initialisers too.
    explicit Grid(Ui::THauptDialog& ui)
        : abort_(ui.BtnAbbruch),
          labels_{{{ui.LblLedSoll, ui.LblLedIst, ui.LblLedErg},
                   {ui.LblTasterSoll, ui.LblTasterIst, ui.LblTasterErg},
                   {ui.LblSdSoll, ui.LblSdIst, ui.LblSdErg},
                   {ui.LblRtcSoll, ui.LblRtcIst, ui.LblRtcErg},
                   {ui.LblUbattSoll, ui.LblUbattIst, ui.LblUbattErg},
                   {ui.LblTempSoll, ui.LblTempIst, ui.LblTempErg},
                   {ui.LblHallSoll, ui.LblHallIst, ui.LblHallErg},
                   {ui.LblInormSoll, ui.LblInormIst, ui.LblInormErg},
                   {ui.LblImaxSoll, ui.LblImaxIst, ui.LblImaxErg},
                   {ui.LblMotorLinksSoll, ui.LblMotorLinksIst, ui.LblMotorLinksErg},
                   {ui.LblStandbySoll, ui.LblStandbyIst, ui.LblStandbyErg}}}
    {
        // Values from the tool are shown as they come, never as markup.
        for (auto& row : labels_)
            for (QLabel* label : row)
                label->setTextFormat(Qt::PlainText);
    }

    // Precondition: row is below EolRowCount and cell is below 3. The enums are cast to indices
    // without any range check.
    QLabel* label(EolRow row, EolCell cell) const
    {
        return labels_[static_cast<std::size_t>(row)][static_cast<std::size_t>(cell)];
    }
    void setCell(EolRow row, EolCell cell, const QString& text) override { label(row, cell)->setText(text); }
    // Only the verdict label is recoloured. The palette copy keeps the label's other roles, and
    // any colour other than Red gives blue.
    void setVerdictColour(EolRow row, EolColour colour) override
    {
        QLabel* verdict = label(row, EolCell::Erg);
        QPalette p = verdict->palette();
        p.setColor(QPalette::WindowText, colour == EolColour::Red ? QColor(Qt::red) : QColor(Qt::blue));
        verdict->setPalette(p);
    }
    void setAbortEnabled(bool enabled) override { abort_->setEnabled(enabled); }

private:
    QPushButton* abort_;
    std::array<std::array<QLabel*, 3>, EolRowCount> labels_;
};

// TInfoBox shown without being modal, polled, dismissed and closed.
class ProductionTestFeature::Box final : public EolQuestionBox {
public:
    // The owner is held by reference and becomes the parent of each box, so it must outlive this
    // object.
    explicit Box(QWidget& owner) : owner_(owner) {}
    // A second show replaces the box still held: the unique_ptr deletes the earlier box without
    // calling Dismiss or close on it.
    void show(const QString& text) override
    {
        box_ = std::make_unique<TInfoBox>(&owner_, text);
        box_->show();
    }
    // With no box held the answer is No, so a poll after close() reads as a refusal. Otherwise the
    // box's current Answer is returned on every call.
    int poll() override
    {
        if (!box_)
            return No;
        // Brought back to the front when something else got in its way.
        if (!box_->isActiveWindow())
            box_->raise();
        return box_->Answer;
    }
    // This returns at once before any show or after an earlier close. reset() deletes the box, so
    // later polls answer No.
    void close() override
    {
        if (!box_)
            return;
        box_->Dismiss();
        box_->close();
        box_.reset();
    }
    TInfoBox* current() const { return box_.get(); }

private:
    QWidget& owner_;
    std::unique_ptr<TInfoBox> box_;
};

// grid_ and box_ are built before test_, which keeps references to them, so they must stay
// declared before test_. The defaulted destructor then destroys test_ first. The event filter on
// the window lets a close during a run be held back.
ProductionTestFeature::ProductionTestFeature(MainContext& ctx, ControllerFeature& controller)
    : ctx_(ctx), controller_(controller), grid_(std::make_unique<Grid>(ctx.ui)), box_(std::make_unique<Box>(ctx.window)),
      test_(std::make_unique<ProductionTest>(ctx.link, ctx.clock, ctx.prompts, *grid_, *box_, ctx.state.AbortRequested))
{
    auto& ui = ctx_.ui;
    connect(ui.BtnTest, &QPushButton::clicked, this, &ProductionTestFeature::BtnTestClick);
    connect(ui.BtnAbbruch, &QPushButton::clicked, this, &ProductionTestFeature::BtnAbbruchClick);
    // Each button passes itself, and its position in the list inside BtnEinzeltest decides which
    // test it runs.
    for (QPushButton* b : {ui.BtnTestLed, ui.BtnTestTaster, ui.BtnTestSd, ui.BtnTestRtc, ui.BtnTestUbatt, ui.BtnTestTemp,
                           ui.BtnTestMotorRechts, ui.BtnTestMotorLinks, ui.BtnTestStandby})
        connect(b, &QPushButton::clicked, this, [this, b] { BtnEinzeltest(b); });
    ctx_.window.installEventFilter(this);
}

ProductionTestFeature::~ProductionTestFeature() = default;

bool ProductionTestFeature::running() const { return test_->running(); }

// n goes straight to RunProductionTest: AllTests for the full run, or 1 to 9 for one test.
int ProductionTestFeature::runHeld(int n)
{
    auto& ui = ctx_.ui;
    QTimer* monitor = ctx_.monitor;
    // A timer that was not running (a test driving the ticks by hand) stays stopped.
    const bool monitorWasActive = monitor && monitor->isActive();
    // The monitor is stopped so that its ticks cannot turn BtnTest and BtnFwProg back on during
    // the run.
    if (monitor)
        monitor->stop();
    ui.BtnBlProg->setEnabled(false);
    ui.BtnTest->setEnabled(false);
    ui.BtnFwProg->setEnabled(false);
    // The single tests' "..." buttons would do nothing during a run; they must not look as if they would.
    const std::array<QPushButton*, 9> single = {ui.BtnTestLed,  ui.BtnTestTaster,      ui.BtnTestSd,
                                                ui.BtnTestRtc,  ui.BtnTestUbatt,       ui.BtnTestTemp,
                                                ui.BtnTestMotorRechts, ui.BtnTestMotorLinks, ui.BtnTestStandby};
    // Each button's state is remembered so that a button that was off before the run stays off
    // after it.
    std::array<bool, 9> singleWasEnabled{};
    for (std::size_t i = 0; i < single.size(); ++i) {
        singleWasEnabled[i] = single[i]->isEnabled();
        single[i]->setEnabled(false);
    }

    // This blocks until the run ends. The page still processes events meanwhile, so clicks and a
    // window close can arrive during this call.
    const int result = test_->RunProductionTest(n);

    for (std::size_t i = 0; i < single.size(); ++i)
        single[i]->setEnabled(singleWasEnabled[i]);
    // The monitor enables BtnTest and BtnFwProg again while a tool is connected.
    ui.BtnBlProg->setEnabled(true);
    // A close that the event filter held back is replayed queued, so it runs after this call
    // returns. The monitor stays stopped because the window is closing.
    if (closeRequested_) {
        QMetaObject::invokeMethod(&ctx_.window, "close", Qt::QueuedConnection);
        return result;
    }
    if (monitorWasActive)
        monitor->start();
    return result;
}

bool ProductionTestFeature::pageBusy() const
{
    // The page stays live during a run (and during controller programming, whose waits process
    // events too): a start from inside either is ignored.
    return test_->running() || controller_.running();
}

void ProductionTestFeature::BtnTestClick()
{
    if (pageBusy())
        return;
    // The closing message follows only a full run that passed, and not when the window is about to
    // close.
    if (runHeld(ProductionTest::AllTests) == ProductionTest::Passed && !closeRequested_)
        ctx_.prompts.message(QStringLiteral("Info"), ProductionTest::ClosingMessage, PromptIcon::Information);
}

void ProductionTestFeature::BtnEinzeltest(QObject* sender)
{
    const auto& ui = ctx_.ui;
    const std::array<QObject*, 9> buttons = {ui.BtnTestLed,  ui.BtnTestTaster,      ui.BtnTestSd,
                                             ui.BtnTestRtc,  ui.BtnTestUbatt,       ui.BtnTestTemp,
                                             ui.BtnTestMotorRechts, ui.BtnTestMotorLinks, ui.BtnTestStandby};
    // The position in this list gives the test number: index 0 (LED) runs test 1 and index 8
    // (standby) runs test 9.
    const auto it = std::find(buttons.begin(), buttons.end(), sender);
    if (it == buttons.end() || pageBusy())
        return;
    runHeld(static_cast<int>(it - buttons.begin()) + 1);
}

void ProductionTestFeature::BtnAbbruchClick() { test_->BtnAbbruchClick(); }

// Only a Close on the main window during a run is held back. The flag and the cancel request let
// runHeld queue a fresh close once the run returns. Every other event passes on.
bool ProductionTestFeature::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &ctx_.window && event->type() == QEvent::Close && test_->running()) {
        closeRequested_ = true;
        test_->requestCancel();
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
