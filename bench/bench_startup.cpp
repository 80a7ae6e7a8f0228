// The program's start-up as the desktop runs it, without a display: frmMain::Form_Load (icons,
// splash, settings, the game's ships, the collection grid and the scan with the first page
// drawn) through a quiet shell, over a program folder with a stand-in game and 12, 1000 or
// 5000 complete sets whose files are hard links to a few real ones. In the same iteration a
// plain loop opens each of the sets' files once and reads its first 2 KB (the header the scan
// reads), single-threaded; the ratio compares the two. BM_Startup reads the collection from the
// scan on, as a rescan does; BM_StartupPrefetched as the program does, with the start-up
// prefetch begun before (given the time the toolkit takes to start, untimed), so that it times
// what start-up does with what was read ahead: each file's stamp looked at again.
#include "DemoWorld.h"
#include "QuietShell.h"
#include "ScanFloor.h"
#include "app/StartupPrefetch.h"
#include "app/frmMain.h"
#include "base/AppState.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A program folder: the build's icons and splash picture, a settings file naming a stand-in
// game, and `sets` complete sets.
struct ProgramFolder {
    QTemporaryDir dir;
    bool ok = false;
    std::vector<QByteArray> files;  // the sets' files, in listing order

    explicit ProgramFolder(int sets) {
        if (!dir.isValid()) return;
        const QString program = dir.filePath(QStringLiteral("program"));
        const QString game = dir.filePath(QStringLiteral("game"));
        ok = vx::demo::MakeFirstRunWorld(program, game, 0) == vx::demo::FirstRun::Made &&
             vx::demo::MakeScanCollection(program, sets);
        for (const char* name : {"zMultiS.ico", "zExit.ico", "UpA.ico", "DownA.ico", "LeftA.ico",
                                 "Trash.ico", "Splash1.jpg"})
            ok = ok && QFile::copy(QStringLiteral(VANTORIX_RESOURCE_DIR "/") + QLatin1String(name),
                                   program + u'/' + QLatin1String(name));
        files = vx::bench::SetFiles(program + QStringLiteral("/Shipsets"));
        ok = ok && files.size() == static_cast<size_t>(sets) * 9;
    }
    QString program() const { return dir.filePath(QStringLiteral("program")); }
};

const ProgramFolder& FolderWith(int sets) {
    static std::map<int, std::unique_ptr<ProgramFolder>> folders;
    auto& folder = folders[sets];
    if (!folder) folder = std::make_unique<ProgramFolder>(sets);
    return *folder;
}

using vx::bench::Clock;
using vx::bench::OpenAndReadHeaders;
using vx::bench::Seconds;

void RunStartup(benchmark::State& state, bool prefetched) {
    const int sets = static_cast<int>(state.range(0));
    const ProgramFolder& folder = FolderWith(sets);
    if (!folder.ok) {
        state.SkipWithError("could not make the program folder");
        return;
    }
    std::vector<double> ratios;
    double startSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        vx::QuietShell shell;
        vx::AppState app(shell, folder.program());
        vx::frmMain main(app);
        if (prefetched) {
            main.prefetch = std::make_unique<vx::StartupPrefetch>(folder.program());
            // The toolkit starting and the main view being made: 20 ms and 30 us a set, time
            // enough for the reads to end on this machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(20) +
                                        std::chrono::microseconds(30) * sets);
        }

        const auto start = Clock::now();
        try {
            main.Form_Load();
        } catch (const vx::QuietShell::Ended&) {
            state.SkipWithError("start-up ended the program");
            return;
        }
        const auto loaded = Clock::now();
        const int read = OpenAndReadHeaders(folder.files);
        const auto looped = Clock::now();

        if (shell.messages != 0 || main.CollectionCount != sets || !app.CurrentValid ||
            read != sets * 9) {
            state.SkipWithError("start-up showed a message or did not accept every set");
            return;
        }
        state.SetIterationTime(Seconds(loaded - start));
        startSeconds += Seconds(loaded - start);
        floorSeconds += Seconds(looped - loaded);
        ratios.push_back(Seconds(loaded - start) / Seconds(looped - loaded));
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorSeconds / iterations * 1e3;
    state.counters["ratio"] = startSeconds / floorSeconds;
    vx::bench::ReportRatios(state, std::move(ratios));
}

// 12, 1000 and 5000 sets, each timed by its iterations' start-ups alone.
void Collections(benchmark::internal::Benchmark* registered) {
    registered->Arg(12)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
    registered->MinTime(1.0);
}

void BM_Startup(benchmark::State& state) {
    RunStartup(state, false);
}
BENCHMARK(BM_Startup)->Apply(Collections);

void BM_StartupPrefetched(benchmark::State& state) {
    RunStartup(state, true);
}
BENCHMARK(BM_StartupPrefetched)->Apply(Collections);

}  // namespace
