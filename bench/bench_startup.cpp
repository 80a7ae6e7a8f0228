// The program's start-up as the desktop runs it, without a display: frmMain::Form_Load (icons,
// splash, settings, the game's ships, the collection grid and the scan with the first page
// drawn) through a quiet shell, over a program folder with a stand-in game and 12, 1000, 5000
// or 20,000 complete sets (BenchWorld.h). The floor, timed in the same iteration, reads the
// same files: the program's own files (icons, splash, settings, the game's sheet) whole, and
// the sets' headers with as many threads as the scan reads with.
//
// BM_Startup reads the collection from the scan on, as a rescan does; BM_StartupPrefetched as
// the program does, with the start-up prefetch begun before (given the time the toolkit takes
// to start, untimed), so that it times what start-up does with what was read ahead: each
// file's stamp looked at again. BM_ColdStartup starts from a dropped page cache, as after a
// reboot: the prefetch begun and Form_Load run at once, timed together, against the same floor
// read cold (the cache dropped again before it). It needs root, and is skipped otherwise.
#include "BenchWorld.h"
#include "QuietShell.h"
#include "app/StartupPrefetch.h"
#include "app/frmMain.h"
#include "base/AppState.h"
#include "collection/ReadAhead.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using vx::bench::Clock;
using vx::bench::Seconds;

enum class Start { Rescan, Prefetched, Cold };

// The floor: the program's own files, then the sets' headers.
bool ReadFloor(const vx::bench::ProgramFolder& folder) {
    const bool own =
        vx::bench::ReadWhole(folder.ownFiles) == static_cast<int>(folder.ownFiles.size());
    return vx::bench::ReadHeaders(folder.setFiles, vx::SetReadAhead::DefaultThreads()) ==
               folder.sets * 9 &&
           own;
}

void RunStartup(benchmark::State& state, Start how) {
    const int sets = static_cast<int>(state.range(0));
    const vx::bench::ProgramFolder& folder = vx::bench::ProgramWith(sets);
    if (!folder.ok) {
        state.SkipWithError("could not make the program folder");
        return;
    }
    if (how == Start::Cold && !vx::bench::DropCaches()) {
        state.SkipWithError("the page cache can be dropped only as root: not measured");
        return;
    }
    std::vector<double> ratios;
    double startSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        vx::QuietShell shell;
        vx::AppState app(shell, folder.program);
        vx::frmMain main(app);
        if (how == Start::Cold) vx::bench::DropCaches();
        auto start = Clock::now();
        if (how != Start::Rescan)
            main.prefetch = std::make_unique<vx::StartupPrefetch>(folder.program);
        if (how == Start::Prefetched) {
            // The toolkit starting and the main view being made: 20 ms and 30 us a set, time
            // enough for the reads to end on this machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(20) +
                                        std::chrono::microseconds(30) * sets);
            start = Clock::now();
        }
        try {
            main.Form_Load();
        } catch (const vx::QuietShell::Ended&) {
            state.SkipWithError("start-up ended the program");
            return;
        }
        const auto loaded = Clock::now();
        if (how == Start::Cold) vx::bench::DropCaches();
        const auto floorStart = Clock::now();
        const bool floorOk = ReadFloor(folder);
        const auto floorEnd = Clock::now();

        if (shell.messages != 0 || main.CollectionCount != sets || !app.CurrentValid || !floorOk) {
            state.SkipWithError("start-up showed a message or did not accept every set");
            return;
        }
        state.SetIterationTime(Seconds(loaded - start));
        startSeconds += Seconds(loaded - start);
        floorSeconds += Seconds(floorEnd - floorStart);
        ratios.push_back(Seconds(loaded - start) / Seconds(floorEnd - floorStart));
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorSeconds / iterations * 1e3;
    vx::bench::ReportRatios(state, std::move(ratios));
}

// 12, 1000, 5000 and 20,000 sets, each timed by its iterations' start-ups alone.
void Collections(benchmark::internal::Benchmark* registered) {
    registered->Arg(12)->Arg(1000)->Arg(5000)->Arg(20000)->UseManualTime();
    registered->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

void BM_Startup(benchmark::State& state) {
    RunStartup(state, Start::Rescan);
}
BENCHMARK(BM_Startup)->Apply(Collections);

void BM_StartupPrefetched(benchmark::State& state) {
    RunStartup(state, Start::Prefetched);
}
BENCHMARK(BM_StartupPrefetched)->Apply(Collections);

void BM_ColdStartup(benchmark::State& state) {
    RunStartup(state, Start::Cold);
}
BENCHMARK(BM_ColdStartup)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
