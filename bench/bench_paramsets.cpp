// ListParameterSets over a folder of 60 parameter sets (goal: at most 20 ms): the folder scan and
// file reading alone, and the feature filling CbConfigFiles and ParameterSetPaths of the main form.
// With one set just under the 1 MB limit beside them, the list (read at every start) may take at
// most 50 ms more.
#include "ui/MainContext.h"
#include "bench/support/BenchSupport.h"
#include "ui/MainState.h"
#include "link/Usbhidinterface.h"
#include "params/ParameterSetList.h"
#include "params/ui/ParameterFeature.h"
#include "params/ui/ParameterSetFeature.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "sim/SimHidPlatform.h"
#include "ui_Main.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

// 60 sets as a save writes them, each with its own text, plus a few other files of the folder.
struct SetFolder {
    // The folder and its files are removed when the fixture is destroyed.
    QTemporaryDir dir;
    SetFolder()
    {
        for (int i = 0; i < 60; ++i) {
            // Names run from set00 to set59 with two-digit zero padding.
            QFile f(dir.filePath(QStringLiteral("set%1.tcf").arg(i, 2, 10, QLatin1Char('0'))));
            // If a file cannot be created, the remaining sets are not written. The count checks in
            // the benchmarks then report the shortfall.
            if (!f.open(QIODevice::WriteOnly))
                return;
            // CRLF lines as a save writes them. Only the Text line differs, by the set's number.
            f.write("[Parameter]\r\nKennung=0x00000201\r\nText=Parametersatz " + QByteArray::number(i) +
                    "\r\nTyp=AKP 120\r\nRuecklaufzeit=2500\r\nMaxPresszeit=10000\r\nTestUBattWarnung=15000\r\n"
                    "TestUBattMin=14000\r\nTestUBattPWM=50\r\nRucklaufPwmStart=100\r\nRucklaufPwmHold=30\r\n"
                    "AwSprung=10\r\nMinAw=80\r\nMinAwGelb=90\r\nMinAwGruen=95\r\nMaxAwGelb=110\r\nMaxAwGruen=105\r\n"
                    "ServiceIntervall=10000\r\nStartGarantie=50\r\nMinTemp=-10\r\nMaxTemp=50\r\n"
                    "AbschaltdruckMin=650\r\nAbschaltdruckMax=720\r\nKolbendurchmesser=40\r\nFlags=0\r\nCS=9600\r\n");
        }
        // Files of the folder that are not parameter sets, written beside the 60 sets.
        for (const char* other : {"pressdiag.ini", "logo", "manual.pdf"}) {
            QFile f(dir.filePath(QString::fromLatin1(other)));
            if (f.open(QIODevice::WriteOnly))
                f.write("[Settings]\r\nLanguage=0\r\n");
        }
    }
};

void BM_ListParameterSetsLogic(benchmark::State& state)
{
    SetFolder folder;
    for (auto _ : state) {
        const ParameterSetListing l = listParameterSets(folder.dir.path());
        // 60 sets are expected to list as 50 entries with no entry selected; anything else marks
        // the run as skipped.
        if (l.entries.size() != 50 || l.selected != -1)
            state.SkipWithError("60 sets must list as 50 with none selected");
        benchmark::DoNotOptimize(l.entries.data());
    }
}

void BM_ListParameterSetsWithOneOf1MB(benchmark::State& state)
{
    SetFolder folder;
    {
        // Appends lines of at most 15 bytes, such as "X000123=123\r\n", until the size reaches 1
        // MB minus 20. The last line can add at most 15 more bytes, so the file stays just under
        // the 1 MB limit.
        QByteArray big = "[Parameter]\r\nKennung=0x00000201\r\nText=Grosser Satz\r\n";
        for (int i = 0; big.size() < 1024 * 1024 - 20; ++i)
            big += "X" + QByteArray::number(i).rightJustified(6, '0') + "=" + QByteArray::number(i) + "\r\n";
        QFile f(folder.dir.filePath(QStringLiteral("big.tcf")));
        if (f.open(QIODevice::WriteOnly))
            f.write(big);
    }
    for (auto _ : state) {
        const ParameterSetListing l = listParameterSets(folder.dir.path());
        // The large set must appear first among the 50 entries, so it is actually read rather than
        // left out.
        if (l.entries.size() != 50 || l.entries.front().text != QStringLiteral("Grosser Satz"))
            state.SkipWithError("the large set must be listed first of 50");
        benchmark::DoNotOptimize(l.entries.data());
    }
}

// Runs the feature against a full main form, with a fake clock and a simulated HID platform
// without a tool. appDir points at the set folder.
void BM_ListParameterSetsFeature(benchmark::State& state)
{
    SetFolder folder;
    FakeClock clock;
    SimHidPlatform hid{clock};
    TUsbHidInterface link{hid, clock};
    NoPrompts prompts;
    NoShell shell;
    AppPaths paths;
    paths.appDir = folder.dir.path();
    QWidget window;
    Ui::THauptDialog ui;
    ui.setupUi(&window);
    MainState mainState;
    MainContext ctx{window, ui, mainState, link, clock, prompts, shell, paths, {}};
    ParameterFeature params(ctx);
    ParameterSetFeature sets(ctx, params);
    for (auto _ : state) {
        // Fills the form's CbConfigFiles each iteration; 50 items are expected.
        sets.ListParameterSets();
        if (ui.CbConfigFiles->count() != 50)
            state.SkipWithError("60 sets must list as 50");
    }
}

BENCHMARK(BM_ListParameterSetsLogic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListParameterSetsWithOneOf1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListParameterSetsFeature)->Unit(benchmark::kMillisecond);
}  // namespace
