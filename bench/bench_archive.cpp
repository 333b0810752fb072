// Costs of the archive: sync of new cycles against the USB timing model (the transfers the sync
// makes, 1 ms each, are the floor), listing a day and a month, CSV export among 100,000 archived
// cycles of a tool, and a 20-cycle multi-cycle report from the archive without a tool.
#include "archive/ArchiveRecorder.h"
#include "archive/ArchiveStore.h"
#include "archive/CsvExport.h"
#include "archive/Sync.h"
#include "bench/support/BenchSupport.h"
#include "curves/MultiCycleReport.h"
#include "link/Usbhidinterface.h"
#include "platform/Clock.h"
#include "sim/SimHidPlatform.h"
#include "sim/SimulatedTool.h"
#include "tests/curves/CycleFixture.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

const QString Serial = QStringLiteral("0815-4711");
constexpr int ArchivedCycles = 100000;

CycleFixture cycle(std::uint32_t counter, const QDate& day, int samples)
{
    std::vector<std::uint8_t> s;
    // The first half rises from 2 toward 140 and the rest stays at 140 to 144; for 300 samples the
    // half is 150, so i = 0 gives 2, i = 149 gives 2 + 20860 / 150 = 141, and i = 200 gives 140 +
    // 0.
    for (int i = 0; i < samples; ++i)
        s.push_back(static_cast<std::uint8_t>(i < samples / 2 ? 2 + i * 140 / (samples / 2) : 140 + i % 5));
    CycleFixture f;
    // The hour runs from 8 to 16 and the minute from 0 to 59, both taken from the counter; counter
    // 25 gives 15:25:00.
    f.date(day.day(), day.month(), day.year(), 8 + static_cast<int>(counter % 9), static_cast<int>(counter % 60), 0)
        .be32(CycleOffset::CycleCounter, counter)
        .be32(CycleOffset::MotorTimeMs, 3599999)
        .u8(CycleOffset::BatteryVoltage10, 168)
        .u8(CycleOffset::RevolutionTimeMs, 7)
        .u8(CycleOffset::SampleIntervalMs, 5)
        .bands(100, 110, 120, 140, 150)
        .span(static_cast<std::uint32_t>(s.size() * 5))
        .samples(s);
    return f;
}

QByteArray bytesOf(const CycleFixture& f)
{
    // Copies the fixture's bytes, which are what storeCycle and the simulated tool's files take.
    return QByteArray(reinterpret_cast<const char*>(f.bytes.data()), static_cast<qsizetype>(f.bytes.size()));
}

// 100,000 cycles of one tool, a hundred a day from 2024-01-01 on, built once for the run.
struct BigArchive {
    QTemporaryDir dir;
    std::unique_ptr<ArchiveStore> store;
    QDate firstDay{2024, 1, 1};
    BigArchive()
    {
        store = ArchiveStore::open(dir.filePath(QLatin1String(ArchiveFileName)));
        if (!store)
            return;
        store->recordTool({Serial, QStringLiteral("AKP 120"), {}, {}, QDateTime::currentDateTime(), QDateTime::currentDateTime(), 0});
        // The 100,000 inserts go into one transaction on the store's own connection; COMMIT closes
        // it after the loop.
        QSqlQuery(store->database()).exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < ArchivedCycles; ++i) {
            // Integer division puts a hundred cycles on each day, so i = 0 to 99 fall on
            // 2024-01-01 and the archive spans 1,000 days.
            const QDate day = firstDay.addDays(i / 100);
            // Names are the counter padded to six digits, so i = 0 gives "000001".
            store->storeCycle(Serial, dayFolder(day), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                              bytesOf(cycle(static_cast<std::uint32_t>(i + 1), day, 300)));
        }
        QSqlQuery(store->database()).exec(QStringLiteral("COMMIT"));
    }
};

BigArchive& bigArchive()
{
    // Built on first use and shared by every later benchmark, outside their timing loops.
    static BigArchive archive;
    return archive;
}

// Sync of 20 new cycles of about 1,000 samples with 1 ms per HID transfer.
void BM_Sync20NewCyclesWithUsbTiming(benchmark::State& state)
{
    SystemClock clock;
    SimHidPlatform sim(clock);
    CountingHidPlatform hid(sim);
    SimulatedTool& tool = sim.addTool(SimScenario::New);
    tool.setCycleRecording(false);
    tool.setRecordRequests(false);
    // Twenty cycle files named like "20261210\000001", the day's folder then the padded counter,
    // each of 1,000 samples.
    for (std::uint32_t c = 1; c <= 20; ++c)
        tool.files()[QStringLiteral("20261210\\%1").arg(c, 6, 10, QLatin1Char('0')).toStdString()] =
            cycle(c, QDate(2026, 12, 10), 1000).bytes;
    TUsbHidInterface link(hid, clock);
    if (!link.Open(ToolVendorId, ToolProductId, 0)) {
        state.SkipWithError("no simulated tool");
        return;
    }
    // The 1 ms latency is set only after Open, so opening the link is not delayed by it.
    tool.setLatencyMs(1.0);
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration gets a new, empty archive, so every sync finds all 20 cycles new; the
        // transfer count is reset so it covers this sync alone.
        QTemporaryDir dir;
        auto store = ArchiveStore::open(dir.filePath(QLatin1String(ArchiveFileName)));
        hid.resetCounts();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        Sync sync(link, *store, clock);
        const SyncResult r = sync.run(Serial);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (r != SyncResult::Complete || sync.copied() < 20)
            state.SkipWithError("the sync did not copy the 20 cycles");
        // The model allows 1 ms per counted transfer; ratio_to_model is the measured time over
        // that floor.
        const double modelMs = static_cast<double>(hid.transfers()) * 1.0;
        state.counters["cycles"] = sync.copied();
        state.counters["ms"] = ms;
        state.counters["model_ms"] = modelMs;
        state.counters["ratio_to_model"] = ms / modelMs;
    }
}
BENCHMARK(BM_Sync20NewCyclesWithUsbTiming)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ListADayAmong100k(benchmark::State& state)
{
    BigArchive& a = bigArchive();
    // Day 517 lies inside the 1,000 days and holds cycles 51,701 to 51,800.
    const QDate day = a.firstDay.addDays(517);
    std::size_t n = 0;
    for (auto _ : state)
        n = a.store->cycles(Serial, day, day).size();
    if (n != 100)
        state.SkipWithError("not the day's 100 cycles");
    state.counters["cycles"] = static_cast<double>(n);
}
BENCHMARK(BM_ListADayAmong100k)->Unit(benchmark::kMillisecond);

void BM_ListAMonthAmong100k(benchmark::State& state)
{
    BigArchive& a = bigArchive();
    // June 2025 lies inside the span; its 30 days at 100 cycles each give the 3,000 cycles the
    // check expects.
    const QDate from(2025, 6, 1), to(2025, 6, 30);
    std::size_t n = 0, days = 0;
    for (auto _ : state) {
        n = a.store->cycles(Serial, from, to).size();
        days = a.store->days(Serial, from, to).size();
    }
    if (n != 3000 || days != 30)
        state.SkipWithError("not the month's 3,000 cycles on 30 days");
    state.counters["cycles"] = static_cast<double>(n);
}
BENCHMARK(BM_ListAMonthAmong100k)->Unit(benchmark::kMillisecond);

void BM_CsvExport100k(benchmark::State& state)
{
    BigArchive& a = bigArchive();
    const QString out = a.dir.filePath(QStringLiteral("all.csv"));
    int rows = 0;
    // Run with empty dates and options; the check afterwards expects one row for each of the
    // 100,000 cycles.
    for (auto _ : state)
        rows = exportCsv(*a.store, Serial, {}, {}, out, {}).rows;
    if (rows != ArchivedCycles)
        state.SkipWithError("not every cycle exported");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CsvExport100k)->Iterations(3)->Unit(benchmark::kMillisecond);

// The multi-cycle report of 20 cycles of a day, read from the archive of 100,000 (both passes).
void BM_MultiCycleReport20FromArchive(benchmark::State& state)
{
    BigArchive& a = bigArchive();
    const QDate day = a.firstDay.addDays(300);
    QStringList paths;
    // Keeps the first 20 of day 300's cycles, each as "day\name", the form splitCyclePath takes
    // apart.
    for (const ArchivedCycle& c : a.store->cycles(Serial, day, day))
        if (paths.size() < 20)
            paths << c.day + QLatin1Char('\\') + c.name;
    SystemClock clock;
    SimHidPlatform none(clock);
    TUsbHidInterface link(none, clock);  // never opened: the report reads only from the archive
    ReportValues values;
    QImage picture;
    ChartState chart;
    MultiCycleReport report(link, values, {picture, chart});
    // The report reads from the archive through this: a path that does not split or names no
    // stored cycle gives 0, otherwise the cycle's bytes are copied, cut to the buffer's size, and
    // their count is returned.
    report.setFileSource([&a](const QString& path, std::span<std::uint8_t> buffer) {
        QString d, n;
        if (!ArchiveRecorder::splitCyclePath(path, d, n))
            return 0;
        const auto c = a.store->cycle(Serial, d, n);
        if (!c)
            return 0;
        const QByteArray bytes = a.store->cycleData(c->id);
        const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), buffer.size());
        std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()), size, buffer.begin());
        return static_cast<int>(size);
    });
    report.setCaptions({QStringLiteral("Title"), QStringLiteral("Betriebsstunden:"), QStringLiteral("Akkuspannung:"),
                        QStringLiteral("Abschaltdrehzahl:"), QStringLiteral("Abschaltarbeitswert:"),
                        QStringLiteral("nicht gelesen"), QStringLiteral("Datei beschädigt"), 0});
    for (auto _ : state) {
        // The paths are set again in every iteration, so each makeReport works through all 20
        // cycles.
        report.setReportPaths(paths);
        const report::PreparedReport out = report.makeReport()->prepare(QDateTime(QDate(2026, 12, 10), QTime(10, 0)));
        // Twenty cycles are expected to fill two pages; any unread cycle counts as a failure.
        if (out.pageCount() != 2 || report.failedReads() != 0)
            state.SkipWithError("the report is not two pages of 20 cycles");
    }
}
BENCHMARK(BM_MultiCycleReport20FromArchive)->Unit(benchmark::kMillisecond);

}  // namespace
