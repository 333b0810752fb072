// Both calibrations: forces in newtons for the calibration run, and the two-point sensor calibration.
#include "service/Calibration.h"

#include "texts/Texte.h"
#include "link/Usbhidinterface.h"
#include "params/ParameterConversions.h"
#include "tests/params/ParameterSetFakeAccess.h"
#include "tests/support/ScriptedHidPlatform.h"
#include "tests/support/ScriptedPrompts.h"

#include <gtest/gtest.h>
#include <limits>

namespace {
// Each test builds a fresh fixture: a scripted tool on the HID link, a fake clock, scripted
// prompts and a fake parameter-block store. The store's tool block starts with counts 111 and
// 2222, which the ended attempts check afterwards.
struct Fixture {
    ScriptedHidPlatform hid = ScriptedHidPlatform::withTool();
    FakeClock clock;
    TUsbHidInterface link{hid, clock};
    ScriptedPrompts prompts;
    FakeBlockAccess access;

    Fixture()
    {
        hid.echo = true;
        // EXPECT rather than ASSERT: a failed open is reported, but the constructor still finishes
        // and the test then fails on its own checks.
        EXPECT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
        access.tool.LayoutVersion = 3;
        access.tool.Flags = 1;
        // A piston diameter of 40 mm is what turns a typed 88 kN into about 700.28 bar in the
        // sensor tests.
        access.tool.Kolbendurchmesser = 40;
        // These are the before-values. Every ended attempt must leave CntDs1000bar at 2222, and
        // CntDs0bar stays at 111 only when the first reading failed.
        access.tool.CntDs0bar = 111;
        access.tool.CntDs1000bar = 2222;
    }
    // A status reply whose pressure-sensor count (bytes 23..24) is count.
    void status(std::uint16_t count)
    {
        // Replies are queued in call order, so the first status call answers the zero-pressure
        // reading and the second the reading under load. The count goes in big-endian: 400 is
        // 0x0190, so p[23] is 0x01 and p[24] is 0x90.
        Payload p{};
        p[0] = 0x01;
        p[23] = static_cast<std::uint8_t>(count >> 8);
        p[24] = static_cast<std::uint8_t>(count & 0xFF);
        hid.replyPayload(p);
    }
    // A reply that the link treats as a failed status read, as the cases with firstReadFails show.
    void statusFails() { hid.reply({0x7F, 0x02}); }
};
}  // namespace

// Forces are typed in kN with a dot and come out as whole newtons: 45.5 gives 45500. " 87.9999 "
// is trimmed, and 87999.9 N loses its fraction, giving 87999.
TEST(CalibrationRun, ForcesInNewtons)
{
    const struct {
        const char* nominal;
        const char* reached;
        std::optional<CalibrationForces> forces;
    } cases[] = {
        {"45.5", "54.6", CalibrationForces{45500, 54600}},
        {"0", "0", CalibrationForces{0, 0}},  // the 120 % option
        {"88", " 87.9999 ", CalibrationForces{88000, 87999}},
        {"", "54.6", std::nullopt},
        {"45.5", "", std::nullopt},
        {"45,5", "54.6", std::nullopt},  // the comma is replaced when the edit is left, not here
        {"abc", "1", std::nullopt},
        {"5000000", "1", std::nullopt},  // more newtons than 32 bits hold
        {"-1", "1", std::nullopt},       // would reach the tool as 4294966296 N
        {"45.5", "-0.001", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.nominal) + " / " + c.reached);
        const auto f = calibrationRunForces(QString::fromLatin1(c.nominal), QString::fromLatin1(c.reached));
        // ASSERT, so a case expected to fail never reads an empty result below.
        ASSERT_EQ(f.has_value(), c.forces.has_value());
        if (f) {
            EXPECT_EQ(f->nominal, c.forces->nominal);
            EXPECT_EQ(f->calibration, c.forces->calibration);
        }
    }
}

TEST(CalibrationRun, AcceptSendsBothForcesOrRefusesWithAMessage)
{
    Fixture f;
    // Both forces go out in one 0x53 request, nominal first, each as four big-endian bytes: 45500
    // is 0x0000B1BC and 54600 is 0x0000D548.
    EXPECT_TRUE(acceptCalibrationRun(f.link, f.prompts, QStringLiteral("45.5"), QStringLiteral("54.6")));
    ASSERT_EQ(f.hid.written.size(), 1u);
    const Payload& p = f.hid.written[0];
    EXPECT_EQ(p[0], 0x53);
    EXPECT_EQ((std::vector<int>{p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]}),
              (std::vector<int>{0x00, 0x00, 0xB1, 0xBC, 0x00, 0x00, 0xD5, 0x48}));
    EXPECT_TRUE(f.prompts.shown().empty());

    // An empty nominal force sends nothing more, so there is still one write, and shows exactly
    // one message.
    EXPECT_FALSE(acceptCalibrationRun(f.link, f.prompts, QString(), QStringLiteral("54.6")));
    EXPECT_EQ(f.hid.written.size(), 1u);
    ASSERT_EQ(f.prompts.messages().size(), 1u);
    EXPECT_EQ(f.prompts.messages()[0].caption, QStringLiteral("Info"));
    EXPECT_EQ(f.prompts.messages()[0].text, QStringLiteral("Daten ungültig!"));
    EXPECT_EQ(f.prompts.messages()[0].icon, PromptIcon::Exclamation);
}

// The sensor line through (0 bar, first count) and (pressure, second count) is extended to 1000
// bar: 400 + 2000 × 1000 / 700.28 ≈ 3256. Equal readings give a flat line at 400, and a falling
// pair gives 2400 − 2856 = −456.
TEST(SensorCalibration, StraightLineThroughBothReadings)
{
    // The worked example: 88 kN on a 40 mm piston is 700.28 bar.
    const float p = calibrationPressure(QStringLiteral("88"), 40);
    // 88000 N over π × 20² ≈ 1256.64 mm² is 70.028 N/mm², and 1 N/mm² is 10 bar.
    EXPECT_NEAR(p, 700.28f, 0.01f);
    EXPECT_EQ(sensorCount1000bar(400, 2400, p), std::optional<std::uint16_t>(3256));
    EXPECT_EQ(sensorCount1000bar(400, 400, p), std::optional<std::uint16_t>(400));
    // A reading that falls under pressure gives a negative count, kept as its low 16 bits.
    EXPECT_EQ(sensorCount1000bar(2400, 400, p), std::optional<std::uint16_t>(static_cast<std::uint16_t>(-456)));
    // A pressure so small that the line leaves every integer range: no result rather than garbage.
    EXPECT_EQ(sensorCount1000bar(0, 60000, std::numeric_limits<float>::denorm_min()), std::nullopt);
    // A pressure of 1e-30 bar makes the slope, and so the count at 1000 bar, far too large for any
    // integer type, just as the denormal case does.
    EXPECT_EQ(sensorCount1000bar(0, 60000, 1e-30f), std::nullopt);
}

// A comma is accepted as the decimal sign here, unlike in calibrationRunForces. Any unusable
// answer, or a zero diameter, yields pressure 0 instead of an error.
TEST(SensorCalibration, TypedForceToPressure)
{
    const struct {
        std::optional<QString> answer;
        std::uint8_t diameter;
        bool zero;
    } cases[] = {
        {QStringLiteral("88"), 40, false},
        {QStringLiteral("88,0"), 40, false},
        {std::nullopt, 40, true},  // cancelled
        {QString(), 40, true},
        {QStringLiteral("0"), 40, true},
        {QStringLiteral("abc"), 40, true},
        {QStringLiteral("nan"), 40, true},
        {QStringLiteral("1e300"), 40, true},
        {QStringLiteral("88"), 0, true},  // no piston area
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.answer ? c.answer->toStdString() : std::string("(cancelled)")) + " / " + std::to_string(c.diameter));
        const float p = calibrationPressure(c.answer, c.diameter);
        if (c.zero)
            EXPECT_EQ(p, 0.0f);
        else
            EXPECT_NEAR(p, 700.28f, 0.01f);
    }
}

// The order is: block read, zero reading (400), force prompt, loaded reading (2400), then one
// block write carrying both counts.
TEST(SensorCalibration, CompletedAttemptWritesBothCounts)
{
    Fixture f;
    f.status(400);
    f.status(2400);
    f.prompts.answerInput(QStringLiteral("88"));
    EXPECT_EQ(runSensorCalibration(f.access, f.link, f.prompts, LangEnglish), SensorCalibrationResult::Written);
    EXPECT_EQ(f.access.calls, (std::vector<std::string>{"read", "write"}));
    ASSERT_EQ(f.access.written.size(), 1u);
    EXPECT_EQ(f.access.written[0].CntDs0bar, 400);
    EXPECT_EQ(f.access.written[0].CntDs1000bar, 3256);
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    EXPECT_EQ(f.prompts.shown()[0].kind, ScriptedPrompts::Kind::Input);
    EXPECT_EQ(f.prompts.shown()[0].caption, LangText(LangEnglish, 66));
    // The prompt text stays German, with a trailing space, even under LangEnglish; only the
    // caption comes from the language table.
    EXPECT_EQ(f.prompts.shown()[0].text, QStringLiteral("Kalibrierkraft [KN] "));
    EXPECT_EQ(f.prompts.shown()[0].file.fileName, QString());  // empty default
}

// Every case ends with Ended and no block write; the cases differ in how far the attempt got.
TEST(SensorCalibration, AttemptsThatEndWithoutWriting)
{
    const struct {
        const char* name;
        bool firstReadFails;
        bool secondReadFails;
        std::optional<QString> answer;
        std::uint8_t diameter;
        bool asks;
        std::uint16_t cntDs0bar;  // the program's copy afterwards
        bool refuses = false;     // the typed force is named in a message
    } cases[] = {
        {"cancelled", false, false, std::nullopt, 40, true, 400},
        {"zero force", false, false, QStringLiteral("0"), 40, true, 400, true},
        {"unparsable force", false, false, QStringLiteral("viel"), 40, true, 400, true},
        {"negative force", false, false, QStringLiteral("-88"), 40, true, 400, true},
        {"no piston", false, false, QStringLiteral("88"), 0, true, 400},
        {"second read fails", false, true, QStringLiteral("88"), 40, true, 400},
        {"first read fails", true, false, QStringLiteral("88"), 40, false, 111},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // A diameter of 0 gives no piston area, so pressure 0 ends the attempt without a message.
        f.access.tool.Kolbendurchmesser = c.diameter;
        if (c.firstReadFails) {
            f.statusFails();
        } else {
            f.status(400);
            if (c.secondReadFails)
                f.statusFails();
            else
                f.status(2400);
        }
        f.prompts.answerInput(c.answer);
        EXPECT_EQ(runSensorCalibration(f.access, f.link, f.prompts, LangGerman), SensorCalibrationResult::Ended);
        EXPECT_TRUE(f.access.written.empty());
        // A successful first reading already lands in the program's copy (400) even though nothing
        // is written. A failed first reading leaves 111 and shows no prompt, so the prompt comes
        // after the first reading and before the second.
        EXPECT_EQ(f.access.current.CntDs0bar, c.cntDs0bar);
        EXPECT_EQ(f.access.current.CntDs1000bar, 2222);
        // One input prompt whenever the first reading worked, plus one message for a refused
        // force. Cancelling and a zero diameter end silently.
        EXPECT_EQ(f.prompts.shown().size(), (c.asks ? 1u : 0u) + (c.refuses ? 1u : 0u));
        if (c.refuses) {
            // The refusal message names the field, the exact typed text and the allowed range from
            // 0 to forceRange(40).maximum.
            EXPECT_EQ(f.prompts.messages().at(0).text,
                      LangText(LangGerman, TextId::InvalidNumber)
                          .arg(QStringLiteral("Kalibrierkraft [KN]"), *c.answer, QStringLiteral("0"), forceRange(40).maximum));
        }
    }
}

// The parameter block is read before anything else. When that read fails, no HID request goes out
// and no prompt shows, leaving the queued status replies unused.
TEST(SensorCalibration, AFailedBlockReadEndsTheAttemptBeforeAnything)
{
    Fixture f;
    f.access.readFails = true;
    f.status(400);
    f.status(2400);
    f.prompts.answerInput(QStringLiteral("88"));
    EXPECT_EQ(runSensorCalibration(f.access, f.link, f.prompts, LangGerman), SensorCalibrationResult::Ended);
    EXPECT_TRUE(f.access.written.empty());
    EXPECT_TRUE(f.prompts.shown().empty());
    EXPECT_TRUE(f.hid.written.empty());
}

// A closed link ends at once with NotConnected, before even the parameter block is read.
TEST(SensorCalibration, NothingHappensWithoutATool)
{
    Fixture f;
    f.link.Close();
    EXPECT_EQ(runSensorCalibration(f.access, f.link, f.prompts, LangGerman), SensorCalibrationResult::NotConnected);
    EXPECT_TRUE(f.access.calls.empty());
    EXPECT_TRUE(f.prompts.shown().empty());
    EXPECT_TRUE(f.hid.written.empty());
}
