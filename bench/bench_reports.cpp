// Costs of the reports: a multi-cycle report of 20 cycles against the USB timing model (the model
// time of reading the 20 files once is the floor), layout and PDF export of 100 blocks without a
// tool, and opening the preview of a one-page report.
#include "bench/support/BenchSupport.h"
#include "curves/CycleArchive.h"
#include "curves/MultiCycleReport.h"
#include "curves/SingleCycleReport.h"
#include "link/Usbhidinterface.h"
#include "platform/Clock.h"
#include "report/ReportExport.h"
#include "report/ReportRenderer.h"
#include "report/ui/ReportPreview.h"
#include "sim/SimHidPlatform.h"
#include "sim/SimulatedTool.h"
#include "tests/curves/CycleFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QPrinter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>

namespace {

const QDateTime Now(QDate(2026, 12, 10), QTime(10, 0, 0));

// A cycle of about a thousand samples: a start, a rise, a plateau and the release.
CycleFixture cycle(std::uint32_t counter)
{
    std::vector<std::uint8_t> s;
    for (int i = 0; i < 100; ++i)
        s.push_back(2);
    for (int v = 4; v <= 150; v += 2)
        s.push_back(static_cast<std::uint8_t>(v));
    while (s.size() < 1000)
        s.push_back(static_cast<std::uint8_t>(140 + (s.size() % 5)));
    for (int i = 0; i < 20; ++i)
        s.push_back(5);
    CycleFixture f;
    f.be32(CycleOffset::CycleCounter, counter)
        .be32(CycleOffset::MotorTimeMs, 3599999)
        .u8(CycleOffset::BatteryVoltage10, 168)
        .u8(CycleOffset::RevolutionTimeMs, 7)
        .u8(CycleOffset::SampleIntervalMs, 5)
        .bands(100, 110, 120, 140, 150)
        .span(static_cast<std::uint32_t>(s.size() * 5))
        .samples(s);
    return f;
}

QStringList twentyCycles(SimulatedTool& tool)
{
    QStringList paths;
    for (std::uint32_t c = 1; c <= 20; ++c) {
        paths << QStringLiteral("20261210\\%1").arg(c, 6, 10, QLatin1Char('0'));
        tool.files()[paths.back().toStdString()] = cycle(c).bytes;
    }
    return paths;
}

// The whole report, both passes, with 1 ms per HID transfer; ratio_to_model compares it with the
// model time of reading each of the 20 files once (transfers counted, 1 ms each).
void BM_MultiCycleReport20WithUsbTiming(benchmark::State& state)
{
    SystemClock clock;
    SimHidPlatform sim(clock);
    CountingHidPlatform hid(sim);
    SimulatedTool& tool = sim.addTool(SimScenario::New);
    tool.setCycleRecording(false);
    tool.setRecordRequests(false);
    const QStringList paths = twentyCycles(tool);
    TUsbHidInterface link(hid, clock);
    if (!link.Open(ToolVendorId, ToolProductId, 0)) {
        state.SkipWithError("no simulated tool");
        return;
    }
    hid.resetCounts();
    for (const QString& p : paths) {
        CycleBuffer buffer{};
        link.ReadToolFile(p, buffer);
    }
    const double modelMs = static_cast<double>(hid.transfers()) * 1.0;
    tool.setLatencyMs(1.0);

    ReportValues values;
    QImage picture;
    ChartState chart;
    MultiCycleReport report(link, values, {picture, chart});
    report.setCaptions({QStringLiteral("Title"), QStringLiteral("Betriebsstunden:"), QStringLiteral("Akkuspannung:"),
                        QStringLiteral("Abschaltdrehzahl:"), QStringLiteral("Abschaltarbeitswert:"),
                        QStringLiteral("nicht gelesen"), QStringLiteral("Datei beschädigt"), 0});
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        report.setReportPaths(paths);
        const report::PreparedReport out = report.makeReport()->prepare(Now);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (out.pageCount() != 2 || report.toolReads() != 20)
            state.SkipWithError("the report is not two pages of 20 cycles read once");
        state.counters["ms"] = ms;
        state.counters["model_ms"] = modelMs;
        state.counters["ratio_to_model"] = ms / modelMs;
    }
}
BENCHMARK(BM_MultiCycleReport20WithUsbTiming)->Iterations(3)->Unit(benchmark::kMillisecond);

// 100 blocks with their values and pictures (as the tool's cycles would give them), laid out and
// written as a PDF document.
void BM_LayoutAndPdf100Records(benchmark::State& state)
{
    QImage picture(206, 81, QImage::Format_RGB32);
    picture.fill(QColor(170, 255, 174));
    auto t = report::builtInTemplate(QStringLiteral("frxPrintReport"));
    if (!t) {
        state.SkipWithError("no template");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        report::Report r(*t);
        r.dataSet().recordCount = 100;
        r.setOnGetValue([&r](const QString& name) {
            if (name == QLatin1String("Presszyklus"))
                return QStringLiteral("%1").arg(r.currentRecord(), 6, 10, QLatin1Char('0'));
            if (name == QLatin1String("Datum"))
                return QStringLiteral("10.12.2026  10:00:00");
            return QStringLiteral("16.8V");
        });
        r.setOnBeforePrint([&picture](report::ReportObject& o) {
            if (o.name == QLatin1String("Picture1"))
                o.picture = picture;
        });
        const report::PreparedReport out = r.prepare(Now);
        const QByteArray pdf = report::pdfDocument(out);
        if (out.pageCount() != 8 || pdf.isEmpty())
            state.SkipWithError("not 8 pages of PDF");
        bytes = static_cast<std::size_t>(pdf.size());
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LayoutAndPdf100Records)->Unit(benchmark::kMillisecond);

// A day of 20,000 cycles as `pressdiag-cli report --day` makes it: the listing, every cycle read
// once from the simulated tool (no USB latency), the PDF written page by page. Peak RSS of the
// process is reported; run this benchmark alone (--benchmark_filter=DayReport) so that the peak is
// its own. rss_before_mb is the process with the tool's 20,000 files in it, before the report.
void BM_DayReport20000CyclesPdf(benchmark::State& state)
{
    const auto peakMb = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_maxrss) / 1024.0;
    };
    SystemClock clock;
    SimHidPlatform sim(clock);
    SimulatedTool& tool = sim.addTool(SimScenario::New);
    tool.setCycleRecording(false);
    tool.setRecordRequests(false);
    tool.files().clear();
    const QDate day(2026, 12, 10);
    const int cycles = static_cast<int>(state.range(0));
    for (int c = 1; c <= cycles; ++c)
        tool.files()[cyclePath(day, QStringLiteral("%1").arg(c, 6, 10, QLatin1Char('0'))).toStdString()] =
            cycle(static_cast<std::uint32_t>(c)).bytes;
    TUsbHidInterface link(sim, clock);
    if (!link.Open(ToolVendorId, ToolProductId, 0)) {
        state.SkipWithError("no simulated tool");
        return;
    }
    const double before = peakMb();
    QTemporaryDir dir;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const CycleListing listing = listCycles(link, day);
        QStringList paths;
        for (const QString& n : listing.names)
            paths << cyclePath(day, n);
        ReportValues values;
        QImage picture;
        ChartState chart;
        MultiCycleReport report(link, values, {picture, chart});
        report.setReportPaths(paths);
        report.setCaptions({QStringLiteral("Title"), QStringLiteral("Betriebsstunden:"), QStringLiteral("Akkuspannung:"),
                            QStringLiteral("Abschaltdrehzahl:"), QStringLiteral("Abschaltarbeitswert:"),
                            QStringLiteral("nicht gelesen"), QStringLiteral("Datei beschädigt"), 0});
        const auto engine = report.makeReport();
        const report::ReportExportResult r =
            report::exportReportPdf(engine->stream(Now), dir.filePath(QStringLiteral("day.pdf")), QStringLiteral("Title"));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r.ok || paths.size() != cycles || report.failedReads() != 0)
            state.SkipWithError("the report was not written");
        state.counters["s"] = s;
        state.counters["pdf_mb"] = static_cast<double>(QFileInfo(r.files.value(0)).size()) / 1e6;
    }
    state.counters["rss_before_mb"] = before;
    state.counters["rss_peak_mb"] = peakMb();
}
BENCHMARK(BM_DayReport20000CyclesPdf)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

// From the prepared single-cycle report to the preview on screen with its page drawn.
void BM_PreviewOpenOnePage(benchmark::State& state)
{
    ChartSnapshot snapshot;
    for (int i = 0; i < ChartSnapshot::FieldCount; ++i)
        snapshot.set(static_cast<ChartSnapshot::Field>(i), QStringLiteral("Gesamtzählerstand: 0h:59m"));
    QImage picture(633, 281, QImage::Format_RGB32);
    picture.fill(QColor(128, 255, 128));
    const SingleCycleReportData data{QStringLiteral("Analysesoftware"), {QStringLiteral("Kommentar")}, picture,
                                     Verdict::Ok, 0};
    NoPrompts prompts;
    report::PrintTarget noPrinter;
    for (auto _ : state) {
        const auto r = frxPrintSingle(snapshot, data);
        report::ReportPreview preview(r->prepare(Now), report::PreviewServices{prompts, noPrinter, QString()});
        preview.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(preview.pageCount());
    }
}
BENCHMARK(BM_PreviewOpenOnePage)->Unit(benchmark::kMillisecond);

}  // namespace
