// Start-up's collection scan on 1000 and 5000 complete sets, against a plain single-threaded
// loop that opens each of the same files and reads its first 2 KB (the header the scan reads).
#include "DemoWorld.h"
#include "QuietShell.h"
#include "ScanFloor.h"
#include "app/frmMain.h"
#include "base/AppState.h"
#include "base/Shell.h"
#include "collection/LoadCollection.h"
#include "ships/ShipGraphics.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A collection, made once for the whole run, and the names of its files.
struct Collection {
    QTemporaryDir dir;
    bool ok = false;
    std::vector<QByteArray> files;

    explicit Collection(int sets) {
        ok = dir.isValid() && vx::demo::MakeScanCollection(dir.path(), sets);
        files = vx::bench::SetFiles(dir.filePath(QStringLiteral("Shipsets")));
        ok = ok && files.size() == static_cast<size_t>(sets) * 9;
    }
};

const Collection& CollectionOf(int sets) {
    static std::map<int, std::unique_ptr<Collection>> collections;
    auto& collection = collections[sets];
    if (!collection) collection = std::make_unique<Collection>(sets);
    return *collection;
}

using vx::bench::Clock;
using vx::bench::OpenAndReadHeaders;
using vx::bench::Seconds;

// The scan as start-up runs it (a fresh main window with its grid built, the file system
// service and the roll names in place), timed alone; the plain loop over the same files is
// timed in the same iteration, so that the ratio compares like with like.
void BM_StartupScan(benchmark::State& state) {
    const int sets = static_cast<int>(state.range(0));
    const Collection& collection = CollectionOf(sets);
    if (!collection.ok) {
        state.SkipWithError("could not make the collection");
        return;
    }
    const QString programDir = collection.dir.path();
    double scanSeconds = 0;
    double loopSeconds = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        vx::QuietShell shell;
        vx::AppState app(shell, programDir);
        vx::frmMain main(app);
        app.fileSystem = std::make_unique<vx::FileSystem>();
        app.RollNames = vx::kRollNames;
        main.BuildCollectionGrid();

        const auto start = Clock::now();
        try {
            vx::LoadCollection(main);
        } catch (const vx::QuietShell::Ended&) {
            state.SkipWithError("the scan ended the program");
            return;
        }
        const auto scanned = Clock::now();
        const int read = OpenAndReadHeaders(collection.files);
        const auto looped = Clock::now();

        if (shell.messages != 0 || main.CollectionCount != sets || read != sets * 9) {
            state.SkipWithError("the scan showed a message or did not accept every set");
            return;
        }
        state.SetIterationTime(Seconds(scanned - start));
        scanSeconds += Seconds(scanned - start);
        loopSeconds += Seconds(looped - scanned);
        ratios.push_back(Seconds(scanned - start) / Seconds(looped - scanned));
    }
    const double iterations = static_cast<double>(state.iterations());
    const double perSet = scanSeconds / iterations / sets;
    const double perFile = loopSeconds / iterations / (sets * 9.0);
    state.counters["scan_us_per_set"] = perSet * 1e6;
    state.counters["loop_us_per_file"] = perFile * 1e6;
    state.counters["loop_us_per_set"] = perFile * 9e6;
    state.counters["ratio"] = perSet / (9 * perFile);
    vx::bench::ReportRatios(state, std::move(ratios));
}
BENCHMARK(BM_StartupScan)
    ->Arg(1000)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The plain loop alone, for reference.
void BM_OpenAndReadHeaders(benchmark::State& state) {
    const Collection& collection = CollectionOf(static_cast<int>(state.range(0)));
    if (!collection.ok) {
        state.SkipWithError("could not make the collection");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(OpenAndReadHeaders(collection.files));
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(collection.files.size()));
}
BENCHMARK(BM_OpenAndReadHeaders)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
