// The verdict rule over band edges, missing bands and flag combinations, and the curve features
// the archive stores beside each cycle.
#include "archive/CurveFeatures.h"
#include "archive/Verdict.h"
#include "tests/curves/CycleFixture.h"

#include <gtest/gtest.h>

namespace {

// Each row gives the four band edges passed to CycleFixture::bands after the red limit 80, then
// the peak sample and the raw error and warning flag bytes. Rows with zero at both ends of a band
// expect the rule to treat that band as absent. When all four edges are zero, the expected verdict
// is Unknown, even with a warning bit set or only the upper ends given.
struct VerdictCase {
    const char* name;
    std::uint8_t yellowFrom, greenFrom, greenTo, yellowTo;
    int peak;
    std::uint8_t errors, warnings;
    Verdict expected;
};

// Yellow 90..130 around green 100..120, red from 80: the bands of a typical tool.
const VerdictCase Cases[] = {
    {"green lower edge", 90, 100, 120, 130, 100, 0, 0, Verdict::Ok},
    {"green upper edge", 90, 100, 120, 130, 120, 0, 0, Verdict::Ok},
    {"green middle", 90, 100, 120, 130, 110, 0, 0, Verdict::Ok},
    {"one below green is yellow", 90, 100, 120, 130, 99, 0, 0, Verdict::Check},
    {"one above green is yellow", 90, 100, 120, 130, 121, 0, 0, Verdict::Check},
    {"yellow lower edge", 90, 100, 120, 130, 90, 0, 0, Verdict::Check},
    {"yellow upper edge", 90, 100, 120, 130, 130, 0, 0, Verdict::Check},
    {"one below yellow", 90, 100, 120, 130, 89, 0, 0, Verdict::NotOk},
    {"one above yellow", 90, 100, 120, 130, 131, 0, 0, Verdict::NotOk},
    {"above the plot", 90, 100, 120, 130, 200, 0, 0, Verdict::NotOk},
    {"flat curve", 90, 100, 120, 130, 0, 0, 0, Verdict::NotOk},
    {"green with a warning bit", 90, 100, 120, 130, 110, 0, 0x02, Verdict::Check},
    {"green with an unnamed warning bit", 90, 100, 120, 130, 110, 0, 0x40, Verdict::Check},
    {"yellow with a warning bit", 90, 100, 120, 130, 95, 0, 0x01, Verdict::Check},
    {"green with an error bit", 90, 100, 120, 130, 110, 0x01, 0, Verdict::NotOk},
    {"error and warning", 90, 100, 120, 130, 110, 0x80, 0x10, Verdict::NotOk},
    {"error bit without bands", 0, 0, 0, 0, 110, 0x04, 0, Verdict::NotOk},
    {"no bands", 0, 0, 0, 0, 110, 0, 0, Verdict::Unknown},
    {"no bands, warning", 0, 0, 0, 0, 110, 0, 0x01, Verdict::Unknown},
    {"no bands, limits without their lower ends", 0, 0, 120, 130, 110, 0, 0, Verdict::Unknown},
    {"green only, inside", 0, 100, 120, 0, 100, 0, 0, Verdict::Ok},
    {"green only, outside", 0, 100, 120, 0, 95, 0, 0, Verdict::NotOk},
    {"yellow only, inside", 90, 0, 0, 130, 110, 0, 0, Verdict::Check},
    {"yellow only, outside", 90, 0, 0, 130, 140, 0, 0, Verdict::NotOk},
    {"inverted green is never inside", 90, 120, 100, 130, 110, 0, 0, Verdict::Check},
};

// Makes gtest print only the case name when a parameter is reported, instead of dumping the
// struct's raw bytes.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class VerdictRule : public testing::TestWithParam<VerdictCase> {};

// The same case must give the same verdict through both entry points. judgeCycleFile must also
// return a value for every well-formed fixture file here.
TEST_P(VerdictRule, JudgesTheFilesPeakAgainstItsBands)
{
    const VerdictCase& c = GetParam();
    CycleFixture f;
    // 80 is the red limit that the bands comment above names. The flag bytes are written raw, so
    // unnamed bits such as 0x40 and 0x80 reach the rule as well.
    f.bands(80, c.yellowFrom, c.greenFrom, c.greenTo, c.yellowTo)
        .u8(CycleOffset::ErrorFlags, c.errors)
        .u8(CycleOffset::WarningFlags, c.warnings);
    // peak is the highest sample only when it is at least 30. For the "flat curve" row (peak 0)
    // the curve still reaches 30, which lies below yellow 90, so NotOk is expected.
    f.samples({0, 0, 10, 30, c.peak / 2, c.peak, c.peak / 3, 0});
    EXPECT_EQ(judgeCycle(f.bytes), c.expected);
    const auto judged = judgeCycleFile(f.bytes);
    ASSERT_TRUE(judged.has_value());
    EXPECT_EQ(judged->verdict, c.expected);
}

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_'. For example, "one below green is yellow" becomes "one_below_green_is_yellow". The
// cast to unsigned char keeps isalnum defined for non-ASCII bytes. Names must stay distinct after
// this replacement.
INSTANTIATE_TEST_SUITE_P(Cases, VerdictRule, testing::ValuesIn(Cases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(Verdict, AFileThatIsNotACycleIsUnknown)
{
    CycleFixture good;
    good.bands(80, 90, 100, 120, 130).samples({0, 50, 110, 0});
    auto badSignature = good.bytes;
    // Changes one byte of an otherwise valid file. All three damaged copies below differ from
    // "good" in exactly one way.
    badSignature[1] = 0x02;
    auto version3 = good.bytes;
    // Writes 3 into the byte after the FormatVersion offset, leaving everything else of the good
    // file intact.
    version3[CycleOffset::FormatVersion + 1] = 3;
    // Only the first 63 bytes are kept. judgeCycle must answer Unknown and judgeCycleFile must
    // give no value for this file.
    const std::vector<std::uint8_t> shortFile(good.bytes.begin(), good.bytes.begin() + 63);

    EXPECT_EQ(judgeCycle(good.bytes), Verdict::Ok);
    EXPECT_EQ(judgeCycle(badSignature), Verdict::Unknown);
    EXPECT_EQ(judgeCycle(version3), Verdict::Unknown);
    EXPECT_EQ(judgeCycle(shortFile), Verdict::Unknown);
    EXPECT_FALSE(judgeCycleFile(shortFile).has_value());
    EXPECT_FALSE(curveFeatures(badSignature).has_value());
}

TEST(Verdict, APeakBeyondTheReadBufferIsNotSeen)
{
    CycleFixture f;
    f.bands(80, 90, 100, 120, 130);
    // Sample count chosen so that the header plus these samples fills exactly CycleFileMaxSize.
    // Any sample appended afterwards lies beyond that size.
    std::vector<std::uint8_t> s(CycleFileMaxSize - CycleHeaderSize, 0);
    s[10] = 110;
    s.push_back(250);  // byte 4961: past what a transfer can deliver
    f.samples(s);
    // The 250 past the limit is ignored, so the peak stays the 110 at index 10, which lies in
    // green.
    EXPECT_EQ(curvePeak(f.bytes), 110);
    EXPECT_EQ(judgeCycle(f.bytes), Verdict::Ok);
}

TEST(Verdict, CsvWordsRoundTripAndUnknownWordsAreRefused)
{
    // Every verdict's CSV word must parse back to the same verdict. Word matching is exact: "OK"
    // in upper case and the empty string are both refused.
    for (Verdict v : {Verdict::Ok, Verdict::Check, Verdict::NotOk, Verdict::Unknown})
        EXPECT_EQ(verdictFromCsvWord(QString::fromLatin1(verdictCsvWord(v))), v);
    EXPECT_STREQ(verdictCsvWord(Verdict::NotOk), "not ok");
    EXPECT_FALSE(verdictFromCsvWord(u"OK").has_value());
    EXPECT_FALSE(verdictFromCsvWord(u"").has_value());
    // The second argument selects the wording. The expectations fix only these pairs, and for Ok
    // the value 99 must give the same text as 0.
    EXPECT_EQ(verdictText(Verdict::NotOk, 0), QString::fromUtf8("n.i.O."));
    EXPECT_EQ(verdictText(Verdict::Check, 1), QString::fromUtf8("check"));
    EXPECT_EQ(verdictText(Verdict::Ok, 99), verdictText(Verdict::Ok, 0));
}

// Worked numbers: interval 20 ms, start at sample 1, last 120 at sample 8, so rise = 7 × 20 = 140
// ms. Rate = (120 − 5) × 1000 / 140 ≈ 821.4 per second, from the start sample's value 5 up to the
// peak. The header fields pass through as given: 184 is read as 18.4, and raw 502 is expected to
// read as −10.
TEST(CurveFeatures, RiseTimeRunsFromTheChartsStartMarkerToTheLastHighestSample)
{
    CycleFixture f;
    f.u8(CycleOffset::SampleIntervalMs, 20)
        .u8(CycleOffset::RevolutionTimeMs, 7)
        .u8(CycleOffset::BatteryVoltage10, 184)
        .be16(CycleOffset::ChipTemp, 502);
    // start marker at sample 1 (the sample before the first rising step), peak 120 last reached at sample 8
    f.samples({5, 5, 5, 7, 9, 30, 60, 120, 120, 40, 0});
    const auto features = curveFeatures(f.bytes);
    ASSERT_TRUE(features.has_value());
    EXPECT_EQ(features->peak, 120);
    ASSERT_TRUE(features->riseMs.has_value());
    EXPECT_EQ(*features->riseMs, (8 - 1) * 20);
    EXPECT_DOUBLE_EQ(*features->riseRate, (120 - 5) * 1000.0 / 140);
    EXPECT_EQ(features->revolutionMs, 7);
    EXPECT_DOUBLE_EQ(features->voltage, 18.4);
    EXPECT_EQ(features->temperature, -10);
}

// Each row must still produce features with the right peak, but neither riseMs nor riseRate. Rows
// cover an empty curve, an all-zero curve, a rise that would start before sample 0, single-step
// creep, and a zero sample interval.
TEST(CurveFeatures, NoRiseTimeWithoutARiseOrSampleInterval)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> samples;
        std::uint8_t interval;
        int peak;
    };
    const Case cases[] = {
        {"no samples", {}, 10, 0},
        {"all zero", {0, 0, 0, 0}, 10, 0},
        {"rise at the very first sample only", {1, 2, 3, 9, 9, 0}, 10, 9},
        {"slow creep", {10, 11, 11, 12, 12, 13, 0}, 10, 13},
        {"no sample interval", {5, 5, 5, 7, 9, 30, 60, 0}, 0, 60},
    };
    // A plain loop over the table. The trailing "<< c.name" tags each failure with its row.
    for (const Case& c : cases) {
        CycleFixture f;
        f.u8(CycleOffset::SampleIntervalMs, c.interval).samples(c.samples);
        const auto features = curveFeatures(f.bytes);
        ASSERT_TRUE(features.has_value()) << c.name;
        EXPECT_EQ(features->peak, c.peak) << c.name;
        EXPECT_FALSE(features->riseMs.has_value()) << c.name;
        EXPECT_FALSE(features->riseRate.has_value()) << c.name;
    }
}

TEST(CurveFeatures, ASingleDropoutDoesNotMoveTheStart)
{
    CycleFixture f;
    // No interval is set here, so the fixture's own default applies, which the expectation below
    // takes as 10 ms.
    f.samples({5, 5, 5, 0, 9, 30, 60, 100, 0});  // the zero is filled with 7 before the search
    const auto features = curveFeatures(f.bytes);
    ASSERT_TRUE(features && features->riseMs);
    // The start stays at sample 1 and the peak 100 sits at sample 7: (7 − 1) × 10 = 60 ms.
    EXPECT_EQ(*features->riseMs, (7 - 1) * 10);
}

}  // namespace
