// Costs of judging: the verdict and figures of a full-size cycle file, the trend over a tool's
// long life, and a press protocol of 100 cycles from the archive to the PDF's bytes.
#include "archive/CurveFeatures.h"
#include "archive/PressProtocol.h"
#include "archive/Trend.h"
#include "report/ReportRenderer.h"
#include "tests/support/ArchivedCycles.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A press stretched to the largest file the tool's transfer delivers: 4,960 bytes.
QByteArray fullSizeCycle()
{
    // The long rise makes pressCycle produce a file close to the maximum size.
    PressShape s;
    s.riseSamples = 4700;
    QByteArray bytes = pressCycle(QDateTime(QDate(2026, 3, 2), QTime(7, 0)), 1, s);
    // Pads with bytes of value 5 up to CycleFileMaxSize, or cuts the file down to it if it came
    // out longer.
    bytes.resize(static_cast<qsizetype>(CycleFileMaxSize), 5);
    return bytes;
}

void BM_VerdictAndFeaturesOfAFullSizeCycle(benchmark::State& state)
{
    const QByteArray bytes = fullSizeCycle();
    // The span views the QByteArray without copying it, so bytes must outlive the loop.
    const auto span = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                    static_cast<std::size_t>(bytes.size()));
    for (auto _ : state) {
        // Each iteration judges the same unchanged bytes, so every pass costs the same.
        auto judged = judgeCycleFile(span);
        benchmark::DoNotOptimize(judged);
    }
}
BENCHMARK(BM_VerdictAndFeaturesOfAFullSizeCycle)->Unit(benchmark::kMicrosecond);

void BM_TrendOver100000Cycles(benchmark::State& state)
{
    std::vector<TrendCycle> cycles;
    const QDateTime start(QDate(2020, 1, 6), QTime(7, 0));
    // One cycle every 300 s, about 347 days in all. Every tenth cycle (k % 10 == 8) is NotOk. The
    // fourth value drifts up by 1 every 1,000 cycles and scatters by 0 to 22 from (k * 7919) % 23.
    // The last value cycles through 7, 8 and 9.
    for (int k = 0; k < 100000; ++k)
        cycles.push_back({k + 1, start.addSecs(300LL * k), k % 10 == 8 ? Verdict::NotOk : Verdict::Ok,
                          500 + k / 1000 + (k * 7919) % 23, 7 + (k % 3)});
    for (auto _ : state) {
        ToolTrend t = computeToolTrend(cycles, 1200, std::nullopt);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TrendOver100000Cycles)->Unit(benchmark::kMillisecond);

void BM_ProtocolOf100CyclesToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    // The archive is a SQLite file in the temporary directory, which is removed with it.
    auto store = ArchiveStore::open(dir.filePath("bench.sqlite"));
    fillArchive(*store, QStringLiteral("0815-4711"), 100, QDate(2026, 3, 2), 25);
    ProtocolRequest r;
    r.serial = QStringLiteral("0815-4711");
    r.from = QDate(2026, 3, 2);
    r.to = QDate(2026, 3, 5);
    r.customer = QStringLiteral("Stadtwerke Nord");
    r.site = QStringLiteral("Umspannwerk West");
    for (auto _ : state) {
        // Each iteration runs the whole road: gathering, numbering, the report's layout and its
        // rendering to PDF bytes.
        auto content = gatherProtocol(*store, r);
        numberProtocol(*store, *content, QDateTime::currentDateTime());
        const auto report = makeProtocolReport(*content);
        const QByteArray pdf = report::pdfDocument(report->prepare());
        benchmark::DoNotOptimize(pdf.size());
    }
}
BENCHMARK(BM_ProtocolOf100CyclesToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
