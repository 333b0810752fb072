// The press protocol's content from the archive: the cycles of the range or the chosen ones, the
// verdicts judged from the bytes, the counts, consecutive numbers, and the laid-out report.
#include "archive/PressProtocol.h"
#include "tests/support/ArchivedCycles.h"
#include "texts/Texte.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PressProtocol : public testing::Test {
protected:
    void SetUp() override
    {
        store = ArchiveStore::open(dir.filePath("a.sqlite"));
        ASSERT_TRUE(store);
        // The tests below rely on ten cycles a day over three days starting at first, 30 in all.
        // For example, days 2 and 3 give 20 rows, and the first is "001010".
        fillArchive(*store, serial, 30, first, 10);
        ArchiveTool tool;
        tool.serial = serial;
        tool.type = "AKP 120";
        tool.swVersion = "V2.14";
        // This record supplies the "AKP 120" the protocol shows as ToolType.
        store->recordTool(tool);
    }
    ProtocolRequest request(QDate from, QDate to) const
    {
        ProtocolRequest r;
        r.serial = serial;
        r.from = from;
        r.to = to;
        r.customer = "Stadtwerke Nord";
        r.site = "Umspannwerk";
        // English is chosen so that verdict texts such as "not ok" match the expectations.
        r.languageIndex = LangEnglish;
        return r;
    }
    QTemporaryDir dir;
    std::unique_ptr<ArchiveStore> store;
    const QString serial = "0815-4711";
    const QDate first{2026, 3, 2};
};

TEST_F(PressProtocol, TheRangeGivesItsCyclesWithVerdictsAndCounts)
{
    // The error starts as UsageError so the test shows that a successful gather overwrites it with
    // None.
    ProtocolError error = ProtocolError::UsageError;
    const auto c = gatherProtocol(*store, request(first.addDays(1), first.addDays(2)), &error);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(error, ProtocolError::None);
    ASSERT_EQ(c->rows.size(), 20u);
    EXPECT_EQ(c->rows.front().cycle.name, "001010");
    EXPECT_EQ(c->counts.total, 20);
    EXPECT_EQ(c->counts.ok, 12);
    EXPECT_EQ(c->counts.check, 4);
    EXPECT_EQ(c->counts.notOk, 2);
    EXPECT_EQ(c->counts.unknown, 2);
    for (const ProtocolRow& row : c->rows) {
        EXPECT_EQ(QString::fromLatin1(verdictCsvWord(row.verdict)), row.cycle.verdict) << row.cycle.name.toStdString();
        EXPECT_FALSE(row.curve.isNull());
    }
    // Row index 8 is expected to be judged not ok.
    EXPECT_EQ(protocolValue(*c, 8, "CycleVerdict"), "not ok");
    EXPECT_EQ(protocolValue(*c, 0, "CycleSwitchOff"), QString::fromUtf8("95 (85–105)"));
    EXPECT_EQ(protocolValue(*c, 0, "ToolType"), "AKP 120");
    // An unnumbered protocol shows "---", and an unknown field name gives an empty string.
    EXPECT_EQ(protocolValue(*c, 0, "Number"), "---");
    EXPECT_EQ(protocolValue(*c, 0, "NoSuchName"), "");
}

TEST_F(PressProtocol, ChosenCyclesOnlyAndRefusedRequests)
{
    auto r = request(first, first.addDays(5));
    // "009999" is not in the archive and is left out without an error. The two cycles that exist
    // come back in order.
    r.names = QStringList{"001003", "001028", "009999"};
    const auto c = gatherProtocol(*store, r);
    ASSERT_TRUE(c.has_value());
    ASSERT_EQ(c->rows.size(), 2u);
    EXPECT_EQ(c->rows[1].cycle.name, "001028");

    ProtocolError error = ProtocolError::None;
    // A range with no archived cycles gives NoCycles, while a range whose from lies after its to
    // gives UsageError.
    EXPECT_FALSE(gatherProtocol(*store, request(first.addDays(10), first.addDays(12)), &error));
    EXPECT_EQ(error, ProtocolError::NoCycles);
    EXPECT_FALSE(gatherProtocol(*store, request(first.addDays(2), first), &error));
    EXPECT_EQ(error, ProtocolError::UsageError);
}

TEST_F(PressProtocol, NumbersAreConsecutiveAndStoredWithTheProtocol)
{
    const QDateTime now(QDate(2026, 3, 9), QTime(16, 0));
    // Each gather and numbering of the one day gets the next number, 1, 2 and then 3, and each
    // numbered protocol is kept in the store.
    for (int expected = 1; expected <= 3; ++expected) {
        auto c = gatherProtocol(*store, request(first, first));
        ASSERT_TRUE(c && numberProtocol(*store, *c, now));
        EXPECT_EQ(c->protocol.number, expected);
        EXPECT_EQ(protocolValue(*c, 0, "Number"), QString::number(expected));
    }
    const auto stored = store->protocols(serial);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.back().customer, "Stadtwerke Nord");
    // A single day holds 10 cycles, and all of their ids are stored with the protocol.
    EXPECT_EQ(stored.back().cycleIds.size(), 10u);
}

TEST_F(PressProtocol, TheReportHasARowPerCycleAndColoursTheVerdict)
{
    const auto c = gatherProtocol(*store, request(first, first.addDays(2)));
    ASSERT_TRUE(c.has_value());
    const auto report = makeProtocolReport(*c);
    ASSERT_TRUE(report);
    const report::PreparedReport prepared = report->prepare(QDateTime(QDate(2026, 3, 9), QTime(16, 0)));
    ASSERT_GE(prepared.pageCount(), 1);
    int rows = 0;
    for (const report::PreparedPage& page : prepared.pages)
        for (const report::PlacedObject& o : page.objects) {
            if (o.object.name == "DataVerdict") {
                // The running count serves as the row index, so the DataVerdict objects must
                // appear across the pages in the same order as c->rows.
                const int record = rows++;
                EXPECT_EQ(o.object.text, verdictText(c->rows[record].verdict, LangEnglish));
                EXPECT_EQ(o.object.colour, verdictColor(c->rows[record].verdict));
            }
            if (o.object.name == "DataCurve") {
                EXPECT_FALSE(o.object.picture.isNull());
            }
        }
    // There is one verdict object for each of the 30 cycles in the three days.
    EXPECT_EQ(rows, 30);
}

}  // namespace
