// Save and Save As of a full mix (eight slots, each with a collection ship and a colouring) on
// a demo world, against writing the same nine final files durably (temporary file, flush to
// disk, rename) in the same iteration.
#include "DemoWorld.h"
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

// A demo world with the program's icon, started the way start-up does it.
struct World {
    QTemporaryDir dir;
    QString program = dir.filePath(QStringLiteral("program"));
    QString game = dir.filePath(QStringLiteral("game"));
    QString floor = dir.filePath(QStringLiteral("floor"));
    BenchShell shell;
    vx::AppState app{shell, program};
    vx::frmMain main{app};
    bool ok = false;

    World() {
        ok = dir.isValid() && vx::demo::MakeDemoWorld(program, game, 12) && QDir().mkpath(floor);
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(qRgb(200, 40, 40));
        ok = ok && icon.save(program + QStringLiteral("/zMultiS.ico"), "ICO");
        app.fileSystem = std::make_unique<vx::FileSystem>();
        app.RollNames = vx::kRollNames;
        app.ContinuumDir = game;
        main.BuildCollectionGrid();
        vx::LoadCollection(main);
        vx::DisplayCurrent(main);
        ok = ok && main.CollectionCount == 12;
    }

    // Eight slots, each a ship of another set, each with its own colouring.
    void mix() {
        for (int i = 0; i < 8; ++i)
            app.SlotAssignment[static_cast<size_t>(i)] = {
                static_cast<std::int16_t>(i + 2), static_cast<std::int16_t>(7 - i),
                static_cast<std::int16_t>(30 * i), static_cast<std::int16_t>(120 + 10 * i),
                static_cast<std::int16_t>(2 * i)};
    }
};

// The floor: each file to a temporary file, flushed to disk, renamed over its target.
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
    return true;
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

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void Report(benchmark::State& state, std::vector<double> ratios) {
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
}

void BM_SaveIntoGame(benchmark::State& state) {
    World world;
    if (!world.ok) {
        state.SkipWithError("could not make the demo world");
        return;
    }
    QStringList names{QStringLiteral("ships.bm2")};
    for (const QString& roll : vx::kRollNames) names.push_back(roll + QStringLiteral(".bm2"));
    const QString graphics = world.game + QStringLiteral("/graphics");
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
    Report(state, ratios);
}
BENCHMARK(BM_SaveIntoGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_SaveAs(benchmark::State& state) {
    World world;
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
        const QString set = world.program + QStringLiteral("/Shipsets/") + world.shell.input;
        const auto files = FinalFiles(set, names);
        state.ResumeTiming();
        const auto floorStart = Clock::now();
        const bool floorOk = WriteDurably(world.floor, files);
        const auto floorEnd = Clock::now();
        state.PauseTiming();
        // The collection keeps its size from one iteration to the next.
        world.app.fs().DeleteFolder(set);
        state.ResumeTiming();
        if (!floorOk || files.size() != 9 || world.shell.unexpected) {
            state.SkipWithError("a file is missing or a message was shown");
            return;
        }
        state.SetIterationTime(Seconds(saved - start));
        ratios.push_back(Seconds(saved - start) / Seconds(floorEnd - floorStart));
    }
    Report(state, ratios);
}
BENCHMARK(BM_SaveAs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
