// The end-of-line run against the simulated board: what each test writes into the grid, where a
// run ends, what the board is left doing, and the operator's abort.
#include "tests/production/EolFixture.h"

#include <functional>

namespace {

using Row = std::array<QString, 3>;

// Verdict text of a passing row's third cell; a failing row shows Fehler, or Fehler with the
// failed step in brackets, as the data-card and motor cases show.
const QString Ok = QStringLiteral("ok");
const QString Fehler = QStringLiteral("FEHLER");

TEST_F(EolFixture, FullRunOnAGoodBoardFillsEveryRowAndLeavesItInStandby)
{
    // The queued answers are used in order by the blocking questions, not by the box; the box
    // answers yes on its own after two seconds of clock time.
    prompts.answerYes();  // the motor runs left
    prompts.answerYes();  // standby current in range
    ASSERT_EQ(run.RunProductionTest(ProductionTest::AllTests), ProductionTest::Passed);

    // Each row holds set value, measured value and verdict, with --- where nothing is measured;
    // the numbers come from the simulated board's defaults, e.g. 16000 mV shown as 16.0V inside
    // 15.0V .. 17.0V.
    const std::pair<EolRow, Row> expected[] = {
        {EolRow::Led, {"---", "---", Ok}},
        {EolRow::Taster, {"---", "---", Ok}},
        {EolRow::Sd, {"---", "---", Ok}},
        {EolRow::Rtc, {"---", "---", Ok}},
        {EolRow::Ubatt, {"15.0V .. 17.0V", "16.0V", Ok}},
        {EolRow::Temp, {"15°C .. 35°C", "24°C", Ok}},
        {EolRow::Hall, {"60 .. 100ms", "78ms", Ok}},
        {EolRow::Inorm, {"100 .. 400", "262", Ok}},
        {EolRow::Imax, {"2100 .. 2800", "2460", Ok}},
        {EolRow::MotorLinks, {"---", "---", Ok}},
        {EolRow::Standby, {"---", "---", Ok}},
    };
    // The row caption is streamed into each failure so a mismatch names its row.
    for (const auto& [row, cells] : expected) {
        EXPECT_EQ(grid.row(row), cells) << eolRowCaption(row).toStdString();
        EXPECT_EQ(grid.colour(row), EolColour::Blue) << eolRowCaption(row).toStdString();
    }

    // Only the LED question and the over-current button question use the box; the motor and
    // standby questions go through the blocking prompts checked below.
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0], QStringLiteral("Blinken die LEDs abwechselnd rot/grün?"));
    EXPECT_EQ(box.shown[1], QStringLiteral("Am Prüfadapter den Überstromtaster\nfür ca. 1s betätigen.\n\nWurde der Taster betätigt?"));
    EXPECT_EQ(box.open, 0) << "every box is closed again";
    ASSERT_EQ(prompts.shown().size(), 2u);
    for (const auto& q : prompts.shown()) {
        EXPECT_EQ(q.kind, ScriptedPrompts::Kind::Question);
        EXPECT_EQ(q.caption, QStringLiteral("Prüfung"));
        EXPECT_EQ(q.icon, PromptIcon::Question);
    }
    EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("Läuft der Motor?"));
    // Only the opening of the standby question is compared, so the rest of its text is free to
    // change.
    EXPECT_TRUE(prompts.shown()[1].text.startsWith(QStringLiteral("Taste 'Sleep' gedrückt halten.\nIst die Stromaufnahme")));

    EXPECT_TRUE(tool.standby()) << "a passing run ends with the board in standby, not woken again";
    EXPECT_EQ(tool.motorMode(), SimMotorMode::Stop);
    EXPECT_EQ(tool.ledStates(), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
    EXPECT_EQ(tool.file("Endtest"), nullptr) << "the card is erased after the check";
    // The abort button was enabled only during the two waits and is off once the run is over.
    EXPECT_FALSE(grid.abortEnabled);
}

// Test 3 alone drives the data-card steps, so every file request seen here belongs to it.
TEST_F(EolFixture, DataCardRequestsCarryTheFileAndItsTwoBytes)
{
    ASSERT_EQ(run.RunProductionTest(3), ProductionTest::Passed);
    const auto writes = received(Cmd::FileWrite);
    ASSERT_EQ(writes.size(), 1u);
    // The payload starts zeroed and whole payloads are compared, so every byte not set here must
    // also be zero in the request.
    Payload write{};
    write[0] = 0x32;
    write[1] = 1;
    write[2] = 2;
    // Eight bytes copy the seven-letter name with its terminating zero, so bytes 3 to 10 hold the
    // name and 11 to 19 stay zero.
    std::memcpy(write.data() + 3, "Endtest", 8);
    write[20] = 'X';
    write[21] = 'Y';
    EXPECT_EQ(writes[0], write);
    const auto opens = received(Cmd::FileOpenSized);
    ASSERT_EQ(opens.size(), 1u);
    // The open request carries only the name, starting right after the command byte.
    Payload open{};
    open[0] = 0x34;
    std::memcpy(open.data() + 1, "Endtest", 8);
    EXPECT_EQ(opens[0], open);
    const auto reads = received(Cmd::FileRead);
    ASSERT_EQ(reads.size(), 1u);
    // The read request is its command byte and nothing else.
    Payload read{};
    read[0] = 0x31;
    EXPECT_EQ(reads[0], read);
    // FormatStore is sent twice: once before the card is checked and once after.
    EXPECT_EQ(received(Cmd::FormatStore).size(), 2u) << "erased before and after the check";
}

TEST_F(EolFixture, LedsAlternateWhileTheQuestionIsOpenAndEndDark)
{
    // The LED box answers yes after 1800 ms of clock time instead of the default two seconds.
    box.script.push_back({EolQuestionBox::Yes, 1800});
    ASSERT_EQ(run.RunProductionTest(1), ProductionTest::Passed);
    std::vector<std::pair<int, int>> patterns;
    // Bytes 2 and 3 of each LED request are the two LED states compared below.
    for (const Payload& p : received(Cmd::TestLeds))
        patterns.emplace_back(p[2], p[3]);
    // Dark first, then three alternating patterns while the box stays open for 1800 ms, then dark
    // again when it closes.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 2}, {2, 1}, {1, 2}, {0, 0}};
    EXPECT_EQ(patterns, expected);
    EXPECT_EQ(grid.row(EolRow::Led), (Row{"---", "---", Ok}));
}

// Any single test starts from an empty grid: only its own rows hold values afterwards.
TEST_F(EolFixture, SingleTestClearsTheWholeGridFirst)
{
    // Each of the nine single tests runs on a grid first filled with stale text and red in every
    // row.
    for (int test = 1; test <= 9; ++test) {
        SCOPED_TRACE(test);
        for (int r = 0; r < EolRowCount; ++r) {
            grid.setCell(static_cast<EolRow>(r), EolCell::Soll, QStringLiteral("alt"));
            grid.setCell(static_cast<EolRow>(r), EolCell::Erg, QStringLiteral("FEHLER"));
            grid.setVerdictColour(static_cast<EolRow>(r), EolColour::Red);
        }
        // One yes is queued for tests that ask a blocking question; it is cleared below in case
        // the test asked none.
        prompts.answerYes();
        ASSERT_EQ(run.RunProductionTest(test), ProductionTest::Passed);
        for (int r = 0; r < EolRowCount; ++r) {
            const auto row = static_cast<EolRow>(r);
            // Even rows the test does not touch must be blue, so clearing the grid also resets
            // every colour.
            EXPECT_EQ(grid.colour(row), EolColour::Blue) << eolRowCaption(row).toStdString();
            // eolTestOfRow gives the test number that owns a row; test 7 owns Hall, Inorm and
            // Imax, so several rows can be checked for one test.
            if (eolTestOfRow(row) == test)
                EXPECT_EQ(grid.row(row)[2], Ok) << eolRowCaption(row).toStdString();
            else
                EXPECT_TRUE(grid.rowEmpty(row)) << eolRowCaption(row).toStdString();
        }
        // Unused queued answers are dropped so they cannot answer a question in the next test.
        prompts.clear();
    }
    // box.shown keeps growing across all nine runs, so two entries in total means one box each for
    // tests 1 and 7.
    EXPECT_TRUE(box.shown.size() == 2u) << "only tests 1 and 7 use the box";
}

// Measurements at and beyond the bounds of their windows.
TEST_F(EolFixture, MeasurementsAreJudgedWithInclusiveBounds)
{
    // Each case sets one value on an otherwise default board, runs the single test that judges it
    // and checks the shown value, verdict and colour.
    struct Case {
        const char* name;
        int test;
        std::function<void(SimulatedTool&)> setUp;
        EolRow row;
        const char* measured;
        bool passes;
    } cases[] = {
        {"15000 mV", 5, [](SimulatedTool& t) { t.info().BatteryMillivolts = 15000; }, EolRow::Ubatt, "15.0V", true},
        {"17000 mV", 5, [](SimulatedTool& t) { t.info().BatteryMillivolts = 17000; }, EolRow::Ubatt, "17.0V", true},
        {"17001 mV", 5, [](SimulatedTool& t) { t.info().BatteryMillivolts = 17001; }, EolRow::Ubatt, "17.0V", false},
        {"14999 mV", 5, [](SimulatedTool& t) { t.info().BatteryMillivolts = 14999; }, EolRow::Ubatt, "15.0V", false},
        {"15 °C", 6, [](SimulatedTool& t) { t.info().ChipTempRaw = 15; }, EolRow::Temp, "15°C", true},
        {"35 °C", 6, [](SimulatedTool& t) { t.info().ChipTempRaw = 35; }, EolRow::Temp, "35°C", true},
        {"36 °C", 6, [](SimulatedTool& t) { t.info().ChipTempRaw = 36; }, EolRow::Temp, "36°C", false},
        {"-10 °C taken unsigned", 6, [](SimulatedTool& t) { t.info().ChipTempRaw = 0xFFF6; }, EolRow::Temp, "65526°C", false},
        {"Hall 60", 7, [](SimulatedTool& t) { t.motorModel().hallPeriodRight = 60; }, EolRow::Hall, "60ms", true},
        {"Hall 100", 7, [](SimulatedTool& t) { t.motorModel().hallPeriodRight = 100; }, EolRow::Hall, "100ms", true},
        {"Hall 59", 7, [](SimulatedTool& t) { t.motorModel().hallPeriodRight = 59; }, EolRow::Hall, "59ms", false},
        {"Hall 101", 7, [](SimulatedTool& t) { t.motorModel().hallPeriodRight = 101; }, EolRow::Hall, "101ms", false},
        {"current 100", 7, [](SimulatedTool& t) { t.motorModel().runCurrentRight = 100; }, EolRow::Inorm, "100", true},
        {"current 401", 7, [](SimulatedTool& t) { t.motorModel().runCurrentRight = 401; }, EolRow::Inorm, "401", false},
        {"current 99", 7, [](SimulatedTool& t) { t.motorModel().runCurrentRight = 99; }, EolRow::Inorm, "99", false},
        {"raised 2800", 7, [](SimulatedTool& t) { t.motorModel().overcurrentLoad = 2800; }, EolRow::Imax, "2800", true},
        {"raised 2801", 7, [](SimulatedTool& t) { t.motorModel().overcurrentLoad = 2801; }, EolRow::Imax, "2801", false},
        {"raised 2100", 7, [](SimulatedTool& t) { t.motorModel().overcurrentLoad = 2100; }, EolRow::Imax, "2100", true},
        {"button without effect", 7, [](SimulatedTool& t) { t.board().setFault(SimBoardFault::NoOvercurrent); },
         EolRow::Imax, "262", false},
    };
    // Motor model, faults, battery and temperature go back to their defaults before each case, so
    // one case's setting cannot leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedTool& t = *bus.tool();
        t.motorModel() = SimMotorModel{};
        t.board().clearFaults();
        t.info().BatteryMillivolts = 16000;
        t.info().ChipTempRaw = 24;
        c.setUp(t);
        const int result = run.RunProductionTest(c.test);
        EXPECT_EQ(result, c.passes ? ProductionTest::Passed : ProductionTest::Failed);
        // The shown value is rounded while the verdict uses the raw millivolts: 17001 mV shows
        // 17.0V yet fails, and 14999 mV shows 15.0V yet fails; a raw temperature of 0xFFF6 is read
        // unsigned and shows 65526°C.
        EXPECT_EQ(grid.row(c.row)[1], QString::fromUtf8(c.measured));
        EXPECT_EQ(grid.row(c.row)[2], c.passes ? Ok : Fehler);
        EXPECT_EQ(grid.colour(c.row), c.passes ? EolColour::Blue : EolColour::Red);
        // The motor must be stopped after every case, passing or failing.
        EXPECT_EQ(t.motorMode(), SimMotorMode::Stop);
    }
}

// Each refused data-card step gives its own tag in the verdict; a wrong read-back shares the RD
// tag with a refused read.
TEST_F(EolFixture, DataCardFailuresNameTheStepThatFailed)
{
    const std::pair<SimBoardFault, const char*> cases[] = {
        {SimBoardFault::CardFormatRefused, "FEHLER (FMT)"}, {SimBoardFault::CardWriteRefused, "FEHLER (WR)"},
        {SimBoardFault::CardOpenRefused, "FEHLER (OPN)"},   {SimBoardFault::CardReadRefused, "FEHLER (RD)"},
        {SimBoardFault::CardReadBackWrong, "FEHLER (RD)"},
    };
    for (const auto& [fault, verdict] : cases) {
        SCOPED_TRACE(verdict);
        tool.board().clearFaults();
        tool.board().setFault(fault);
        // A full run is used so that the rows after the data card show the run really ended there.
        ASSERT_EQ(run.RunProductionTest(ProductionTest::AllTests), ProductionTest::Failed);
        EXPECT_EQ(grid.row(EolRow::Sd), (Row{"---", "---", QString::fromLatin1(verdict)}));
        EXPECT_EQ(grid.colour(EolRow::Sd), EolColour::Red);
        for (EolRow later : {EolRow::Rtc, EolRow::Ubatt, EolRow::Standby})
            EXPECT_TRUE(grid.rowEmpty(later)) << "the first failure ends the run";
    }
}

TEST_F(EolFixture, MotorRightStopsBetweenTheHallReadingAndTheRaisedCurrentStep)
{
    // Clearing again here leaves only test 7's requests in the list.
    tool.clearReceived();
    ASSERT_EQ(run.RunProductionTest(7), ProductionTest::Passed);
    // The motor commands with what happened between them: run right, one reading, stop, run
    // right again for the over-current button, stop.
    std::vector<std::string> seen;
    // Consecutive 0x01 requests collapse into one info entry, so the number of polls while the
    // motor runs does not change the sequence.
    for (const auto& r : tool.receivedRequests()) {
        if (r[0] == 0x71)
            seen.push_back("motor " + std::to_string(r[2]));
        else if (r[0] == 0x01 && (seen.empty() || seen.back() != "info"))
            seen.push_back("info");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"motor 7", "info", "motor 1", "motor 7", "info", "motor 1"}));
    EXPECT_EQ(tool.motorMode(), SimMotorMode::Stop);
}

TEST_F(EolFixture, MotorRightFailuresLeaveTheMotorStopped)
{
    // A refused motor command gives PR, a status read that fails while the motor runs gives RS;
    // either ends test 7 at the Hall row.
    const std::pair<SimBoardFault, const char*> cases[] = {
        {SimBoardFault::MotorRefused, "FEHLER (PR)"},
        {SimBoardFault::InfoFailsUnderLoad, "FEHLER (RS)"},
    };
    for (const auto& [fault, verdict] : cases) {
        SCOPED_TRACE(verdict);
        tool.board().clearFaults();
        tool.board().setFault(fault);
        ASSERT_EQ(run.RunProductionTest(7), ProductionTest::Failed);
        EXPECT_EQ(grid.row(EolRow::Hall)[2], QString::fromLatin1(verdict));
        EXPECT_EQ(grid.colour(EolRow::Hall), EolColour::Red);
        // The two later rows of test 7 stay empty because the test stops at the Hall row.
        EXPECT_TRUE(grid.rowEmpty(EolRow::Inorm));
        EXPECT_TRUE(grid.rowEmpty(EolRow::Imax));
        tool.board().clearFaults();
        EXPECT_EQ(tool.motorMode(), SimMotorMode::Stop) << "the end of a failed run stops the motor";
    }
    // The over-current question is never reached, so the box never opens.
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(EolFixture, ClockTestCountsTwoSecondsAcrossTheMinute)
{
    // The set cell counts plain differences of the seconds, so it goes negative across the minute.
    struct Case {
        int startSecond;
        int endSecond;
        // Every distinct text of the clock row's set cell, in order; repeats of the same text are
        // recorded once by the grid.
        std::vector<QString> soll;
    } cases[] = {
        {0, 2, {"---", "Test (0)", "Test (1)", "Test (2)", "---"}},
        {58, 0, {"---", "Test (0)", "Test (1)", "Test (-58)", "---"}},
        {59, 1, {"---", "Test (0)", "Test (-59)", "Test (-58)", "---"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startSecond);
        grid.rtcSoll.clear();
        // The board's clock starts at the case's second while the fake clock runs on from where it
        // stands.
        tool.setToolDateTime(QDateTime(QDate(2026, 12, 10), QTime(10, 0, c.startSecond)));
        const std::uint64_t start = clock.tickMs();
        ASSERT_EQ(run.RunProductionTest(4), ProductionTest::Passed);
        const std::uint64_t took = clock.tickMs() - start;
        // The wait lasts two seconds of clock time, with less than 100 ms of slack.
        EXPECT_GE(took, 2000u);
        EXPECT_LT(took, 2100u);
        // From second 58 the cell shows 58-58=0, 59-58=1, then 0-58=-58, and the wait still ends
        // there, so the shown difference is not what ends the test.
        EXPECT_EQ(grid.rtcSoll, c.soll);
        // The board's own clock has moved on by exactly two seconds.
        EXPECT_EQ(tool.toolDateTime().time().second(), c.endSecond);
        EXPECT_EQ(grid.row(EolRow::Rtc), (Row{"---", "---", Ok}));
        // Every call is recorded, not only changes, so the final false of the run appears even
        // though the button was already disabled.
        EXPECT_EQ(grid.abortChanges, (std::vector<bool>{true, false, false})) << "enabled for the wait only";
        // Cleared so each case sees only the calls of its own run.
        grid.abortChanges.clear();
    }
}

// Tests 2 and 4 wait on the board; the operator's abort ends the wait as a failure, in a single
// test and in a full run alike.
TEST_F(EolFixture, AbortEndsTheWaitsForButtonAndClock)
{
    struct Case {
        int test;
        SimBoardFault fault;
        EolRow row;
        const char* sollAtAbort;
    } cases[] = {
        {2, SimBoardFault::ButtonNeverReleased, EolRow::Taster, "Taster lösen"},
        {2, SimBoardFault::ButtonNeverPressed, EolRow::Taster, "Taster betätigen"},
        {4, SimBoardFault::ClockStopped, EolRow::Rtc, "Test (0)"},
        {ProductionTest::AllTests, SimBoardFault::ButtonNeverReleased, EolRow::Taster, "Taster lösen"},
        {ProductionTest::AllTests, SimBoardFault::ClockStopped, EolRow::Rtc, "Test (0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.test << " " << c.sollAtAbort);
        tool.board().clearFaults();
        // The button starts released, so the fault alone decides where the wait hangs.
        tool.info().ButtonState = 0;
        tool.board().setFault(c.fault);
        int passes = 0;
        bool enabledWhenClicked = false;
        // onWait runs on every pass of a wait loop, which lets the test act as the operator from
        // inside the run.
        run.onWait = [&] {
            // Three seconds of waiting, then the operator gives up.
            if (grid.abortEnabled && ++passes == 300) {
                enabledWhenClicked = true;
                run.BtnAbbruchClick();
            }
        };
        ASSERT_EQ(run.RunProductionTest(c.test), ProductionTest::Failed);
        // The hook is removed so the clean run below cannot be aborted.
        run.onWait = nullptr;
        EXPECT_TRUE(enabledWhenClicked);
        // The set cell still shows the step the wait was stuck in: releasing the button, pressing
        // it, or the clock's first count.
        EXPECT_EQ(grid.row(c.row)[0], QString::fromUtf8(c.sollAtAbort));
        EXPECT_EQ(grid.row(c.row)[2], Fehler);
        EXPECT_EQ(grid.colour(c.row), EolColour::Red);
        EXPECT_FALSE(grid.abortEnabled) << "disabled again when the wait ends";
        EXPECT_TRUE(grid.rowEmpty(EolRow::Ubatt)) << "later tests do not run";
        // The abort flag stays set after a run that was aborted.
        EXPECT_TRUE(abortRequested);
        // The next run starts with the flag cleared.
        tool.board().clearFaults();
        tool.info().ButtonState = 0;
        // A clean test 4 then passes, which also shows that starting a run clears the flag.
        ASSERT_EQ(run.RunProductionTest(4), ProductionTest::Passed);
        EXPECT_FALSE(abortRequested);
    }
}

TEST_F(EolFixture, AbortIsOfferedOnlyDuringTheTwoWaits)
{
    prompts.answerYes();
    prompts.answerYes();
    // An empty verdict in the button row means the button wait is still going; once it holds a
    // verdict, an enabled abort belongs to the clock wait.
    std::vector<std::pair<bool, QString>> seen;  // abort enabled, row of the wait it was seen in
    run.onWait = [&] {
        if (grid.abortEnabled)
            seen.emplace_back(true, grid.row(EolRow::Taster)[2].isEmpty() ? QStringLiteral("Taster") : QStringLiteral("Echtzeituhr"));
    };
    ASSERT_EQ(run.RunProductionTest(ProductionTest::AllTests), ProductionTest::Passed);
    // Enabled and disabled around the button wait, again around the clock wait, then one more
    // disable as the run ends.
    EXPECT_EQ(grid.abortChanges, (std::vector<bool>{true, false, true, false, false}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().second, QStringLiteral("Taster"));
    EXPECT_EQ(seen.back().second, QStringLiteral("Echtzeituhr"));
}

// A "no" ends the run at that row; whatever the row, the board is left with motor and LEDs off.
TEST_F(EolFixture, NoAnswerFailsItsRowAndEndsTheRunQuietly)
{
    struct Case {
        const char* name;
        std::function<void(EolFixture&)> script;
        EolRow row;
    } cases[] = {
        {"LEDs", [](EolFixture& f) { f.box.script.push_back({EolQuestionBox::No, 800}); }, EolRow::Led},
        {"raised current",
         [](EolFixture& f) {
             // The first box is the LED question and is passed; the second, the over-current
             // question, is refused after three seconds.
             f.box.script.push_back({EolQuestionBox::Yes, 600});
             f.box.script.push_back({EolQuestionBox::No, 3000});
         },
         EolRow::Imax},
        {"motor left",
         [](EolFixture& f) {
             // Both boxes pass, then the first blocking question, whether the motor runs, is
             // refused.
             f.box.script.push_back({EolQuestionBox::Yes, 600});
             f.box.script.push_back({EolQuestionBox::Yes, 2000});
             f.prompts.answerNo();
         },
         EolRow::MotorLinks},
        {"standby",
         [](EolFixture& f) {
             f.prompts.answerYes();
             f.prompts.answerNo();
         },
         EolRow::Standby},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Box answers left over from the previous case would answer this case's boxes, so the
        // script starts empty.
        box.script.clear();
        c.script(*this);
        ASSERT_EQ(run.RunProductionTest(ProductionTest::AllTests), ProductionTest::Failed);
        EXPECT_EQ(grid.row(c.row)[2], Fehler);
        EXPECT_EQ(grid.colour(c.row), EolColour::Red);
        // Rows are checked from the failing one to the end, which relies on row order matching the
        // order the run visits them.
        for (int r = static_cast<int>(c.row) + 1; r < EolRowCount; ++r)
            EXPECT_TRUE(grid.rowEmpty(static_cast<EolRow>(r))) << eolRowCaption(static_cast<EolRow>(r)).toStdString();
        EXPECT_EQ(tool.motorMode(), SimMotorMode::Stop);
        EXPECT_EQ(tool.ledStates(), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
        EXPECT_EQ(box.open, 0);
        // Every queued answer was used, so no question is left unasked before the failing row.
        EXPECT_TRUE(prompts.scriptDone());
        prompts.clear();
    }
}

// The window closing (or an interrupt outside the two waits) ends the run at its next wait.
TEST_F(EolFixture, CancelClosesTheBoxAndStopsTheBoard)
{
    struct Case {
        const char* name;
        int test;
        EolRow row;
    } cases[] = {{"blinking LEDs", 1, EolRow::Led}, {"raised current", 7, EolRow::Imax}, {"clock", 4, EolRow::Rtc}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box.script.clear();
        // Both box answers come only after 100000 ms of clock time, so no box is answered before
        // the cancel arrives.
        box.script.push_back({EolQuestionBox::Yes, 100000});
        box.script.push_back({EolQuestionBox::Yes, 100000});
        int passes = 0;
        bool motorRanAtCancel = false;
        run.onWait = [&] {
            // The cancel is requested on the 50th pass of whatever wait is running.
            if (++passes == 50) {
                // Only test 7 has the motor running while its box is open; the LED and clock waits
                // happen with it stopped.
                motorRanAtCancel = tool.motorMode() != SimMotorMode::Stop;
                run.requestCancel();
            }
        };
        ASSERT_EQ(run.RunProductionTest(c.test), ProductionTest::Failed);
        run.onWait = nullptr;
        EXPECT_EQ(grid.row(c.row)[2], Fehler);
        EXPECT_EQ(box.open, 0);
        EXPECT_EQ(motorRanAtCancel, c.test == 7);
        EXPECT_EQ(tool.motorMode(), SimMotorMode::Stop);
        EXPECT_EQ(tool.ledStates(), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
        // The run is no longer marked as running once it has returned.
        EXPECT_FALSE(run.running());
    }
}

// Status reads that fail leave the previous reply, and the test judges that: a run starts from zeros.
TEST_F(EolFixture, FailedStatusReadJudgesThePreviousReply)
{
    // Every status read fails, so the reply buffer keeps what it held when the run started.
    tool.injectFailure(SimFailure::FailureReply, 0x01, SimForever);
    ASSERT_EQ(run.RunProductionTest(5), ProductionTest::Failed);
    // The previous reply is all zeros, so the battery reads 0.0V and fails.
    EXPECT_EQ(grid.row(EolRow::Ubatt), (Row{"15.0V .. 17.0V", "0.0V", Fehler}));
}

TEST_F(EolFixture, NumbersOutsideTheNineRunNothing)
{
    // Test numbers run from 1 to 9; values on either side are refused before anything is sent to
    // the board.
    for (int n : {-1, 10}) {
        EXPECT_EQ(run.RunProductionTest(n), ProductionTest::Failed);
        EXPECT_TRUE(tool.receivedRequests().empty());
    }
}

}  // namespace
