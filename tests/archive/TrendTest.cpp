// The early warning: EWMA against a reference of the first good cycles, its limits, the reference
// after a service, the service state, and the same from an archive.
#include "archive/Trend.h"
#include "tests/support/ArchivedCycles.h"
#include "texts/Texte.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// n cycles whose rise times follow f(k); every fifth one a little off around its value.
std::vector<TrendCycle> series(int n, const std::function<int(int)>& f, Verdict verdict = Verdict::Ok)
{
    std::vector<TrendCycle> out;
    const QDateTime start(QDate(2026, 3, 2), QTime(7, 0));
    for (int k = 0; k < n; ++k)
        out.push_back({k + 1, start.addSecs(600LL * k), verdict, f(k) + (k % 5 == 0 ? 8 : k % 5 == 1 ? -8 : 0), 7});
    return out;
}

TEST(Trend, AStableToolStaysWithinItsReference)
{
    const auto cycles = series(300, [](int) { return 500; });
    const TrendSeries s = computeTrendSeries(cycles, &TrendCycle::riseMs);
    EXPECT_EQ(s.state, TrendState::Within);
    // Only the first 30 good cycles make the reference, not all 300.
    EXPECT_EQ(s.referenceCount, 30);
    EXPECT_NEAR(s.reference, 500, 1);
    EXPECT_EQ(s.points.size(), 300u);
    EXPECT_LT(s.lower, s.reference);
    EXPECT_GT(s.upper, s.reference);
}

TEST(Trend, AToolThatSlowsDownIsWarnedAboutWithHowMuchLonger)
{
    // 500 ms for the first 100 cycles, then 590 ms: 18 % longer.
    const auto cycles = series(400, [](int k) { return k < 100 ? 500 : 590; });
    const TrendSeries s = computeTrendSeries(cycles, &TrendCycle::riseMs);
    ASSERT_EQ(s.state, TrendState::Above);
    // 590 / 500 = 1.18, which is reported as 18 % longer.
    EXPECT_EQ(s.warningPercent(), 18);
    ToolTrend t;
    t.rise = s;
    t.revolution.state = TrendState::Within;
    t.service = ServiceState::Ok;
    const QStringList w = trendWarnings(t, LangEnglish);
    ASSERT_EQ(w.size(), 1);
    EXPECT_EQ(w.front(), QStringLiteral("takes 18 % longer to reach switch-off than its reference"));
    EXPECT_EQ(trendWarnings(t, LangGerman).front(), QString::fromUtf8("braucht 18 % länger bis zur Abschaltung als seine Referenz"));
    EXPECT_TRUE(t.warns());
}

TEST(Trend, ASlowDriftCrossesTheLimitBeforeTheEndAndAFasterToolIsBelow)
{
    // From cycle 60 on, the rise time grows by 1 ms every 4 cycles; cycle 599 has 500 + 539/4 =
    // 634 ms.
    const auto drifting = series(600, [](int k) { return k < 60 ? 500 : 500 + (k - 60) / 4; });
    const TrendSeries up = computeTrendSeries(drifting, &TrendCycle::riseMs);
    EXPECT_EQ(up.state, TrendState::Above);
    const auto faster = series(300, [](int k) { return k < 60 ? 500 : 420; });
    // A tool that settles at 420 ms against a 500 ms reference is judged Below.
    EXPECT_EQ(computeTrendSeries(faster, &TrendCycle::riseMs).state, TrendState::Below);
}

TEST(Trend, OnlyGoodCyclesWithAValueMakeTheReference)
{
    std::vector<TrendCycle> cycles = series(80, [](int) { return 500; });
    // Bad presses and cycles without a rise first: none of them is part of the reference.
    for (int k = 0; k < 20; ++k) {
        cycles[k].verdict = k % 2 ? Verdict::NotOk : Verdict::Check;
        // These 20 cycles are not judged ok, so their 900 ms values must not raise the reference.
        cycles[k].riseMs = 900;
    }
    cycles[25].riseMs = 0;
    const TrendSeries s = computeTrendSeries(cycles, &TrendCycle::riseMs);
    EXPECT_NEAR(s.reference, 500, 1);
    // The cycle at index 25 has a rise of 0 and gets no point, which leaves 79 of the 80.
    EXPECT_EQ(s.points.size(), 79u);  // the cycle without a rise has no point

    const auto few = series(20, [](int) { return 500; });
    const TrendSeries none = computeTrendSeries(few, &TrendCycle::riseMs);
    EXPECT_EQ(none.state, TrendState::NoReference);
    // Twenty good cycles are too few for a reference. The state is NoReference, the count still
    // reports 20, and the warning percentage is 0.
    EXPECT_EQ(none.referenceCount, 20);
    EXPECT_EQ(none.points.size(), 20u);
    EXPECT_EQ(none.warningPercent(), 0);
}

TEST(Trend, AfterAServiceTheReferenceIsTakenAnew)
{
    // Worn before the service (600 ms), repaired after it (500 ms): measured against the repaired
    // tool, it is within; measured against its first cycles, it would look faster.
    const auto cycles = series(200, [](int k) { return k < 100 ? 600 : 500; });
    // The service is set one minute before cycle 100. Without it, the 600 ms cycles form the
    // reference and the repaired tool reads as Below.
    const QDateTime service = cycles[100].recorded.addSecs(-60);
    EXPECT_EQ(computeTrendSeries(cycles, &TrendCycle::riseMs).state, TrendState::Below);
    const TrendSeries s = computeTrendSeries(cycles, &TrendCycle::riseMs, {}, service);
    EXPECT_EQ(s.state, TrendState::Within);
    EXPECT_NEAR(s.reference, 500, 1);
}

TEST(Trend, ServiceStateAndTheLastServiceFromTheCounterGoingUp)
{
    struct Case {
        int counter;
        ServiceState state;
    };
    // The counter cases map as follows: -1 is Unknown, 0 is Due, 1 up to ServiceSoonCycles is
    // Soon, and anything above is Ok.
    for (const Case& c : {Case{-1, ServiceState::Unknown}, Case{0, ServiceState::Due}, Case{1, ServiceState::Soon},
                          Case{ServiceSoonCycles, ServiceState::Soon}, Case{ServiceSoonCycles + 1, ServiceState::Ok}})
        EXPECT_EQ(serviceState(c.counter), c.state) << c.counter;

    const QDateTime t0(QDate(2026, 1, 5), QTime(8, 0));
    // Newest first: 9990 now, 9999 after the service, 12 before it, 40 earlier.
    const std::vector<std::int32_t> counters = {9990, 9999, 12, 40};
    const std::vector<QDateTime> taken = {t0.addDays(30), t0.addDays(20), t0.addDays(10), t0};
    ASSERT_TRUE(lastServiceFrom(counters, taken).has_value());
    // Read oldest to newest, the counter climbs from 12 to 9999, and the snapshot taken at that
    // climb, t0 + 20 days, is returned as the last service.
    EXPECT_EQ(*lastServiceFrom(counters, taken), t0.addDays(20));
    const std::vector<std::int32_t> falling = {5, 9, 12};
    // Newest first, {5, 9, 12} only falls over time, so no service is found; empty lists give none
    // either.
    EXPECT_FALSE(lastServiceFrom(falling, taken).has_value());
    EXPECT_FALSE(lastServiceFrom({}, {}).has_value());
}

TEST(Trend, FromTheArchiveADegradingToolWarns)
{
    QTemporaryDir dir;
    auto store = ArchiveStore::open(dir.filePath("a.sqlite"));
    ASSERT_TRUE(store);
    const QDate first(2026, 3, 2);
    for (int k = 0; k < 200; ++k) {
        PressShape s;
        // The first 80 cycles sample a rise of 100 to 102, and the later ones 125 to 127. There
        // are forty cycles a day over five days.
        s.riseSamples = k < 80 ? 100 + (k % 3) : 125 + (k % 3);
        const QDate day = first.addDays(k / 40);
        const QDateTime when(day, QTime(7, 0).addSecs(60 * (k % 40)));
        ASSERT_EQ(store->storeCycle("0815-4711", dayFolder(day), QString::asprintf("%06d", 100 + k),
                                    pressCycle(when, 100 + k, s)),
                  StoreOutcome::Added);
    }
    ArchiveSnapshot snap;
    snap.serial = "0815-4711";
    snap.taken = QDateTime(first.addDays(6), QTime(9, 0));
    // A counter of 320 gives ServiceState::Soon and the warning "320 cycles left".
    snap.serviceCounter = 320;
    ASSERT_GT(store->saveSnapshot(snap), 0);

    std::vector<TrendCycle> cycles;
    // The cycles pointer receives all 200 cycles the trend was computed from.
    const ToolTrend t = computeToolTrend(*store, "0815-4711", {}, &cycles);
    EXPECT_EQ(cycles.size(), 200u);
    EXPECT_EQ(t.rise.state, TrendState::Above);
    EXPECT_EQ(t.revolution.state, TrendState::Within);
    EXPECT_EQ(t.service, ServiceState::Soon);
    const QStringList w = trendWarnings(t, LangEnglish);
    ASSERT_EQ(w.size(), 2);
    EXPECT_TRUE(w[0].startsWith("takes ")) << w[0].toStdString();
    EXPECT_EQ(w[1], QStringLiteral("service due soon: 320 cycles left"));
}

}  // namespace
