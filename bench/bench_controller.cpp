// Programming a 48 KB image into the simulated controller: the whole ProgramController road
// against the serial device model at 57,600 baud and 11 bits per byte (virtual time, so the figure
// is what the protocol and the program's waits cost on a real line), and the same road on the real
// clock with the program's CPU time beside it.
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "production/ProgramController.h"
#include "sim/SimProductionBench.h"
#include "sim/SimSampleImages.h"

#include <benchmark/benchmark.h>

#include <ctime>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class SilentPrompts final : public Prompts {
public:
    void message(const QString&, const QString&, PromptIcon) override { ++messages; }
    bool question(const QString&, const QString&, PromptIcon) override { return false; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest&) override { return std::nullopt; }
    bool printDialog(QPagedPaintDevice&, const PrintDialogRequest&) override { return false; }
    int execDialog(QDialog&) override { return 0; }
    int messages = 0;
};

constexpr std::uint32_t ImageSize = 48 * 1024;

QString writeImage(const QTemporaryDir& dir)
{
    const SimImageBlock block = SimControllerImage(ImageSize, false);
    const QString path = dir.filePath("bench.hex");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(SimIntelHex(std::span(&block, 1))));
    return path;
}

QString libraryDir() { return QStringLiteral(PRESSDIAG_LIBRARY_DIR); }

// Programs the image once; the wire's byte count and time, and false on failure.
bool programOnce(Clock& clock, const QString& hex, std::uint64_t& bytes, std::uint64_t& wireUs)
{
    SilentPrompts prompts;
    SimProductionBench bench(clock, nullptr, true);
    ControllerLibraries libs{QStringList{libraryDir()}};
    ProgramContext ctx{clock, prompts, bench.programPort(), libs, ControllerPort{}, {}, {}, {}, {}, {}, {},
                       &bench.libraryPort()};
    const std::uint64_t start = bench.tty().nowUs();
    const bool ok = ProgramController(ctx, {hex, true, false, false}) && prompts.messages == 0;
    bytes = bench.tty().bytesToController() + bench.tty().bytesToHost();
    wireUs = bench.tty().nowUs() - start;
    if (libs.loaded())
        libs.stbl.STBL_SetSerialPort(nullptr);
    return ok;
}

double lineModelMs(std::uint64_t bytes) { return static_cast<double>(bytes) * 11.0 * 1000.0 / 57600.0; }

// The whole road at line speed, on virtual time: how far above the pure byte time it lands.
void BM_Program48KbAgainstLineModel(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString hex = writeImage(dir);
    std::uint64_t bytes = 0, wireUs = 0;
    for (auto _ : state) {
        FakeClock clock;
        if (!programOnce(clock, hex, bytes, wireUs))
            state.SkipWithError("programming failed");
    }
    const double model = lineModelMs(bytes), took = static_cast<double>(wireUs) / 1000.0;
    state.counters["line_model_ms"] = model;
    state.counters["virtual_ms"] = took;
    state.counters["ratio"] = model > 0 ? took / model : 0;
}
BENCHMARK(BM_Program48KbAgainstLineModel)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same road on the real clock, as the window and the command line run it: the wall time
// against the line model, and the process's CPU time over the wall time (a line that sleeps
// between its bytes costs next to nothing).
void BM_Program48KbRealTimeCpu(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString hex = writeImage(dir);
    std::uint64_t bytes = 0, wireUs = 0;
    double wallMs = 0, cpuMs = 0;
    for (auto _ : state) {
        SystemClock clock;
        const std::uint64_t wall0 = clock.tickMs();
        const std::clock_t cpu0 = std::clock();
        if (!programOnce(clock, hex, bytes, wireUs))
            state.SkipWithError("programming failed");
        cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        wallMs = static_cast<double>(clock.tickMs() - wall0);
    }
    state.counters["line_model_ms"] = lineModelMs(bytes);
    state.counters["wall_ms"] = wallMs;
    state.counters["ratio"] = wallMs / lineModelMs(bytes);
    state.counters["cpu_ms"] = cpuMs;
    state.counters["cpu_percent"] = wallMs > 0 ? 100.0 * cpuMs / wallMs : 0;
}
BENCHMARK(BM_Program48KbRealTimeCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
