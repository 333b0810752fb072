// Reading settings files and parameter sets of any shape up to the 1 MB limit (goal: at most 50 ms
// each): a file of ~105,000 sections, one of ~110,000 keys in one section, and the checksum of a
// parameter set of that size, as the window's start and `checksum` read them.
#include "params/ParameterSetFile.h"
#include "platform/Profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A file just under the size limit made of lines line(i), i = 0, 1, ...
template <class Line>
QString fileOfLines(QTemporaryDir& dir, const char* name, QByteArray head, Line line)
{
    QByteArray bytes = std::move(head);
    for (int i = 0;; ++i) {
        const QByteArray next = line(i);
        if (bytes.size() + next.size() > Profile::MaxFileSize)
            break;
        bytes += next;
    }
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QByteArray number(int i) { return QByteArray::number(i).rightJustified(6, '0'); }

void BM_ReadSections(benchmark::State& state)
{
    QTemporaryDir dir;
    // "[S000123]\n": ~105,000 sections.
    const QString path = fileOfLines(dir, "sections.ini", {}, [](int i) { return "[S" + number(i) + "]\n"; });
    for (auto _ : state) {
        Profile p(path);
        benchmark::DoNotOptimize(p.readString("Settings", "Language"));
    }
    state.counters["sections"] = static_cast<double>(Profile(path).sections().size());
}

void BM_ReadKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    // "K012345=\n": ~116,000 keys in one section.
    const QString path = fileOfLines(dir, "keys.ini", "[Parameter]\n", [](int i) { return "K" + number(i) + "=\n"; });
    for (auto _ : state) {
        Profile p(path);
        benchmark::DoNotOptimize(p.readString("Parameter", "K000007"));
    }
    state.counters["keys"] = static_cast<double>(Profile(path).keys("Parameter").size());
}

// The same section named again and again: every repeat is skipped as the profile functions do.
void BM_ReadRepeatedSections(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = fileOfLines(dir, "repeats.tcf", {}, [](int i) { return i % 2 ? QByteArray("Kennung=1\n") : QByteArray("[parameter]\n"); });
    for (auto _ : state) {
        ParameterSetFile f(path);
        benchmark::DoNotOptimize(f.checksum());
    }
}

void BM_ChecksumOfLargeSet(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = fileOfLines(dir, "large.tcf", "[Parameter]\r\nKennung=0x201\r\nCS=1\r\n",
                                     [](int i) { return "X" + number(i) + "=" + QByteArray::number(i) + "\r\n"; });
    for (auto _ : state) {
        ParameterSetFile f(path);
        benchmark::DoNotOptimize(f.checksum());
    }
}

}  // namespace

BENCHMARK(BM_ReadSections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRepeatedSections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChecksumOfLargeSet)->Unit(benchmark::kMillisecond);
