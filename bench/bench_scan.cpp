// The collection scan as start-up runs it, on 1000, 5000 and 20,000 complete sets, against the
// floor: the same files' headers read by as many threads as the scan reads with
// (SetReadAhead::DefaultThreads), timed in the same iteration (BenchWorld.h).
#include "BenchWorld.h"
#include "QuietShell.h"
#include "app/frmMain.h"
#include "base/AppState.h"
#include "base/Shell.h"
#include "collection/LoadCollection.h"
#include "collection/ReadAhead.h"
#include "ships/ShipGraphics.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using vx::bench::Clock;
using vx::bench::Seconds;

// A fresh main window with its grid built, the file system service and the roll names in
// place; the scan is timed alone, then the floor.
void BM_StartupScan(benchmark::State& state) {
    const int sets = static_cast<int>(state.range(0));
    const vx::bench::ProgramFolder& folder = vx::bench::ProgramWith(sets);
    if (!folder.ok) {
        state.SkipWithError("could not make the collection");
        return;
    }
    const int threads = vx::SetReadAhead::DefaultThreads();
    double scanSeconds = 0;
    double floorSeconds = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        vx::QuietShell shell;
        vx::AppState app(shell, folder.program);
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
        const int read = vx::bench::ReadHeaders(folder.setFiles, threads);
        const auto floored = Clock::now();

        if (shell.messages != 0 || main.CollectionCount != sets || read != sets * 9) {
            state.SkipWithError("the scan showed a message or did not accept every set");
            return;
        }
        state.SetIterationTime(Seconds(scanned - start));
        scanSeconds += Seconds(scanned - start);
        floorSeconds += Seconds(floored - scanned);
        ratios.push_back(Seconds(scanned - start) / Seconds(floored - scanned));
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["scan_us_per_set"] = scanSeconds / iterations / sets * 1e6;
    state.counters["floor_us_per_set"] = floorSeconds / iterations / sets * 1e6;
    state.counters["floor_ms"] = floorSeconds / iterations * 1e3;
    state.counters["threads"] = threads;
    vx::bench::ReportRatios(state, std::move(ratios));
}
BENCHMARK(BM_StartupScan)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
