// The single- and multi-cycle reports' values and pictures, the multi-cycle report against the
// simulated tool: list order, one read per cycle and report, and what a record shows when a read fails.
#include "curves/MultiCycleReport.h"
#include "curves/SingleCycleReport.h"
#include "link/Usbhidinterface.h"
#include "sim/SimHidPlatform.h"
#include "sim/SimulatedTool.h"
#include "tests/curves/CycleFixture.h"

#include <gtest/gtest.h>

namespace {
// Fixed instant used both by the fixture clock and by every prepare() call, so the dates and times
// a report prints are the same on each run.
const QDateTime Now(QDate(2009, 7, 3), QTime(12, 0, 0));

// Returns the nth object, counting from 0, whose name equals the given one exactly, in the order
// the page placed them; tests pass nth to pick the same object in a later block, e.g. nth 2 is the
// third block's copy.
const report::PlacedObject* placed(const report::PreparedPage& page, const QString& name, int nth = 0)
{
    // nth is decremented only when the name matches, because && skips the decrement otherwise, so
    // objects with other names do not use up the count.
    for (const report::PlacedObject& p : page.objects)
        if (p.object.name == name && nth-- == 0)
            return &p;
    // Reached when the page holds fewer than nth + 1 objects with that name.
    return nullptr;
}
}  // namespace

// Value lookup by object name: the case table shows that differently cased names map to the same
// field, that unknown or empty names give the template's placeholder, and that some rows are left
// empty on purpose.
TEST(SingleCycleReport, ValuesByNameWithoutRegardToCase)
{
    ChartSnapshot s;
    using F = ChartSnapshot::Field;
    // Gives every field a distinct text "f0", "f1", … so that a name mapped to the wrong field
    // shows up as a different index in the failure message.
    for (int f = 0; f < F::FieldCount; ++f)
        s.set(static_cast<F>(f), QStringLiteral("f%1").arg(f));
    // Caption, two comment lines, no picture, no verdict and language index 0.
    SingleCycleReportData d{QStringLiteral("Title (V2.00)"), {QStringLiteral("one"), QStringLiteral("two")}, {}, {}, 0};
    // The comment lines come back joined, each followed by a newline, so {"one", "two"} becomes
    // "one\ntwo\n".
    const std::pair<const char*, QString> cases[] = {
        {"PageCaption", QStringLiteral("Title (V2.00)")},
        {"pagecaption", QStringLiteral("Title (V2.00)")},
        {"Caption", s.get(F::Title)},
        {"CapPresszyklus", s.get(F::CounterCaption)},
        {"LBLPRESSZYKLUS", s.get(F::CounterValue)},
        {"LblDatum", s.get(F::DateValue)},
        {"LblBetriebsstunden", s.get(F::MotorTimeValue)},
        {"CapTemperatur", s.get(F::TemperatureCaption)},
        {"LblAkkuspannung", s.get(F::VoltageValue)},
        {"CapAbschDZ", s.get(F::RevolutionCaption)},
        {"LblAbschDZ", s.get(F::RevolutionValue)},
        {"LblFehler", s.get(F::ErrorValue)},
        {"CapWarnung", s.get(F::WarningCaption)},
        {"LblSn", s.get(F::SerialValue)},
        {"CapVersion", s.get(F::VersionCaption)},
        {"LblVersion", s.get(F::VersionValue)},
        {"CapKommentar", s.get(F::CommentCaption)},
        {"LblKommentar", QStringLiteral("one\ntwo\n")},
        {"CapAbschAW", QString()},  // the template's spelling
        {"LblAbschAW", QString()},
        {"CapBewertung", QString()},  // no cycle judged: an empty row
        {"LblBewertung", QString()},
        {"CapGarantie", QStringLiteral("!!!Nicht definiert!!!")},
        {"", QStringLiteral("!!!Nicht definiert!!!")},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(frxPrintSingleGetValue(QString::fromLatin1(name), s, d), expected) << name;
    // With no comment lines the value is empty rather than a lone newline.
    d.commentLines.clear();
    EXPECT_EQ(frxPrintSingleGetValue(QStringLiteral("LblKommentar"), s, d), QString());
}

// The verdict row: caption and word in the report's language, the mark in the verdict's colour;
// without a verdict the row and its mark stay empty.
TEST(SingleCycleReport, TheVerdictRowShowsTheCycleVerdictInItsLanguageAndColour)
{
    // A default snapshot is enough here, since only the verdict row is checked.
    const ChartSnapshot s;
    // Each case pairs a verdict and language index with the caption, word and mark colour the page
    // must show; index 0 gives German text and 1 English.
    const struct {
        std::optional<Verdict> verdict;
        std::uint32_t lang;
        const char* caption;
        const char* word;
        QColor mark;
    } cases[] = {
        {Verdict::Ok, 0, "Bewertung:", "i.O.", QColor(0, 150, 60)},
        {Verdict::NotOk, 1, "Verdict:", "not ok", QColor(210, 30, 30)},
        {Verdict::Check, 1, "Verdict:", "check", QColor(230, 150, 0)},
        {Verdict::Unknown, 0, "Bewertung:", "unbekannt", QColor(140, 140, 140)},
        {std::nullopt, 1, "", "", QColor()},
    };
    for (const auto& c : cases) {
        // Only the verdict and the language differ between cases; the picture stays null.
        const SingleCycleReportData d{QStringLiteral("Title"), {}, QImage(), c.verdict, c.lang};
        // The report is prepared at Now and must fit on one page.
        const report::PreparedReport out = frxPrintSingle(s, d)->prepare(Now);
        ASSERT_EQ(out.pageCount(), 1);
        const report::PreparedPage& page = out.pages[0];
        EXPECT_EQ(placed(page, QStringLiteral("CapBewertung"))->object.text, QString::fromUtf8(c.caption)) << c.word;
        EXPECT_EQ(placed(page, QStringLiteral("LblBewertung"))->object.text, QString::fromUtf8(c.word));
        // Without a verdict the mark keeps a default, invalid QColor, so no background colour is
        // set.
        EXPECT_EQ(placed(page, QStringLiteral("ShpBewertung"))->object.background, c.mark) << c.word;
        // In the free row between the last measured value and the picture, overlapping neither.
        const QRectF row = placed(page, QStringLiteral("LblBewertung"))->object.geometry;
        // The verdict row must not overlap the object above it (Memo9) or the picture below it.
        EXPECT_FALSE(row.intersects(placed(page, QStringLiteral("Memo9"))->object.geometry));
        EXPECT_FALSE(row.intersects(placed(page, QStringLiteral("Picture"))->object.geometry));
    }
}

// The single-cycle report puts the full-size picture and the snapshot's texts into the named
// template objects.
TEST(SingleCycleReport, OnePageWithTheStrongPictureAndAnEmptyCommentCaptionUntilFilled)
{
    // A default snapshot leaves CommentCaption empty, which Memo25 must show as empty text.
    ChartSnapshot s;  // as at program start: CommentCaption empty
    s.set(ChartSnapshot::CounterValue, QStringLiteral("000123"));
    // A 633 by 281 image filled with red, so any pixel tells whether the bitmap reached the
    // picture object.
    QImage picture(633, 281, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    const SingleCycleReportData d{QStringLiteral("Caption"), {QStringLiteral("checked")}, picture, {}, 0};
    const auto r = frxPrintSingle(s, d);
    const report::PreparedReport out = r->prepare(Now);
    ASSERT_EQ(out.pageCount(), 1);
    const auto* pic = placed(out.pages[0], QStringLiteral("Picture"));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->object.picture.pixelColor(5, 5), QColor(255, 0, 0));
    // The placed picture object is 633 by 281, the same size as the image given.
    EXPECT_EQ(pic->object.geometry.size(), QSizeF(633, 281));
    // Memo11 carries the counter value, Memo25 the comment caption, Memo24 the comment lines each
    // ended by a newline, and Memo9 stays empty with this snapshot.
    EXPECT_EQ(placed(out.pages[0], QStringLiteral("Memo11"))->object.text, QLatin1String("000123"));
    EXPECT_EQ(placed(out.pages[0], QStringLiteral("Memo25"))->object.text, QString());
    EXPECT_EQ(placed(out.pages[0], QStringLiteral("Memo24"))->object.text, QLatin1String("checked\n"));
    EXPECT_EQ(placed(out.pages[0], QStringLiteral("Memo9"))->object.text, QString());

    // Only the object named exactly "Picture" takes the bitmap.
    report::ReportObject other;
    // A picture object named in lower case: the name match is case-sensitive here, unlike the
    // value lookup above, so the bitmap is not set.
    other.kind = report::ObjectKind::Picture;
    other.name = QStringLiteral("picture");
    frxPrintSingleBeforePrint(other, d);
    EXPECT_TRUE(other.picture.isNull());
}

// Multi-cycle report wired to the simulated tool; members are built in declaration order, so the
// link, values, picture and chart exist before report takes them.
class MultiCycleOnSimulatedTool : public ::testing::Test {
protected:
    FakeClock clock{Now};
    SimHidPlatform hid{clock};
    SimulatedTool& tool = hid.addTool(SimScenario::New);
    TUsbHidInterface link{hid, clock};
    ReportValues values;  // lives for the run, across reports
    QImage picture;
    ChartState chart;
    // The report gets the link to read cycles through, the long-lived values and the picture and
    // chart it draws into.
    MultiCycleReport report{link, values, {picture, chart}};

    // Each test starts with cycle recording off and no files on the tool, so only the files a test
    // puts exist; the link must be open before reports run.
    void SetUp() override
    {
        tool.setCycleRecording(false);
        tool.files().clear();
        ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
        // Eight captions: window title, four row captions, the text for an unread cycle, the text
        // for a damaged file, and language index 0.
        report.setCaptions({QStringLiteral("Window title"), QStringLiteral("Betriebsstunden:"),
                            QStringLiteral("Akkuspannung:"), QStringLiteral("Abschaltdrehzahl:"),
                            QStringLiteral("Abschaltarbeitswert:"), QStringLiteral("nicht gelesen"),
                            QStringLiteral("Datei beschädigt"), 0});
    }
    // Builds cycle bytes: 3599999 ms motor time prints as "0h:59m" because minutes are truncated;
    // voltage is in tenths, so 168 prints as "16.8V"; a revolution time of 7 ms prints as 8571
    // U/min, since 60000 / 7 = 8571.4.
    static CycleFixture cycle(std::uint32_t counter, std::uint8_t volts10 = 168)
    {
        CycleFixture f;
        f.be32(CycleOffset::CycleCounter, counter)
            .be32(CycleOffset::MotorTimeMs, 3599999)
            .u8(CycleOffset::BatteryVoltage10, volts10)
            .u8(CycleOffset::RevolutionTimeMs, 7)
            .u8(CycleOffset::SwitchOffWorkValue, 87)
            .bands(100, 110, 120, 140, 150)
            .samples({2, 2, 2, 2, 4, 8, 20, 40, 60, 80, 100, 110, 120, 90, 60, 30, 10, 5, 5, 5, 5, 5});
        return f;
    }
    void put(const QString& name, const std::vector<std::uint8_t>& bytes)
    {
        // Files are stored under the day folder of Now, 20090703.
        tool.files()[("20090703\\" + name).toStdString()] = bytes;
    }
    // Clears the tool's received log before the report runs, so fileOpens() counts only this
    // report's requests.
    report::PreparedReport run(const QStringList& names)
    {
        QStringList paths;
        for (const QString& n : names)
            paths << QStringLiteral("20090703\\") + n;
        report.setReportPaths(paths);
        tool.clearReceived();
        return report.makeReport()->prepare(Now);
    }
    // Counts requests with code 0x33, the request that opens a file, once per file read.
    int fileOpens() const
    {
        const auto c = tool.receivedCodes();
        return static_cast<int>(std::count(c.begin(), c.end(), static_cast<std::uint8_t>(0x33)));
    }
    // Collects each block's cycle number across all pages, in placement order, so page breaks do
    // not change the sequence.
    static QStringList blockNumbers(const report::PreparedReport& out)
    {
        QStringList n;
        for (const auto& page : out.pages)
            for (const auto& p : page.objects)
                if (p.object.name == QLatin1String("DataSet1Presszyklus"))
                    n << p.object.text;
        return n;
    }
};

// Blocks follow the order of the list, not the numeric order, and each cycle is opened and read
// exactly once.
TEST_F(MultiCycleOnSimulatedTool, BlocksInListOrderEachCycleReadOnce)
{
    // Names are zero-padded to six digits; the voltage 150 + c gives 16.0V, 16.1V and 16.2V for
    // cycles 10, 11 and 12.
    for (std::uint32_t c : {10u, 11u, 12u})
        put(QStringLiteral("%1").arg(c, 6, 10, QLatin1Char('0')), cycle(c, static_cast<std::uint8_t>(150 + c)).bytes);
    // 000012 is listed first, so its block, at nth 0, shows 16.2V.
    const auto out = run({QStringLiteral("000012"), QStringLiteral("000010"), QStringLiteral("000011")});
    EXPECT_EQ(blockNumbers(out), QStringList({"#000012", "#000010", "#000011"}));
    EXPECT_EQ(report.toolReads(), 3);
    EXPECT_EQ(fileOpens(), 3);

    const report::PreparedPage& page = out.pages[0];
    EXPECT_EQ(placed(page, QStringLiteral("Memo1"))->object.text, QLatin1String("Window title"));
    const std::tuple<const char*, int, const char*> texts[] = {
        {"DataSet1Datum", 0, "03.07.2009  14:05:09"},
        {"Memo4", 0, "Betriebsstunden:"},
        {"DataSet1Betriebsstunden", 0, "0h:59m"},
        {"Memo5", 0, "16.2V"},
        {"Memo5", 1, "16.0V"},
        {"Memo5", 2, "16.1V"},
        {"Memo7", 0, "8571 U/min"},
        {"Memo10", 0, "Abschaltarbeitswert:"},
        {"Memo9", 0, "87%"},
        {"Memo3", 0, ""},
        {"CapBewertung", 0, "Bewertung:"},
        {"LblBewertung", 0, "i.O."},
    };
    for (const auto& [name, nth, text] : texts)
        EXPECT_EQ(placed(page, QString::fromLatin1(name), nth)->object.text, QString::fromUtf8(text)) << name << nth;
}

// Each block gets a 206 by 81 picture drawn from its own cycle's bands.
TEST_F(MultiCycleOnSimulatedTool, EachBlockShowsItsOwnLightPictureWithoutMarkers)
{
    // Two cycles with different green bands: each block's picture is that of its own cycle.
    put(QStringLiteral("000001"), cycle(1).bands(100, 110, 120, 140, 150).bytes);
    // Cycle 2 has all band limits at zero, so no light-green band may appear in its picture.
    put(QStringLiteral("000002"), cycle(2).bands(0, 0, 0, 0, 0).bytes);
    const auto out = run({QStringLiteral("000001"), QStringLiteral("000002")});
    const QImage first = placed(out.pages[0], QStringLiteral("Picture1"), 0)->object.picture;
    const QImage second = placed(out.pages[0], QStringLiteral("Picture1"), 1)->object.picture;
    ASSERT_EQ(first.size(), QSize(206, 81));
    ASSERT_EQ(second.size(), QSize(206, 81));
    // Light green (170, 255, 174) must appear only in the first picture; the strong green and red
    // are counted to prove they appear in neither.
    int light = 0, strong = 0, lightInSecond = 0;
    for (int y = 0; y < 81; ++y)
        for (int x = 0; x < 206; ++x) {
            light += first.pixel(x, y) == qRgb(170, 255, 174);
            strong += first.pixel(x, y) == qRgb(128, 255, 128) || first.pixel(x, y) == qRgb(255, 0, 0);
            lightInSecond += second.pixel(x, y) == qRgb(170, 255, 174);
        }
    EXPECT_GT(light, 0);
    EXPECT_EQ(strong, 0);
    EXPECT_EQ(lightInSecond, 0);
    // No marker: no black 3 x 3 square anywhere inside the plot.
    for (const QImage& img : {first, second})
        for (int y = 11; y + 3 < 61; ++y)
            for (int x = 51; x + 3 < 196; ++x) {
                // Scans every 3 by 3 window inside the plot area, x 51 to 195 and y 11 to 60, for
                // an all-black square.
                bool black = true;
                for (int dy = 0; dy < 3 && black; ++dy)
                    for (int dx = 0; dx < 3 && black; ++dx)
                        black = img.pixel(x + dx, y + dy) == qRgb(0, 0, 0);
                ASSERT_FALSE(black) << x << "," << y;
            }
}

// Reusing one report object: the second report shows its own cycle, and toolReads reports 1 after
// the second run, not 2.
TEST_F(MultiCycleOnSimulatedTool, ASecondReportOfOneCycleShowsTheNewCycle)
{
    put(QStringLiteral("000001"), cycle(1).bytes);
    put(QStringLiteral("000002"), cycle(2).bytes);
    EXPECT_EQ(blockNumbers(run({QStringLiteral("000001")})), QStringList({"#000001"}));
    // Both reports' last (and only) block is record 0.
    EXPECT_EQ(blockNumbers(run({QStringLiteral("000002")})), QStringList({"#000002"}));
    EXPECT_EQ(report.toolReads(), 1);
}

// A cycle that could not be read shows its requested number, the mark and an empty plot, never
// the values or the curve of the block before; one with an invalid header keeps the header's
// values (they were always shown unchecked) but shows no curve.
TEST_F(MultiCycleOnSimulatedTool, UnreadAndDamagedCyclesAreMarkedNeverShownAsAnother)
{
    // A 63-byte file counts as unreadable, while zeroing byte 0 of a full cycle gives a file whose
    // header is invalid.
    put(QStringLiteral("000001"), cycle(1).bytes);
    put(QStringLiteral("000003"), std::vector<std::uint8_t>(63, 7));  // short
    std::vector<std::uint8_t> invalid = cycle(4).bytes;
    invalid[0] = 0;
    put(QStringLiteral("000004"), invalid);
    // Counts pixels in the curve colour; any such pixel means a curve was drawn.
    const auto curvePixels = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == CurveColour;
        return n;
    };
    const auto text = [](const report::PreparedReport& out, const char* object, int nth) {
        return placed(out.pages[0], QString::fromLatin1(object), nth)->object.text;
    };

    // No tool: every block is unread, with its own number.
    tool.unplug();
    link.Connected = false;
    auto out = run({QStringLiteral("000001")});
    EXPECT_EQ(blockNumbers(out), QStringList({"#000001"}));
    EXPECT_EQ(text(out, "DataSet1Datum", 0), QLatin1String("nicht gelesen"));
    EXPECT_EQ(report.toolReads(), 0);
    EXPECT_EQ(report.unreadCycles(), QStringList{"000001"});

    tool.plugIn();
    ASSERT_TRUE(link.Open(ToolVendorId, ToolProductId, 0));
    // 999999 is not on the tool, so its block must also show the unread text with its own number.
    out = run({QStringLiteral("000001"), QStringLiteral("000003"), QStringLiteral("000004"), QStringLiteral("999999")});
    EXPECT_EQ(blockNumbers(out), QStringList({"#000001", "#000003", "#000004", "#999999"}));
    const struct {
        const char* date;  // nullptr: the cycle's own date
        const char* motorTime;
        const char* voltage;
        bool curve;
        CycleRead state;
        const char* verdict;  // an unread cycle has none; a damaged one is not judged by its header
    } blocks[] = {
        {nullptr, "0h:59m", "16.8V", true, CycleRead::Good, "i.O."},
        {"nicht gelesen", "", "", false, CycleRead::Unread, ""},
        {nullptr, "0h:59m", "16.8V", false, CycleRead::Damaged, "unbekannt"},
        {"nicht gelesen", "", "", false, CycleRead::Unread, ""},
    };
    // A damaged block keeps its header's date, motor time and voltage but has no curve and the
    // verdict "unbekannt"; an unread block shows only the unread text and has an empty verdict
    // caption.
    for (int i = 0; i < 4; ++i) {
        if (blocks[i].date) {
            EXPECT_EQ(text(out, "DataSet1Datum", i), QLatin1String(blocks[i].date)) << i;
        } else {
            EXPECT_EQ(text(out, "DataSet1Datum", i), QLatin1String("03.07.2009  14:05:09")) << i;
        }
        EXPECT_EQ(text(out, "DataSet1Betriebsstunden", i), QLatin1String(blocks[i].motorTime)) << i;
        EXPECT_EQ(text(out, "Memo5", i), QLatin1String(blocks[i].voltage)) << i;
        const QImage picture = placed(out.pages[0], QStringLiteral("Picture1"), i)->object.picture;
        EXPECT_EQ(picture.size(), QSize(206, 81)) << i;
        EXPECT_EQ(curvePixels(picture) > 0, blocks[i].curve) << i;
        EXPECT_EQ(report.readState(i), blocks[i].state) << i;
        EXPECT_EQ(text(out, "LblBewertung", i), QString::fromUtf8(blocks[i].verdict)) << i;
        EXPECT_EQ(text(out, "CapBewertung", i).isEmpty(), blocks[i].state == CycleRead::Unread) << i;
    }
    // Only the short file and the missing one count as failed reads; the damaged file was read and
    // is listed separately.
    EXPECT_EQ(report.failedReads(), 2);  // the short file and the missing one
    EXPECT_EQ(report.unreadCycles(), (QStringList{"000003", "999999"}));
    EXPECT_EQ(report.damagedCycles(), QStringList{"000004"});
    EXPECT_EQ(report.toolReads(), 4) << "the second pass reads from what the first stored";
}

// Each block is judged from its own bytes: a good, a not-ok and a to-check cycle side by side, in
// the report's language, with the mark in the verdict's colour; a block never keeps the verdict of
// the block before.
TEST_F(MultiCycleOnSimulatedTool, EachBlockShowsTheVerdictOfItsOwnCycle)
{
    // Cycle 1 peaks at 120 inside the green band; the others change one input each, so each
    // verdict has a single cause.
    put(QStringLiteral("000001"), cycle(1).bytes);                                   // peak 120 in green 120-140
    put(QStringLiteral("000002"), cycle(2).bands(100, 130, 140, 150, 160).bytes);    // below the yellow band
    put(QStringLiteral("000003"), cycle(3).bands(100, 110, 130, 140, 150).bytes);    // in yellow only
    put(QStringLiteral("000004"), cycle(4).u8(CycleOffset::ErrorFlags, 1).bytes);    // an error bit
    put(QStringLiteral("000005"), cycle(5).bands(0, 0, 0, 0, 0).bytes);              // no bands
    // Default captions with only the unread text and language index 1 set, so the verdict caption
    // comes out in English.
    MultiCycleCaptions captions;
    captions.unreadMark = QStringLiteral("not read");
    captions.languageIndex = 1;
    report.setCaptions(captions);
    // 999999 is missing; its block must show an empty verdict and no mark colour, rather than the
    // previous block's "unknown".
    const auto out = run({QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003"),
                          QStringLiteral("000004"), QStringLiteral("000005"), QStringLiteral("999999")});
    const std::pair<const char*, QColor> expected[] = {
        {"ok", QColor(0, 150, 60)},      {"not ok", QColor(210, 30, 30)},     {"check", QColor(230, 150, 0)},
        {"not ok", QColor(210, 30, 30)}, {"unknown", QColor(140, 140, 140)}, {"", QColor()},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(placed(out.pages[0], QStringLiteral("LblBewertung"), i)->object.text, QLatin1String(expected[i].first))
            << i;
        EXPECT_EQ(placed(out.pages[0], QStringLiteral("ShpBewertung"), i)->object.background, expected[i].second) << i;
    }
    EXPECT_EQ(placed(out.pages[0], QStringLiteral("CapBewertung"), 0)->object.text, QLatin1String("Verdict:"));
}

// With an empty list only the title band and the page footer are prepared, and no file is read.
TEST_F(MultiCycleOnSimulatedTool, NothingSelectedGivesTitleAndFooterOnly)
{
    put(QStringLiteral("000001"), cycle(1).bytes);
    // The file put above stays unread, because nothing is listed.
    const auto out = run({});
    ASSERT_EQ(out.pageCount(), 1);
    ASSERT_EQ(out.pages[0].bands.size(), 2u);
    EXPECT_EQ(out.pages[0].bands[0].kind, report::BandKind::ReportTitle);
    EXPECT_EQ(out.pages[0].bands[1].kind, report::BandKind::PageFooter);
    EXPECT_EQ(placed(out.pages[0], QStringLiteral("Memo1"))->object.text, QLatin1String("Window title"));
    EXPECT_EQ(report.toolReads(), 0);
}

// Before any report, "Zaehler" yields "[ERROR]" while "presszyklus" yields empty text; 14 cycles
// then need two pages.
TEST_F(MultiCycleOnSimulatedTool, UnknownNamesAndPageBreaks)
{
    EXPECT_EQ(report.frxPrintReportGetValue(0, QStringLiteral("Zaehler")), QLatin1String("[ERROR]"));
    EXPECT_EQ(report.frxPrintReportGetValue(0, QStringLiteral("presszyklus")), QString());
    QStringList names;
    // Cycles 1 to 14, each written to the tool under its padded name.
    for (int c = 1; c <= 14; ++c) {
        names << QStringLiteral("%1").arg(c, 6, 10, QLatin1Char('0'));
        put(names.back(), cycle(static_cast<std::uint32_t>(c)).bytes);
    }
    const auto out = run(names);
    ASSERT_EQ(out.pageCount(), 2);
    // The first block on page two is 000014, so page one holds the first thirteen blocks.
    EXPECT_EQ(placed(out.pages[1], QStringLiteral("DataSet1Presszyklus"))->object.text, QLatin1String("#000014"));
    EXPECT_EQ(report.toolReads(), 14);
}
