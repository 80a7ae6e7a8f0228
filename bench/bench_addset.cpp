// Adding a 5 MB zip that holds one complete set to a collection of 12, 5000 or 20,000 sets
// (BenchWorld.h, with the game's ships shown), against the floor: unpacking the same zip with
// libarchive alone and writing its nine files durably (each written and synced, then the
// folder synced), timed in the same iteration. Reports each iteration's ratio (its minimum and
// median) and the medians of the two times.
#include "BenchWorld.h"
#include "DemoWorld.h"
#include "QuietShell.h"
#include "app/frmMain.h"
#include "base/AppState.h"
#include "base/Pictures.h"
#include "base/Shell.h"
#include "collection/AddSets.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

using vx::QuietShell;

// A picture's bitmap bytes with the lowest bit of every pixel byte random, so that the
// set's 13.7 MB pack into a zip of about 5 MB, as a download of detailed artwork does.
QByteArray Noisy(const QImage& image, std::mt19937& random) {
    QByteArray bytes = vx::EncodeBitmap(image);
    for (qsizetype i = 54; i < bytes.size(); ++i)
        bytes[i] =
            static_cast<char>((static_cast<unsigned char>(bytes[i]) & 0xFEu) | (random() & 0x01u));
    return bytes;
}

bool WriteZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& files) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const auto& [name, bytes] : files) {
        if (!ok) break;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, bytes.size());
        ok = archive_write_header(a, entry) == ARCHIVE_OK &&
             archive_write_data(a, bytes.constData(), static_cast<size_t>(bytes.size())) ==
                 bytes.size();
        archive_entry_free(entry);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// The zip, made once a run.
struct Zip {
    QTemporaryDir dir;
    QString zip;
    bool ok = false;

    Zip() {
        zip = dir.filePath(QStringLiteral("Bench ships.zip"));
        std::mt19937 random(12);
        const QImage sheet = vx::demo::DrawSheet(30);
        std::vector<std::pair<QString, QByteArray>> files{
            {QStringLiteral("Bench/ships.bm2"), Noisy(sheet, random)}};
        for (int s = 0; s < 8; ++s)
            files.push_back({QStringLiteral("Bench/") + vx::kRollNames[static_cast<size_t>(s)] +
                                 QStringLiteral(".bm2"),
                             Noisy(vx::demo::DrawRoll(sheet, s), random)});
        ok = dir.isValid() && WriteZip(zip, files);
    }
};

const Zip& TheZip() {
    static const Zip zip;
    return zip;
}

// libarchive alone: every entry of the zip read and written to a new folder, each file
// synced, then the folder. Gives the number of files written.
int UnpackDurably(const QString& zip, const QString& folder) {
    QDir().mkpath(folder);
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    int written = 0;
    if (archive_read_open_filename(a, QFile::encodeName(zip).constData(), 64 * 1024) ==
        ARCHIVE_OK) {
        std::vector<char> buffer(256 * 1024);
        archive_entry* entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
            if (archive_entry_filetype(entry) != AE_IFREG) continue;
            const QByteArray name = QFile::encodeName(
                folder + u'/' + QString::fromUtf8(archive_entry_pathname(entry)).section(u'/', -1));
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) break;
            bool ok = true;
            for (;;) {
                const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
                if (n <= 0) {
                    ok = n == 0;
                    break;
                }
                if (::write(fd, buffer.data(), static_cast<size_t>(n)) != n) ok = false;
            }
            ok = ::fsync(fd) == 0 && ok;
            ::close(fd);
            if (ok) ++written;
        }
    }
    archive_read_free(a);
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return written;
}

using vx::bench::Clock;
using vx::bench::Seconds;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_AddSetFromZip(benchmark::State& state) {
    const int sets = static_cast<int>(state.range(0));
    const vx::bench::ProgramFolder& folder = vx::bench::ProgramWith(sets);
    const Zip& zip = TheZip();
    QTemporaryDir scratch;
    if (!folder.ok || !zip.ok || !scratch.isValid()) {
        state.SkipWithError("could not make the program folder or the zip");
        return;
    }
    const QString floorDir = scratch.filePath(QStringLiteral("floor"));
    QuietShell shell;
    vx::AppState app(shell, folder.program);
    vx::frmMain main(app);
    app.fileSystem = std::make_unique<vx::FileSystem>();
    app.RollNames = vx::kRollNames;
    app.ContinuumDir = folder.game;
    main.ResetSlots();
    main.BuildCollectionGrid();
    try {
        vx::DisplayCurrent(main);
        vx::LoadCollection(main);
    } catch (const QuietShell::Ended&) {
        state.SkipWithError("start-up ended the program");
        return;
    }
    const QString added = folder.program + QStringLiteral("/Shipsets/Bench");
    const QString expected = QStringLiteral("ShipSet(s) added to collection: [Bench]");

    std::vector<double> adds, floors, ratios;
    for (auto _ : state) {
        shell.messages = 0;
        const auto start = Clock::now();
        try {
            main.fraCollection_OLEDragDrop({zip.zip});
        } catch (const QuietShell::Ended&) {
            state.SkipWithError("adding ended the program");
            return;
        }
        const auto addDone = Clock::now();
        const int written = UnpackDurably(zip.zip, floorDir);
        const auto floorDone = Clock::now();

        if (shell.messages != 1 || shell.lastMessage != expected ||
            main.CollectionCount != sets + 1 || written != 9) {
            state.SkipWithError("the set was not added as expected");
            return;
        }
        state.SetIterationTime(Seconds(addDone - start));
        adds.push_back(Seconds(addDone - start) * 1e3);
        floors.push_back(Seconds(floorDone - addDone) * 1e3);
        ratios.push_back(Seconds(addDone - start) / Seconds(floorDone - addDone));

        // The collection keeps its size from one iteration to the next, on disk and in the
        // program (untimed).
        app.fs().DeleteFolder(added);
        QDir(floorDir).removeRecursively();
        vx::ClearCollectionGrid(main);
        vx::LoadCollection(main);
    }
    state.counters["zip_MB"] = static_cast<double>(QFile(zip.zip).size()) / (1024.0 * 1024.0);
    state.counters["add_median_ms"] = Median(adds);
    state.counters["floor_median_ms"] = Median(floors);
    vx::bench::ReportRatios(state, std::move(ratios));
}
BENCHMARK(BM_AddSetFromZip)
    ->Arg(12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_AddSetFromZip)
    ->Arg(5000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);

}  // namespace
