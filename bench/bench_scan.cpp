// The collection scan as start-up runs it, on 1000, 5000 and 20,000 complete sets, against the
// floor: the same files' headers read by as many threads as the scan reads with
// (SetReadAhead::DefaultThreads), timed in the same iteration (BenchWorld.h). The scan newest
// first, on 5000 and 20,000 sets, against the same scan by name in the same iteration: what
// reading the sets' arrivals and ordering by them add.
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
// place, listing the collection in `order`.
struct ScanWindow {
    explicit ScanWindow(const QString& program, vx::CollectionOrder order)
        : app(shell, program), main(app) {
        app.fileSystem = std::make_unique<vx::FileSystem>();
        app.RollNames = vx::kRollNames;
        main.BuildCollectionGrid();
        main.collectionOrder = order;
    }
    vx::QuietShell shell;
    vx::AppState app;
    vx::frmMain main;

    // The scan, timed; false when it showed a message, ended the program or refused a set.
    bool scan(int sets, double& seconds) {
        const auto start = Clock::now();
        try {
            vx::LoadCollection(main);
        } catch (const vx::QuietShell::Ended&) {
            return false;
        }
        seconds = Seconds(Clock::now() - start);
        return shell.messages == 0 && main.CollectionCount == sets;
    }
};

// Each iteration's work against its floor: the iteration's time is the work's; the sums and the
// ratios are kept for the counters.
struct AgainstFloor {
    double work = 0;
    double floor = 0;
    std::vector<double> ratios;

    void add(benchmark::State& state, double workSeconds, double floorSeconds) {
        state.SetIterationTime(workSeconds);
        work += workSeconds;
        floor += floorSeconds;
        ratios.push_back(workSeconds / floorSeconds);
    }
};

// The program folder with `sets` sets; none, the benchmark skipped, where it cannot be made.
const vx::bench::ProgramFolder* CollectionOf(benchmark::State& state, int sets) {
    const vx::bench::ProgramFolder& folder = vx::bench::ProgramWith(sets);
    if (folder.ok) return &folder;
    state.SkipWithError("could not make the collection");
    return nullptr;
}

// The scan is timed alone, then the floor.
void BM_StartupScan(benchmark::State& state) {
    const int sets = static_cast<int>(state.range(0));
    const vx::bench::ProgramFolder* collection = CollectionOf(state, sets);
    if (!collection) return;
    const vx::bench::ProgramFolder& folder = *collection;
    const int threads = vx::SetReadAhead::DefaultThreads();
    AgainstFloor timed;
    for (auto _ : state) {
        ScanWindow window(folder.program, vx::CollectionOrder::ByName);
        double scan = 0;
        const bool scanned = window.scan(sets, scan);
        const auto floorStart = Clock::now();
        const int read = vx::bench::ReadHeaders(folder.setFiles, threads);
        const double floor = Seconds(Clock::now() - floorStart);

        if (!scanned || read != sets * 9) {
            state.SkipWithError("the scan showed a message or did not accept every set");
            return;
        }
        timed.add(state, scan, floor);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["scan_us_per_set"] = timed.work / iterations / sets * 1e6;
    state.counters["floor_us_per_set"] = timed.floor / iterations / sets * 1e6;
    state.counters["floor_ms"] = timed.floor / iterations * 1e3;
    state.counters["threads"] = threads;
    vx::bench::ReportRatios(state, std::move(timed.ratios));
}
BENCHMARK(BM_StartupScan)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The scan by name and the scan newest first on fresh windows, in turns that change sides each
// iteration, so that neither always finds the other's reads in the cache.
void BM_StartupScanNewestFirst(benchmark::State& state) {
    const int sets = static_cast<int>(state.range(0));
    const vx::bench::ProgramFolder* collection = CollectionOf(state, sets);
    if (!collection) return;
    const vx::bench::ProgramFolder& folder = *collection;
    AgainstFloor timed;
    bool newestFirst = false;
    for (auto _ : state) {
        double newest = 0;
        double byName = 0;
        bool scanned = true;
        newestFirst = !newestFirst;
        for (int turn = 0; turn < 2; ++turn) {
            const bool newestTurn = (turn == 0) == newestFirst;
            ScanWindow window(folder.program, newestTurn ? vx::CollectionOrder::NewestFirst
                                                         : vx::CollectionOrder::ByName);
            scanned = window.scan(sets, newestTurn ? newest : byName) && scanned;
        }
        if (!scanned) {
            state.SkipWithError("a scan showed a message or did not accept every set");
            return;
        }
        timed.add(state, newest, byName);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = timed.floor / iterations * 1e3;
    state.counters["added_ms"] = (timed.work - timed.floor) / iterations * 1e3;
    vx::bench::ReportRatios(state, std::move(timed.ratios));
}
BENCHMARK(BM_StartupScanNewestFirst)
    ->Arg(5000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
