// pressdiag-cli eol-test against the simulated board, as a production line runs it: answers on
// stdin, result rows on stdout, exit status for the script.
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

// exitCode stays -1 when the program does not start, runs past the timeout or is ended by a
// signal. rows holds the non-empty stdout lines: one tab-separated result row per test, then the
// closing message if there is one.
struct EolRun {
    int exitCode = -1;
    QStringList rows;  // stdout lines
    QString err;
};

// Writes all the answers at once and, by default, then closes stdin. A question the input leaves
// unanswered therefore reads end of input, which the program takes as no (see the "end of input is
// no" case).
EolRun eol(const QStringList& args, const QByteArray& input, bool closeInput = true)
{
    QProcess p;
    p.start(QStringLiteral(PRESSDIAG_CLI), args);
    EolRun r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    if (closeInput)
        p.closeWriteChannel();
    // Real time: the clock test waits for the board's seconds to reach their target, and a poll
    // that a busy machine delays past it waits for the next minute's turn, so allow two minutes.
    if (!p.waitForFinished(150000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash is stored as -1, so it can never equal an expected 0, 1 or 2.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // SkipEmptyParts drops the empty piece after the final newline, so rows holds only real lines.
    r.rows = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Printed only after a full run that passes; a single test or a failure ends without it.
const QString Closing = QStringLiteral("Prüfung erfolgreich beendet.");

TEST(CliEol, FullRunWithYesAnswersPassesAndPrintsEveryRow)
{
    // Ten "y" lines cover every question of a full run, so none of them meets end of input.
    const EolRun r = eol({"--simulate", "eol-test"}, QByteArray("y\n").repeated(10));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Captions in run order, eleven in all: row i belongs to captions[i], and rows[11] is the
    // closing message.
    const QStringList captions = {"LEDs",        "Taster",     "SD-Karte",           "Echtzeituhr",
                                  "Ubatt",       "Temperatursensor", "Hall-Sensor", "Motorstrom",
                                  "Motorstrom (erhöht)", "Motor links", "Standby"};
    ASSERT_GE(r.rows.size(), captions.size() + 1);
    for (int i = 0; i < captions.size(); ++i) {
        // Four fields: caption, limits, measured value and verdict; tests answered by a question
        // show "---" in both middle fields.
        const QStringList fields = r.rows[i].split('\t');
        ASSERT_EQ(fields.size(), 4) << r.rows[i].toStdString();
        EXPECT_EQ(fields[0], captions[i]);
        EXPECT_EQ(fields[3], QStringLiteral("ok")) << r.rows[i].toStdString();
    }
    // rows[6] is the seventh caption; the simulated board's 78 ms lies inside 60 .. 100 ms.
    EXPECT_EQ(r.rows[6], QStringLiteral("Hall-Sensor\t60 .. 100ms\t78ms\tok"));
    EXPECT_TRUE(r.rows[captions.size()].startsWith(Closing));
    // Questions and waits go to stderr.
    for (const char* shown : {"Blinken die LEDs abwechselnd rot/grün?", "Taster: Taster betätigen", "Echtzeituhr: Test (1)",
                              "Überstromtaster", "Läuft der Motor?", "Taste 'Sleep' gedrückt halten."})
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(shown))) << shown;
}

TEST(CliEol, AnswersAndSingleTestsEndWhereTheyShould)
{
    // rows is the complete expected stdout. --test numbers do not follow the caption positions: 5
    // is Ubatt, 8 is Motor links and 9 is Standby.
    struct Case {
        const char* name;
        QStringList args;
        QByteArray input;
        int exitCode;
        QStringList rows;
    } cases[] = {
        {"LEDs answered no", {"--simulate=board", "eol-test"}, "n\n", 1, {"LEDs\t---\t---\tFEHLER"}},
        {"j counts as yes, an unknown answer asks again", {"--simulate=board", "eol-test", "--test", "8"}, "vielleicht\nj\n", 0,
         {"Motor links\t---\t---\tok"}},
        {"end of input is no", {"--simulate=board", "eol-test", "--test", "9"}, "", 1, {"Standby\t---\t---\tFEHLER"}},
        {"battery alone", {"--simulate=board", "eol-test", "--test", "5"}, "", 0, {"Ubatt\t15.0V .. 17.0V\t16.0V\tok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EolRun r = eol(c.args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.rows, c.rows) << "no closing message after a single test or a failure";
    }
}

TEST(CliEol, UsageErrorsExitWithTwo)
{
    // 0 and 10 lie outside the accepted test numbers; "x" and a missing value are not numbers, and
    // --fast is an unknown option.
    for (const QStringList& args : {QStringList{"--test", "0"}, QStringList{"--test", "10"}, QStringList{"--test", "x"},
                                    QStringList{"--test"}, QStringList{"--fast"}}) {
        const EolRun r = eol(QStringList{"--simulate", "eol-test"} + args, "");
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.rows.isEmpty());
    }
}

// The clock test (--test 4) waits in real time for the board's seconds. A SIGINT during that wait
// acts like the abort button: the row fails, the exit status is 1, and the motor and LEDs are
// switched off.
TEST(CliEol, InterruptDuringTheClockWaitIsTheAbortButton)
{
    QProcess p;
    p.start(QStringLiteral(PRESSDIAG_CLI), {"--simulate=board", "eol-test", "--test", "4"});
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray err;
    // Reads stderr for up to 100 × 100 ms until the "Test (" wait has begun, so the signal arrives
    // during the wait and not before it.
    for (int i = 0; i < 100 && !err.contains("Test ("); ++i) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("Test ("));
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Only the caption and the verdict are checked; the middle fields depend on how far the wait
    // had got.
    EXPECT_TRUE(out.startsWith(QStringLiteral("Echtzeituhr\t")) && out.endsWith(QStringLiteral("\tFEHLER\n"))) << out.toStdString();
    // err already holds the output read before the signal; the rest is added to it.
    EXPECT_TRUE(QString::fromUtf8(err + p.readAllStandardError()).contains(QStringLiteral("motor stopped, LEDs off")));
}

TEST(CliEol, InterruptDuringAQuestionEndsTheRun)
{
    QProcess p;
    p.start(QStringLiteral(PRESSDIAG_CLI), {"--simulate=board", "eol-test", "--test", "8"});
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray err;
    for (int i = 0; i < 100 && !err.contains("Motor?"); ++i) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("Motor?"));
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000));
    // NormalExit shows that the program handled the SIGINT itself instead of being ended by it.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("Motor links\t---\t---\tFEHLER\n"));
    EXPECT_TRUE(QString::fromUtf8(err + p.readAllStandardError()).contains(QStringLiteral("motor stopped, LEDs off")));
}

}  // namespace
