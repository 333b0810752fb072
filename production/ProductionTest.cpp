// The nine end-of-line tests. Texts are the production staff's German ones in every language.
#include "production/ProductionTest.h"

#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <algorithm>
#include <array>
#include <cstring>

const QString ProductionTest::ClosingMessage = QStringLiteral(
    "Prüfung erfolgreich beendet.\n\nFür eine folgende Programmierung einer Baugruppe, muss der Wippschalter auf "
    "dem Prüfadapter in die Position 'Programm' gebracht werden.");
const QString ProductionTest::QuestionCaption = QStringLiteral("Prüfung");

namespace {

// Information block fields the tests read (payload offsets, big-endian).
constexpr std::size_t InfoButtonState = 7;
// Two-byte fields take their offset and the next byte: the temperature is bytes 9 and 10, the
// motor current 11 and 12.
constexpr std::size_t InfoChipTemp = 9;
constexpr std::size_t InfoMotorCurrent = 11;
constexpr std::size_t InfoBatteryMillivolts = 13;
// Single-byte fields, like the button state, are read straight from info_ rather than through
// infoU16.
constexpr std::size_t InfoHallPeriod = 19;
constexpr std::size_t InfoClockSecond = 37;

// Test commands' arguments.
constexpr std::uint8_t MotorStop = 1;
constexpr std::uint8_t MotorRight = 7;
constexpr std::uint8_t MotorLeft = 9;

// The data-card check: a two-byte file written, opened and read back.
constexpr char CardFileName[] = "Endtest";
// FileWrite request layout: command in byte 0, first-chunk flag in 1, byte count in 2,
// zero-terminated name from 3, data from 20.
constexpr std::size_t WriteFirstChunk = 1;
constexpr std::size_t WriteCount = 2;
constexpr std::size_t WriteName = 3;
constexpr std::size_t WriteData = 20;
// FileOpenSized takes the path from byte 1; a FileRead reply carries the file's bytes from byte 3.
constexpr std::size_t OpenPath = 1;
constexpr std::size_t ReadData = 3;
constexpr std::uint8_t CardByte0 = 'X';
constexpr std::uint8_t CardByte1 = 'Y';

// Windows of the measurements, bounds included.
constexpr double UbattMin = 15.0, UbattMax = 17.0;
constexpr double TempMin = 15.0, TempMax = 35.0;
constexpr int HallMin = 60, HallMax = 100;
constexpr int CurrentMin = 100, CurrentMax = 400;
constexpr int RaisedMin = 2100, RaisedMax = 2800;
// The clock test waits until the seconds field has moved on by this many seconds, taken modulo a
// minute.
constexpr int ClockAdvance = 2;
constexpr int SecondsPerMinute = 60;

const QString Dashes = QStringLiteral("---");
const QString VerdictOk = QStringLiteral("ok");
const QString VerdictFailed = QStringLiteral("FEHLER");

const QString AskLeds = QStringLiteral("Blinken die LEDs abwechselnd rot/grün?");
const QString AskOvercurrent =
    QStringLiteral("Am Prüfadapter den Überstromtaster\nfür ca. 1s betätigen.\n\nWurde der Taster betätigt?");
const QString AskMotorLeft = QStringLiteral("Läuft der Motor?");
const QString AskStandby = QStringLiteral(
    "Taste 'Sleep' gedrückt halten.\nIst die Stromaufnahme im Bereich von 80..120µA?\n\nBetätigen Sie den "
    "Starttaster kurz, bevor Sie diesen Dialog beantworten!");
const QString ReleaseButton = QStringLiteral("Taster lösen");
const QString PressButton = QStringLiteral("Taster betätigen");

void putText(Payload& p, std::size_t at, const char* text)
{
    // Copies the terminating zero as well, so "Endtest" takes eight bytes, from at to at+7.
    std::memcpy(p.data() + at, text, std::strlen(text) + 1);
}

}  // namespace

QString eolRowCaption(EolRow row)
{
    // Indexed by the enumerator's value, so this order must follow EolRow top to bottom.
    static const std::array<QString, EolRowCount> captions = {
        QStringLiteral("LEDs"),        QStringLiteral("Taster"),           QStringLiteral("SD-Karte"),
        QStringLiteral("Echtzeituhr"), QStringLiteral("Ubatt"),            QStringLiteral("Temperatursensor"),
        QStringLiteral("Hall-Sensor"), QStringLiteral("Motorstrom"),       QStringLiteral("Motorstrom (erhöht)"),
        QStringLiteral("Motor links"), QStringLiteral("Standby"),
    };
    return captions[static_cast<std::size_t>(row)];
}

int eolTestOfRow(EolRow row)
{
    // Test 7 fills three rows (Hall, Inorm, Imax), so nine tests cover eleven rows. For example,
    // Imax maps to 7 and MotorLinks to 8.
    static constexpr std::array<int, EolRowCount> tests = {1, 2, 3, 4, 5, 6, 7, 7, 7, 8, 9};
    return tests[static_cast<std::size_t>(row)];
}

ProductionTest::ProductionTest(TUsbHidInterface& link, Clock& clock, Prompts& prompts, EolResultsView& view,
                               EolQuestionBox& box, bool& abortRequested)
    : link_(link), clock_(clock), prompts_(prompts), view_(view), box_(box), abortRequested_(abortRequested)
{
}

void ProductionTest::ResetTestDisplay()
{
    // Three cells in each of the eleven rows give the 33 cells.
    for (int r = 0; r < EolRowCount; ++r) {
        const auto row = static_cast<EolRow>(r);
        for (EolCell c : {EolCell::Soll, EolCell::Ist, EolCell::Erg})
            view_.setCell(row, c, QString());
        view_.setVerdictColour(row, EolColour::Blue);
    }
}

int ProductionTest::RunProductionTest(int n)
{
    // A second call while a run is going, or any n outside 0..9, fails without touching the grid.
    if (running_ || n < AllTests || n > 9)
        return Failed;
    running_ = true;
    ResetTestDisplay();
    // Both flags are cleared so that a click or a cancel left over from the previous run does not
    // end this one.
    abortRequested_ = false;
    cancelRequested_ = false;
    // A status read that fails before any succeeds is judged against zeros, not against a previous
    // board's values.
    info_.fill(0);

    using Test = bool (ProductionTest::*)();
    // Entry k-1 is test k, matching the numbers eolTestOfRow gives.
    static constexpr std::array<Test, 9> tests = {
        &ProductionTest::testLeds,   &ProductionTest::testTaster,     &ProductionTest::testSdCard,
        &ProductionTest::testRtc,    &ProductionTest::testUbatt,      &ProductionTest::testTemp,
        &ProductionTest::testMotorRight, &ProductionTest::testMotorLeft, &ProductionTest::testStandby,
    };
    int result = Passed;
    for (int k = 1; k <= 9; ++k) {
        // With n = 0 every k runs; with n = 5 only testUbatt runs.
        if (n != AllTests && n != k)
            continue;
        // Cancel is looked at before each test, so a cancel between two tests keeps the rest from
        // starting.
        if (cancelRequested_ || !(this->*tests[static_cast<std::size_t>(k - 1)])()) {
            result = Failed;
            break;
        }
    }
    if (result != Passed) {
        // Whatever ended the run, the board is left quiet: a failed motor test may have left the
        // motor running, a cancelled LED test the LEDs blinking.
        link_.CmdTestMotor(MotorStop);
        link_.CmdTestLeds(0, 0);
    }
    // Reached on every path, so the abort button ends up disabled even when a test failed while it
    // was enabled.
    view_.setAbortEnabled(false);
    running_ = false;
    return result;
}

// --- helpers -------------------------------------------------------------------------------------

void ProductionTest::sleep(int ms)
{
    clock_.sleepMs(ms, true);
    // Runs after each sleep, so every pump and every settle delay give the caller a chance to act.
    if (onWait)
        onWait();
}

void ProductionTest::pump() { sleep(PollIntervalMs); }

std::uint16_t ProductionTest::infoU16(std::size_t offset) const
{
    // The high byte comes first: bytes 0x42 0x68 give 0x4268 = 17000.
    return static_cast<std::uint16_t>(info_[offset] << 8 | info_[offset + 1]);
}

void ProductionTest::dashes(EolRow row)
{
    cell(row, EolCell::Soll, Dashes);
    cell(row, EolCell::Ist, Dashes);
}

bool ProductionTest::pass(EolRow row)
{
    cell(row, EolCell::Erg, VerdictOk);
    return true;
}

// Only failure turns the verdict cell red; a pass keeps the blue that ResetTestDisplay set.
bool ProductionTest::fail(EolRow row, const QString& verdict)
{
    view_.setVerdictColour(row, EolColour::Red);
    cell(row, EolCell::Erg, verdict);
    return false;
}

int ProductionTest::askWithBox(const QString& text, const std::function<void()>& pass)
{
    box_.show(text);
    int answer = EolQuestionBox::NoAnswer;
    // Each round polls the box first. While there is no answer it sleeps one interval and then
    // runs the callback. A cancel ends the wait as a No.
    while ((answer = box_.poll()) == EolQuestionBox::NoAnswer) {
        if (cancelRequested_) {
            answer = EolQuestionBox::No;
            break;
        }
        pump();
        pass();
    }
    // Closed on every exit, whether the answer came from the box or from a cancel.
    box_.close();
    return answer;
}

bool ProductionTest::ask(const QString& text)
{
    // A cancelled run does not put up the modal question and counts as answered No.
    if (cancelRequested_)
        return false;
    return prompts_.question(QuestionCaption, text, PromptIcon::Question);
}

// --- the tests -----------------------------------------------------------------------------------

bool ProductionTest::testLeds()
{
    dashes(EolRow::Led);
    // LEDs start dark. The first pattern appears only after LedPatternMs has passed, tested at
    // each 10 ms round.
    link_.CmdTestLeds(0, 0);
    std::uint64_t last = clock_.tickMs();
    bool firstPattern = true;
    const int answer = askWithBox(AskLeds, [&] {
        if (clock_.tickMs() - last > LedPatternMs) {
            last = clock_.tickMs();
            // Alternates red/green between the two LEDs: (1,2), then (2,1), and so on.
            link_.CmdTestLeds(firstPattern ? 1 : 2, firstPattern ? 2 : 1);
            firstPattern = !firstPattern;
        }
    });
    // The LEDs go off whatever the answer, before the verdict is written.
    link_.CmdTestLeds(0, 0);
    return answer == EolQuestionBox::Yes ? pass(EolRow::Led) : fail(EolRow::Led, VerdictFailed);
}

bool ProductionTest::testTaster()
{
    view_.setAbortEnabled(true);
    cell(EolRow::Taster, EolCell::Ist, Dashes);
    // Released first, so that a button held from before does not count as the press.
    for (const bool wantPressed : {false, true}) {
        do {
            // A failed read leaves the previous bytes in info_, and the loop condition judges
            // those.
            readInfo();
            cell(EolRow::Taster, EolCell::Soll, wantPressed ? PressButton : ReleaseButton);
            pump();
            // Checked after each pump, so an abort or cancel ends the wait within one round.
            if (stopWaiting()) {
                fail(EolRow::Taster, VerdictFailed);
                view_.setAbortEnabled(false);
                return false;
            }
        } while ((info_[InfoButtonState] != 0) != wantPressed);
    }
    view_.setAbortEnabled(false);
    cell(EolRow::Taster, EolCell::Soll, Dashes);
    return pass(EolRow::Taster);
}

bool ProductionTest::testSdCard()
{
    dashes(EolRow::Sd);
    // The verdict suffixes FMT, WR, OPN and RD tell which step of the card check failed.
    if (!link_.CmdFormatStore())
        return fail(EolRow::Sd, QStringLiteral("FEHLER (FMT)"));
    sleep(CardFormatSettleMs);

    Payload p{};
    p[0] = static_cast<std::uint8_t>(Cmd::FileWrite);
    p[WriteFirstChunk] = 1;
    p[WriteCount] = 2;
    putText(p, WriteName, CardFileName);
    p[WriteData] = CardByte0;
    p[WriteData + 1] = CardByte1;
    if (!link_.Exchange(p))
        return fail(EolRow::Sd, QStringLiteral("FEHLER (WR)"));

    p.fill(0);
    p[0] = static_cast<std::uint8_t>(Cmd::FileOpenSized);
    putText(p, OpenPath, CardFileName);
    if (!link_.Exchange(p))
        return fail(EolRow::Sd, QStringLiteral("FEHLER (OPN)"));

    p.fill(0);
    p[0] = static_cast<std::uint8_t>(Cmd::FileRead);
    // The reply must carry back the two bytes written, 'X' then 'Y', at offsets 3 and 4.
    if (!link_.Exchange(p) || p[ReadData] != CardByte0 || p[ReadData + 1] != CardByte1)
        return fail(EolRow::Sd, QStringLiteral("FEHLER (RD)"));

    pass(EolRow::Sd);
    // The card is formatted again after the pass; the result of this format is not checked.
    link_.CmdFormatStore();
    sleep(CardAfterFormatMs);
    return true;
}

bool ProductionTest::testRtc()
{
    dashes(EolRow::Rtc);
    view_.setAbortEnabled(true);
    readInfo();
    const int start = info_[InfoClockSecond];
    // Wraps at the minute: start 59 gives target 1, and the displayed count then runs 0, -59, -58.
    const int target = (start + ClockAdvance) % SecondsPerMinute;
    int second = start;
    do {
        pump();
        readInfo();
        second = info_[InfoClockSecond];
        cell(EolRow::Rtc, EolCell::Soll, QString::asprintf("Test (%d)", second - start));
        if (stopWaiting()) {
            fail(EolRow::Rtc, VerdictFailed);
            view_.setAbortEnabled(false);
            return false;
        }
    } while (second != target);
    view_.setAbortEnabled(false);
    cell(EolRow::Rtc, EolCell::Soll, Dashes);
    return pass(EolRow::Rtc);
}

bool ProductionTest::testUbatt()
{
    cell(EolRow::Ubatt, EolCell::Ist, Dashes);
    cell(EolRow::Ubatt, EolCell::Soll, QString::asprintf("%.1fV .. %.1fV", UbattMin, UbattMax));
    readInfo();
    // Single precision, as the tool's voltage is held everywhere: 17001 mV reads 17.0V and fails.
    const float volts = static_cast<float>(infoU16(InfoBatteryMillivolts) * 0.001);
    cell(EolRow::Ubatt, EolCell::Ist, QString::asprintf("%.1fV", static_cast<double>(volts)));
    if (volts < UbattMin || volts > UbattMax)
        return fail(EolRow::Ubatt, VerdictFailed);
    return pass(EolRow::Ubatt);
}

bool ProductionTest::testTemp()
{
    cell(EolRow::Temp, EolCell::Ist, Dashes);
    cell(EolRow::Temp, EolCell::Soll, QString::asprintf("%.0f°C .. %.0f°C", TempMin, TempMax));
    readInfo();
    // Unsigned here: a board below freezing has no business in the adapter.
    const double degrees = infoU16(InfoChipTemp);
    cell(EolRow::Temp, EolCell::Ist, QString::asprintf("%.0f°C", degrees));
    if (degrees < TempMin || degrees > TempMax)
        return fail(EolRow::Temp, VerdictFailed);
    return pass(EolRow::Temp);
}

bool ProductionTest::testMotorRight()
{
    if (!link_.CmdTestMotor(MotorRight))
        return fail(EolRow::Hall, QStringLiteral("FEHLER (PR)"));
    sleep(MotorSettleMs);
    // Hall period and current both come from this single reading, taken after the motor has run
    // for MotorSettleMs.
    if (!readInfo())
        return fail(EolRow::Hall, QStringLiteral("FEHLER (RS)"));
    const int current = infoU16(InfoMotorCurrent);
    const int hall = info_[InfoHallPeriod];
    // The motor is stopped before any verdict, so a value out of range here does not leave it
    // running.
    link_.CmdTestMotor(MotorStop);

    cell(EolRow::Hall, EolCell::Soll, QString::asprintf("%d .. %dms", HallMin, HallMax));
    cell(EolRow::Hall, EolCell::Ist, QString::asprintf("%dms", hall));
    // Rows are judged in order: a bad Hall period fails before the current rows are filled.
    if (hall < HallMin || hall > HallMax)
        return fail(EolRow::Hall, VerdictFailed);
    pass(EolRow::Hall);

    cell(EolRow::Inorm, EolCell::Soll, QString::asprintf("%d .. %d", CurrentMin, CurrentMax));
    cell(EolRow::Inorm, EolCell::Ist, QString::asprintf("%d", current));
    if (current < CurrentMin || current > CurrentMax)
        return fail(EolRow::Inorm, VerdictFailed);
    pass(EolRow::Inorm);

    // The largest current seen across all readings while the box is open. A failed read repeats
    // the previous value.
    int maximum = 0;
    link_.CmdTestMotor(MotorRight);
    sleep(MotorSettleMs);
    const int answer = askWithBox(AskOvercurrent, [&] {
        readInfo();
        maximum = std::max<int>(maximum, infoU16(InfoMotorCurrent));
    });
    link_.CmdTestMotor(MotorStop);
    // A No or a cancel fails the Imax row before any range check, and the peak is not shown.
    if (answer != EolQuestionBox::Yes)
        return fail(EolRow::Imax, VerdictFailed);
    cell(EolRow::Imax, EolCell::Soll, QString::asprintf("%d .. %d", RaisedMin, RaisedMax));
    cell(EolRow::Imax, EolCell::Ist, QString::asprintf("%d", maximum));
    // For example, a peak of 2500 passes and 2900 fails.
    if (maximum < RaisedMin || maximum > RaisedMax)
        return fail(EolRow::Imax, VerdictFailed);
    return pass(EolRow::Imax);
}

bool ProductionTest::testMotorLeft()
{
    dashes(EolRow::MotorLinks);
    link_.CmdTestMotor(MotorLeft);
    // On a No the motor is left running here; RunProductionTest stops it because the run then
    // fails.
    if (!ask(AskMotorLeft))
        return fail(EolRow::MotorLinks, VerdictFailed);
    pass(EolRow::MotorLinks);
    link_.CmdTestMotor(MotorStop);
    return true;
}

bool ProductionTest::testStandby()
{
    dashes(EolRow::Standby);
    // The operator reads the standby current on the adapter; the program does not measure it.
    link_.CmdTestStandby();
    sleep(StandbySettleMs);
    if (!ask(AskStandby))
        return fail(EolRow::Standby, VerdictFailed);
    return pass(EolRow::Standby);
}
