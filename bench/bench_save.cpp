// Save and Save As of a full mix (eight slots, each with a collection ship and a colouring),
// against writing the same nine final files durably (temporary file, flush to disk, rename,
// then the folder flushed) in the same iteration. Save into the game runs on twelve sets; Save
// As on 12, 5000 and 20,000, each iteration's new set removed again afterwards (untimed).
#include "BenchWorld.h"
#include "QuietShell.h"
#include "app/frmMain.h"
#include "base/AppState.h"
#include "base/FileSystem.h"
#include "base/Shell.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "mix/Saving.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Answers Yes and the next name; any other message box is a failure of the run.
class BenchShell : public vx::QuietShell {
public:
    vx::Answer showMessage(const QString& text, const QString& title, vx::MsgButtons buttons,
                           vx::DefaultButton defaultButton) override {
        if (buttons != vx::MsgButtons::YesNo && !text.startsWith(QStringLiteral("ShipSet saved")))
            ++unexpected;
        return QuietShell::showMessage(text, title, buttons, defaultButton);
    }
    int unexpected = 0;
};

// A program folder of `sets` sets (BenchWorld.h), started the way start-up does it.
struct World {
    explicit World(int sets) : folder(vx::bench::ProgramWith(sets)), app(shell, folder.program) {
        ok = folder.ok && scratch.isValid() && QDir().mkpath(floor);
        app.fileSystem = std::make_unique<vx::FileSystem>();
        app.RollNames = vx::kRollNames;
        app.ContinuumDir = folder.game;
        main.BuildCollectionGrid();
        if (ok) {
            vx::LoadCollection(main);
            vx::DisplayCurrent(main);
        }
        ok = ok && main.CollectionCount == sets;
    }

    const vx::bench::ProgramFolder& folder;
    QTemporaryDir scratch;
    QString floor = scratch.filePath(QStringLiteral("floor"));
    BenchShell shell;
    vx::AppState app;
    vx::frmMain main{app};
    bool ok = false;

    // Eight slots, each a ship of another set, each with its own colouring.
    void mix() {
        for (int i = 0; i < 8; ++i)
            app.SlotAssignment[static_cast<size_t>(i)] = {
                static_cast<std::int16_t>(i + 2), static_cast<std::int16_t>(7 - i),
                static_cast<std::int16_t>(30 * i), static_cast<std::int16_t>(120 + 10 * i),
                static_cast<std::int16_t>(2 * i)};
    }
};

// The floor: each file to a temporary file, flushed to disk, renamed over its target; then the
// folder flushed once, so that the renames are on the disk too, as the save's are.
bool WriteDurably(const QString& folder, const std::vector<std::pair<QString, QByteArray>>& files) {
    for (const auto& [name, bytes] : files) {
        const QByteArray target = QFile::encodeName(folder + u'/' + name);
        const QByteArray temp = target + ".tmp";
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const bool written =
            ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size() &&
            ::fsync(fd) == 0;
        ::close(fd);
        if (!written || std::rename(temp.constData(), target.constData()) != 0) return false;
    }
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (folderFd < 0) return false;
    const bool flushed = ::fsync(folderFd) == 0;
    ::close(folderFd);
    return flushed;
}

std::vector<std::pair<QString, QByteArray>> FinalFiles(const QString& folder,
                                                       const QStringList& names) {
    std::vector<std::pair<QString, QByteArray>> files;
    for (const QString& name : names) {
        QFile file(vx::FileSystem::Resolve(folder + u'/' + name));
        if (file.open(QIODevice::ReadOnly)) files.emplace_back(name, file.readAll());
    }
    return files;
}

using vx::bench::Clock;
using vx::bench::ReportRatios;
using vx::bench::Seconds;

void BM_SaveIntoGame(benchmark::State& state) {
    World world(12);
    if (!world.ok) {
        state.SkipWithError("could not make the demo world");
        return;
    }
    QStringList names{QStringLiteral("ships.bm2")};
    for (const QString& roll : vx::kRollNames) names.push_back(roll + QStringLiteral(".bm2"));
    const QString graphics = world.folder.game + QStringLiteral("/graphics");
    // The first save also fills the backup, once for the game folder; it is not timed.
    world.mix();
    vx::SaveIntoGame(world.main);
    std::vector<double> ratios;
    for (auto _ : state) {
        world.mix();
        const auto start = Clock::now();
        try {
            vx::SaveIntoGame(world.main);
        } catch (const BenchShell::Ended&) {
            state.SkipWithError("the save ended the program");
            return;
        }
        const auto saved = Clock::now();
        state.PauseTiming();
        const auto files = FinalFiles(graphics, names);
        state.ResumeTiming();
        const auto floorStart = Clock::now();
        const bool floorOk = WriteDurably(world.floor, files);
        const auto floorEnd = Clock::now();
        if (!floorOk || files.size() != 9 || world.shell.unexpected) {
            state.SkipWithError("a file is missing or a message was shown");
            return;
        }
        state.SetIterationTime(Seconds(saved - start));
        ratios.push_back(Seconds(saved - start) / Seconds(floorEnd - floorStart));
    }
    ReportRatios(state, std::move(ratios));
}
BENCHMARK(BM_SaveIntoGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_SaveAs(benchmark::State& state) {
    const int sets = static_cast<int>(state.range(0));
    World world(sets);
    if (!world.ok) {
        state.SkipWithError("could not make the demo world");
        return;
    }
    QStringList names{QStringLiteral("Ships.bmp")};
    for (const QString& roll : vx::kRollNames) names.push_back(roll + QStringLiteral(".bmp"));
    std::vector<double> ratios;
    int n = 0;
    for (auto _ : state) {
        world.mix();
        world.shell.input = QStringLiteral("Zbench%1").arg(++n);
        const auto start = Clock::now();
        try {
            vx::SaveAs(world.main);
        } catch (const BenchShell::Ended&) {
            state.SkipWithError("Save As ended the program");
            return;
        }
        const auto saved = Clock::now();
        state.PauseTiming();
        const QString set = world.folder.program + QStringLiteral("/Shipsets/") + world.shell.input;
        const auto files = FinalFiles(set, names);
        state.ResumeTiming();
        const auto floorStart = Clock::now();
        const bool floorOk = WriteDurably(world.floor, files);
        const auto floorEnd = Clock::now();
        // The collection keeps its size from one iteration to the next, on disk and in the
        // program.
        world.app.fs().DeleteFolder(set);
        vx::ClearCollectionGrid(world.main);
        vx::LoadCollection(world.main);
        if (!floorOk || files.size() != 9 || world.shell.unexpected) {
            state.SkipWithError("a file is missing or a message was shown");
            return;
        }
        state.SetIterationTime(Seconds(saved - start));
        ratios.push_back(Seconds(saved - start) / Seconds(floorEnd - floorStart));
    }
    ReportRatios(state, std::move(ratios));
}
BENCHMARK(BM_SaveAs)->Arg(12)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_SaveAs)
    ->Arg(5000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);

}  // namespace
