// The EWMA starts at the reference mean once the reference is complete; its limits are those of
// an EWMA control chart in its steady state, reference ± L·σ·√(λ/(2−λ)).
#include "archive/Trend.h"

#include "archive/ArchiveStore.h"
#include "texts/JudgementTexts.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

// Returns 0 when there is no point, no positive reference or no reference at all. Otherwise it
// gives the signed change of the last point's EWMA from the reference. For example, a reference of
// 200 ms and a last EWMA of 230 ms give +15.
double TrendSeries::lastPercent() const
{
    if (points.empty() || reference <= 0 || state == TrendState::NoReference)
        return 0;
    return (points.back().ewma - reference) * 100.0 / reference;
}

// Rounds the magnitude to a whole number, so both -12.6 and +12.6 read as 13. The direction is
// carried by which text the caller picks, not by this number.
int TrendSeries::warningPercent() const { return static_cast<int>(std::lround(std::abs(lastPercent()))); }

bool ToolTrend::warns() const
{
    // Only Above and Below count as out of bounds; a series in NoReference or Within never warns.
    auto out = [](const TrendSeries& s) { return s.state == TrendState::Above || s.state == TrendState::Below; };
    return out(rise) || out(revolution) || service == ServiceState::Soon || service == ServiceState::Due;
}

TrendSeries computeTrendSeries(std::span<const TrendCycle> cycles, int TrendCycle::*figure,
                               const TrendSettings& settings, const std::optional<QDateTime>& referenceFrom)
{
    TrendSeries s;
    double sum = 0, sumSq = 0;
    std::size_t i = 0;
    // The reference: the first good cycles with a value, from referenceFrom on.
    for (; i < cycles.size() && s.referenceCount < settings.referenceCycles; ++i) {
        const TrendCycle& c = cycles[i];
        const int v = c.*figure;
        if (v <= 0)
            continue;
        // Every cycle with a value becomes a point, even one that will not count for the
        // reference, so the chart still shows it. Its EWMA is filled in further down.
        s.points.push_back({i, double(v), 0.0});
        // A cycle judged other than ok, or recorded before referenceFrom, stays on the chart but
        // adds nothing to the sums. The loop can therefore take more than referenceCycles points
        // before it has that many good ones.
        if (c.verdict != Verdict::Ok || (referenceFrom && c.recorded < *referenceFrom))
            continue;
        sum += v;
        sumSq += double(v) * v;
        ++s.referenceCount;
    }
    // referenceEnd counts every point taken in the loop above, including those left out of the
    // sums.
    s.referenceEnd = s.points.size();
    // Too few good cycles, or fewer than two (the variance divides by n − 1), leave the state
    // NoReference with reference, spread and limits at 0. Each point's EWMA is then its own value,
    // and the remaining cycles are added without any verdict filter.
    if (s.referenceCount < settings.referenceCycles || s.referenceCount < 2) {
        for (TrendPoint& p : s.points)
            p.ewma = p.value;
        for (; i < cycles.size(); ++i)
            if (const int v = cycles[i].*figure; v > 0)
                s.points.push_back({i, double(v), double(v)});
        return s;
    }
    const double n = s.referenceCount;
    s.reference = sum / n;
    // Sample variance from the running sums, floored at 0 against rounding. For example, 100, 102
    // and 98 give sum 300 and sumSq 30008, so (30008 − 30000) / 2 = 4, a standard deviation of 2.
    const double variance = std::max(0.0, (sumSq - sum * sum / n) / (n - 1));
    // With the defaults, a mean of 100 gives a floor of 3, so the deviation of 2 from the example
    // above becomes 3.
    s.spread = std::max(std::sqrt(variance), settings.minSpreadShare * s.reference);
    const double lambda = settings.lambda;
    // With λ = 0.1 and 3 sigmas the factor is 3·√(0.1/1.9) ≈ 0.688. A spread of 3 then gives a
    // half width of about 2.06, so the limits are about 97.94 and 102.06.
    const double halfWidth = settings.limitSigmas * s.spread * std::sqrt(lambda / (2.0 - lambda));
    s.upper = s.reference + halfWidth;
    s.lower = s.reference - halfWidth;
    // The reference points carry the reference itself, so the EWMA line runs flat through the
    // reference.
    for (TrendPoint& p : s.points)
        p.ewma = s.reference;

    double ewma = s.reference;
    // Presses that switched off count after the reference, those to be checked included. A press
    // judged not ok (stopped short, run-time error) is an event of its own, not the tool's drift:
    // one ten-second run would otherwise hold the average beyond its limit for dozens of cycles.
    for (; i < cycles.size(); ++i) {
        const int v = cycles[i].*figure;
        // A cycle skipped here gets no point at all, unlike one skipped in the reference loop.
        if (v <= 0 || (cycles[i].verdict != Verdict::Ok && cycles[i].verdict != Verdict::Check))
            continue;
        // For example, an EWMA of 100 and a value of 110 with λ = 0.1 give 0.1·110 + 0.9·100 =
        // 101.
        ewma = lambda * v + (1.0 - lambda) * ewma;
        s.points.push_back({i, double(v), ewma});
    }
    // Only the last EWMA decides the state. With no cycle after the reference it equals the
    // reference and reads Within.
    s.state = ewma > s.upper ? TrendState::Above : ewma < s.lower ? TrendState::Below : TrendState::Within;
    return s;
}

// A negative count is Unknown (the archive path passes -1 when there is no snapshot), 0 is Due, 1
// to ServiceSoonCycles is Soon and anything above is Ok. For example, 500 is Soon and 501 is Ok.
ServiceState serviceState(int serviceCounter)
{
    if (serviceCounter < 0)
        return ServiceState::Unknown;
    if (serviceCounter == 0)
        return ServiceState::Due;
    return serviceCounter <= ServiceSoonCycles ? ServiceState::Soon : ServiceState::Ok;
}

std::optional<QDateTime> lastServiceFrom(std::span<const std::int32_t> counters, std::span<const QDateTime> taken)
{
    // Only indices present in both spans are compared, and fewer than two readings give nullopt.
    // For example, newest first 4980, 4990, 12, 20: the pair 4990 > 12 is the first where the
    // newer reading is higher, so taken[1] is returned.
    const std::size_t n = std::min(counters.size(), taken.size());
    // Newest first: the newest reading that is higher than the one before it in time. The counter
    // is reset by this program at the service, so that reading is the moment of the service.
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (counters[k] > counters[k + 1])
            return taken[k];
    return std::nullopt;
}

ToolTrend computeToolTrend(std::span<const TrendCycle> cycles, int serviceCounter,
                           const std::optional<QDateTime>& lastService, const TrendSettings& settings)
{
    ToolTrend t;
    t.lastService = lastService;
    // Both series take the last service as referenceFrom, so after a service the reference is
    // built again from cycles recorded from then on.
    t.rise = computeTrendSeries(cycles, &TrendCycle::riseMs, settings, lastService);
    t.revolution = computeTrendSeries(cycles, &TrendCycle::revolutionMs, settings, lastService);
    t.serviceCounter = serviceCounter;
    t.service = serviceState(serviceCounter);
    return t;
}

ToolTrend computeToolTrend(const ArchiveStore& store, const QString& serial, const TrendSettings& settings,
                           std::vector<TrendCycle>* cyclesOut)
{
    std::vector<TrendCycle> cycles;
    store.forEachCycle(serial, {}, {}, false, [&](const ArchivedCycle& c, const QByteArray&) {
        // A verdict word that cannot be read becomes Unknown. Such a cycle still gets a point
        // during the reference but counts neither in it nor after it.
        cycles.push_back({c.id, c.recorded, verdictFromCsvWord(c.verdict).value_or(Verdict::Unknown), c.riseMs,
                          c.revolutionMs});
        return true;
    });
    // Day folders and names order the cycles as the tool counted them; the clock may have been set.
    std::stable_sort(cycles.begin(), cycles.end(),
                     [](const TrendCycle& a, const TrendCycle& b) { return a.recorded < b.recorded; });
    const auto snaps = store.snapshots(serial);
    std::vector<std::int32_t> counters;
    std::vector<QDateTime> taken;
    for (const ArchiveSnapshot& s : snaps) {
        counters.push_back(s.serviceCounter);
        taken.push_back(s.taken);
    }
    // The first snapshot is taken as the latest reading; no snapshot gives -1, which serviceState
    // turns into Unknown.
    const int serviceCounter = snaps.empty() ? -1 : snaps.front().serviceCounter;
    ToolTrend trend = computeToolTrend(cycles, serviceCounter, lastServiceFrom(counters, taken), settings);
    // The points index into this vector in its sorted order, so a chart must take its verdicts
    // from this vector and not from a fresh read.
    if (cyclesOut)
        *cyclesOut = std::move(cycles);
    return trend;
}

namespace {
// Uses the longer text for Above and the shorter text for Below, each filled with the rounded per
// cent. For NoReference the text names how many good cycles the reference needs.
QString seriesLine(const TrendSeries& s, JudgementText longer, JudgementText shorter, std::uint32_t lang,
                   const TrendSettings& settings)
{
    switch (s.state) {
    case TrendState::NoReference:
        return judgementText(lang, JudgementText::TrendNoReference).arg(settings.referenceCycles);
    case TrendState::Within:
        return judgementText(lang, JudgementText::TrendWithin);
    case TrendState::Above:
        return judgementText(lang, longer).arg(s.warningPercent());
    case TrendState::Below:
        return judgementText(lang, shorter).arg(s.warningPercent());
    }
    return {};
}

// Due drops out of the switch and gets the due-now text.
QString serviceLine(const ToolTrend& t, std::uint32_t lang)
{
    switch (t.service) {
    case ServiceState::Unknown: return judgementText(lang, JudgementText::ServiceUnknown);
    case ServiceState::Ok: return judgementText(lang, JudgementText::ServiceIn).arg(t.serviceCounter);
    case ServiceState::Soon: return judgementText(lang, JudgementText::ServiceSoon).arg(t.serviceCounter);
    case ServiceState::Due: break;
    }
    return judgementText(lang, JudgementText::ServiceDueNow);
}
}  // namespace

QStringList trendWarnings(const ToolTrend& t, std::uint32_t lang)
{
    QStringList out;
    // Default settings are enough here. They only feed the NoReference text, and only Above and
    // Below series reach seriesLine below.
    const TrendSettings settings;
    if (t.rise.state == TrendState::Above || t.rise.state == TrendState::Below)
        out << seriesLine(t.rise, JudgementText::TrendSwitchOffLonger, JudgementText::TrendSwitchOffSooner, lang, settings);
    if (t.revolution.state == TrendState::Above || t.revolution.state == TrendState::Below)
        out << seriesLine(t.revolution, JudgementText::TrendRevolutionSlower, JudgementText::TrendRevolutionFaster, lang,
                          settings);
    if (t.service == ServiceState::Soon || t.service == ServiceState::Due)
        out << serviceLine(t, lang);
    return out;
}

// Always returns three lines, whatever the states, unlike trendWarnings.
QStringList trendSummary(const ToolTrend& t, std::uint32_t lang, const TrendSettings& settings)
{
    return {judgementText(lang, JudgementText::TrendRiseTitle) + QStringLiteral(": ") +
                seriesLine(t.rise, JudgementText::TrendSwitchOffLonger, JudgementText::TrendSwitchOffSooner, lang, settings),
            judgementText(lang, JudgementText::TrendRevolutionTitle) + QStringLiteral(": ") +
                seriesLine(t.revolution, JudgementText::TrendRevolutionSlower, JudgementText::TrendRevolutionFaster,
                           lang, settings),
            serviceLine(t, lang)};
}
