// The end-of-line test of a controller board in its test adapter: nine tests in a fixed order over
// the USB link, each writing set value, measured value and verdict into a results grid; operator
// questions; an abort while a test waits for the push button or the clock. The first failure ends
// the run. Widget-free: the window and the command line bind the grid and the question box.
#pragma once

#include "link/Usbhidinterface.h"

#include <QString>
#include <cstdint>
#include <functional>

class Clock;
class Prompts;

// Rows of the results grid, top to bottom.
enum class EolRow { Led, Taster, Sd, Rtc, Ubatt, Temp, Hall, Inorm, Imax, MotorLinks, Standby };
inline constexpr int EolRowCount = 11;
enum class EolCell { Soll, Ist, Erg };
enum class EolColour { Blue, Red };

// The row's caption on the form ("LEDs", "Taster", ...).
QString eolRowCaption(EolRow row);
// The test (1..9) that fills the row.
int eolTestOfRow(EolRow row);

// The results grid and the abort button, as the run sees them.
class EolResultsView {
public:
    virtual ~EolResultsView() = default;
    virtual void setCell(EolRow row, EolCell cell, const QString& text) = 0;
    virtual void setVerdictColour(EolRow row, EolColour colour) = 0;
    virtual void setAbortEnabled(bool enabled) = 0;
};

// The notice box that stays open while a test goes on (TInfoBox in the window).
class EolQuestionBox {
public:
    static constexpr int NoAnswer = 0;
    static constexpr int Yes = 6;
    static constexpr int No = 7;
    virtual ~EolQuestionBox() = default;
    virtual void show(const QString& text) = 0;
    // Brings the box to the front and returns its answer so far (NoAnswer, Yes, No).
    virtual int poll() = 0;
    // Dismisses and closes the box.
    virtual void close() = 0;
};

class ProductionTest {
public:
    static constexpr int AllTests = 0;
    static constexpr int Passed = 0;
    static constexpr int Failed = 1;
    // One pass of every waiting loop: events are handled, then the next reading is taken. The
    // short sleep keeps a waiting run from spinning a core.
    static constexpr int PollIntervalMs = 10;
    // LED patterns alternate this often while the operator looks at them.
    static constexpr std::uint64_t LedPatternMs = 500;
    static constexpr int MotorSettleMs = 500;
    static constexpr int CardFormatSettleMs = 1000;
    static constexpr int CardAfterFormatMs = 500;
    static constexpr int StandbySettleMs = 1000;

    static const QString ClosingMessage;    // shown after a full run that passed, caption "Info"
    static const QString QuestionCaption;   // "Prüfung"

    // abortRequested: the window's AbortRequested flag, set by BtnAbbruchClick.
    ProductionTest(TUsbHidInterface& link, Clock& clock, Prompts& prompts, EolResultsView& view, EolQuestionBox& box,
                   bool& abortRequested);

    // Runs test n (1..9) alone, or all nine in order for 0. Passed when every test that ran
    // passed, Failed at the first failure (later tests do not run). A run that does not pass
    // leaves the motor stopped and the LEDs off. A number outside 0..9 runs nothing and fails.
    int RunProductionTest(int n);
    // Empties all 33 cells and makes the verdict cells blue.
    void ResetTestDisplay();
    // BtnAbbruchClick: ends the current wait of test 2 or 4 as a failure.
    void BtnAbbruchClick() { abortRequested_ = true; }
    // Ends the run at its next wait or between two tests, as a failure (the window closes, the
    // operator interrupts the command line outside an abortable wait).
    void requestCancel() { cancelRequested_ = true; }
    bool running() const { return running_; }
    bool cancelRequested() const { return cancelRequested_; }
    // Called on every pass of every wait, after events were handled (the command line looks at
    // its interrupt flag there).
    std::function<void()> onWait;

private:
    bool testLeds();
    bool testTaster();
    bool testSdCard();
    bool testRtc();
    bool testUbatt();
    bool testTemp();
    bool testMotorRight();
    bool testMotorLeft();
    bool testStandby();

    // One pass of a waiting loop.
    void pump();
    void sleep(int ms);
    bool readInfo() { return link_.CmdGetInfo(info_); }
    std::uint16_t infoU16(std::size_t offset) const;
    // Waits for the box's answer, running `pass` on every round; a cancelled run answers no.
    int askWithBox(const QString& text, const std::function<void()>& pass);
    bool ask(const QString& text);
    void cell(EolRow row, EolCell c, const QString& text) { view_.setCell(row, c, text); }
    void dashes(EolRow row);
    bool pass(EolRow row);
    bool fail(EolRow row, const QString& verdict);
    // The operator or the window wants the wait to end.
    bool stopWaiting() const { return abortRequested_ || cancelRequested_; }

    TUsbHidInterface& link_;
    Clock& clock_;
    Prompts& prompts_;
    EolResultsView& view_;
    EolQuestionBox& box_;
    bool& abortRequested_;
    bool cancelRequested_ = false;
    bool running_ = false;
    // The reply buffer of the status reads: a failed read leaves the previous values, and the
    // test judges those.
    Payload info_{};
};
