// The archive on a PostgreSQL server (a private cluster over its Unix socket, started for the run):
// sync of new cycles against the USB timing model, and listing a tool's month among 1,000,000
// archived cycles of 100 tools.
#include "archive/ArchiveStore.h"
#include "archive/Sync.h"
#include "bench/support/BenchSupport.h"
#include "link/Usbhidinterface.h"
#include "platform/Clock.h"
#include "sim/SimHidPlatform.h"
#include "sim/SimulatedTool.h"
#include "tests/curves/CycleFixture.h"
#include "tests/support/PgTestServer.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// Serial under which the sync benchmark asks the sync to run.
const QString Serial = QStringLiteral("0815-4711");

// Builds a cycle file of the given length. The first half of the samples rises linearly from 2,
// and the second half holds at 140 to 144. For 1,000 samples, sample 499 is 2 + 499 * 140 / 500 =
// 141. The hour (8 to 16) and the minute come from the counter, so counter 20 is stamped 10:20.
CycleFixture cycle(std::uint32_t counter, const QDate& day, int samples)
{
    std::vector<std::uint8_t> s;
    for (int i = 0; i < samples; ++i)
        s.push_back(static_cast<std::uint8_t>(i < samples / 2 ? 2 + i * 140 / (samples / 2) : 140 + i % 5));
    CycleFixture f;
    // The span is samples times the 5 ms sample interval: 1,000 samples give 5,000.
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

// Copies the fixture's bytes into the QByteArray form that storeCycle takes.
QByteArray bytesOf(const CycleFixture& f)
{
    return QByteArray(reinterpret_cast<const char*>(f.bytes.data()), static_cast<qsizetype>(f.bytes.size()));
}

// The function-local static starts the private server on the first call only. Both benchmarks
// share it for the rest of the process.
PgTestServer& server()
{
    static auto s = PgTestServer::startPrivate();
    return *s;
}

// Sync of 20 new cycles of about 1,000 samples with 1 ms per HID transfer, into a fresh database.
void BM_SyncToServer20NewCyclesWithUsbTiming(benchmark::State& state)
{
    // Without a server the benchmark is skipped and reports the server's own reason.
    if (!server().available()) {
        state.SkipWithError(qPrintable(server().unavailableReason()));
        return;
    }
    SystemClock clock;
    SimHidPlatform sim(clock);
    // The counting wrapper sits between the link and the simulator, so every transfer of the sync
    // is counted for the model.
    CountingHidPlatform hid(sim);
    SimulatedTool& tool = sim.addTool(SimScenario::New);
    tool.setCycleRecording(false);
    tool.setRecordRequests(false);
    // Files are named by day folder plus a six-digit counter, e.g. 20261210\000007 for c = 7.
    for (std::uint32_t c = 1; c <= 20; ++c)
        tool.files()[QStringLiteral("20261210\\%1").arg(c, 6, 10, QLatin1Char('0')).toStdString()] =
            cycle(c, QDate(2026, 12, 10), 1000).bytes;
    TUsbHidInterface link(hid, clock);
    if (!link.Open(ToolVendorId, ToolProductId, 0)) {
        state.SkipWithError("no simulated tool");
        return;
    }
    // From here on, each transfer costs 1 ms.
    tool.setLatencyMs(1.0);
    for (auto _ : state) {
        // Creating the database and opening the store are left out of the timing. A fresh database
        // each iteration keeps all 20 cycles new to the sync. Resetting the counts limits the
        // transfers to this one sync.
        state.PauseTiming();
        QString name;
        const QString url = server().createDatabase(nullptr, &name);
        auto store = ArchiveStore::open(url);
        hid.resetCounts();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        Sync sync(link, *store, clock);
        const SyncResult r = sync.run(Serial);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // Anything short of a complete run with all 20 copied marks the run as skipped, so its
        // figures are not taken for a real sync.
        if (r != SyncResult::Complete || sync.copied() < 20)
            state.SkipWithError("the sync did not copy the 20 cycles");
        // Each counted transfer is charged the 1 ms latency: 300 transfers would model 300 ms.
        const double modelMs = static_cast<double>(hid.transfers()) * 1.0;
        state.counters["cycles"] = sync.copied();
        state.counters["ms"] = ms;
        state.counters["model_ms"] = modelMs;
        state.counters["ratio_to_model"] = ms / modelMs;
        // The store is released before its database is dropped, and both steps stay outside the
        // timing.
        state.PauseTiming();
        store.reset();
        server().dropDatabase(name);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SyncToServer20NewCyclesWithUsbTiming)->Iterations(3)->Unit(benchmark::kMillisecond);

// 100 tools of 10,000 cycles each, 100 a day from 2024-01-01 on. One tool's cycles are stored
// through the store; the other 99 are copies of them made by the server (a million stores one by
// one would take most of an hour), each with its own serial and hash.
struct MillionArchive {
    // Stays null when the server is unavailable or the store does not open; the listing benchmark
    // skips on null.
    std::unique_ptr<ArchiveStore> store;
    QDate firstDay{2024, 1, 1};
    MillionArchive()
    {
        if (!server().available())
            return;
        store = ArchiveStore::open(server().createDatabase());
        if (!store)
            return;
        QSqlQuery q(store->database());
        // The 10,000 stores run inside one transaction on the store's own connection.
        q.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 10000; ++i) {
            // i / 100 gives 100 cycles a day: i = 9999 lands 99 days on, on 2024-04-09. Names run
            // from 000001 to 010000.
            const QDate day = firstDay.addDays(i / 100);
            store->storeCycle(QStringLiteral("T000"), dayFolder(day), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                              bytesOf(cycle(static_cast<std::uint32_t>(i + 1), day, 300)));
        }
        q.exec(QStringLiteral("COMMIT"));
        // Copies T000's rows once for each t from 1 to 99 as T001 to T099. md5 of the hash and t
        // gives each copy its own hash. With T000 this makes 1,000,000 rows.
        q.exec(QStringLiteral(
            "INSERT INTO cycles(serial, day, name, hash, size, data, recorded, counter, motor_time_ms, switch_off_value, "
            "error_bits, warning_bits, green_from, green_to, yellow_from, yellow_to, voltage, temperature, revolution_ms, "
            "peak, rise_ms, rise_rate, verdict) "
            "SELECT 'T' || lpad(t::text, 3, '0'), day, name, md5(hash || t::text), size, data, recorded, counter, "
            "motor_time_ms, switch_off_value, error_bits, warning_bits, green_from, green_to, yellow_from, yellow_to, "
            "voltage, temperature, revolution_ms, peak, rise_ms, rise_rate, verdict "
            "FROM cycles, generate_series(1, 99) AS t WHERE serial = 'T000'"));
        // Registers all 100 serials, T000 to T099.
        for (int t = 0; t < 100; ++t)
            store->recordTool({QStringLiteral("T%1").arg(t, 3, 10, QLatin1Char('0')), QStringLiteral("AKP 120"), {}, {},
                               QDateTime::currentDateTime(), QDateTime::currentDateTime(), 0});
        // Refreshes the planner statistics after the bulk insert, so the listing queries are
        // planned against the full table.
        q.exec(QStringLiteral("ANALYZE"));
    }
};

// Built on the first call only, before the timed loop, so the archive is filled once per process.
MillionArchive& millionArchive()
{
    static MillionArchive archive;
    return archive;
}

void BM_ServerListAMonthAmong1MOf100Tools(benchmark::State& state)
{
    MillionArchive& a = millionArchive();
    if (!a.store) {
        state.SkipWithError("no archive on the server");
        return;
    }
    // February 2024 has 29 days. At 100 cycles a day, T042, as a copy of T000, should list 2,900
    // cycles on 29 days.
    const QDate from(2024, 2, 1), to(2024, 2, 29);
    const QString serial = QStringLiteral("T042");
    std::size_t n = 0, days = 0;
    for (auto _ : state) {
        n = a.store->cycles(serial, from, to).size();
        days = a.store->days(serial, from, to).size();
    }
    // Checks the last iteration's results.
    if (n != 2900 || days != 29)
        state.SkipWithError("not the month's 2,900 cycles on 29 days");
    state.counters["cycles"] = static_cast<double>(n);
    // Reports the table's total row count, which should be 1,000,000.
    QSqlQuery q(a.store->database());
    if (q.exec(QStringLiteral("SELECT count(*) FROM cycles")) && q.next())
        state.counters["archived"] = q.value(0).toDouble();
}
BENCHMARK(BM_ServerListAMonthAmong1MOf100Tools)->Unit(benchmark::kMillisecond);

}  // namespace
