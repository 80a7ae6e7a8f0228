/*
 * Builds program folders on disk and reads files back with bare system calls, giving benchmarks a
 * floor to compare with. ProgramWith hands out a folder record whose file lists suit ReadHeaders
 * and ReadWhole; its ok flag must be checked first, since a failed build is returned too. Both
 * readers skip files they cannot open, so a count below the list's size is the only sign of
 * failure. The folders live under one temporary directory, removed when the program's statics are
 * destroyed.
 */
#include "BenchWorld.h"

#include "DemoWorld.h"
#include "base/BitmapCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace vx::bench {
namespace {

// The files of every set in `shipsets`, sets and files in name order.
std::vector<QByteArray> SetFiles(const QString& shipsets) {
    std::vector<QByteArray> files;
    const QDir folder(shipsets);
    for (const QString& set : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& file : QDir(folder.filePath(set)).entryList(QDir::Files, QDir::Name))
            files.push_back(QFile::encodeName(folder.filePath(set + u'/' + file)));
    return files;
}

ProgramFolder Make(const QString& root, int sets) {
    ProgramFolder made;
    made.sets = sets;
    made.program = root + QStringLiteral("/program");
    made.game = root + QStringLiteral("/game");
    bool ok = demo::MakeFirstRunWorld(made.program, made.game, 0) == demo::FirstRun::Made &&
              demo::MakeScanCollection(made.program, sets);
    for (const char* name : {"zMultiS.ico", "zExit.ico", "UpA.ico", "DownA.ico", "LeftA.ico",
                             "Trash.ico", "Splash1.jpg"}) {
        const QString copy = made.program + u'/' + QLatin1String(name);
        // Once a step has failed no more files are copied, but their paths are still listed, so
        // the lists mean something only when ok is set.
        ok = ok &&
             QFile::copy(QStringLiteral(VANTORIX_RESOURCE_DIR "/") + QLatin1String(name), copy);
        made.ownFiles.push_back(QFile::encodeName(copy));
    }
    made.ownFiles.push_back(QFile::encodeName(made.program + QStringLiteral("/zVantorix.ini")));
    made.ownFiles.push_back(QFile::encodeName(made.game + QStringLiteral("/graphics/ships.bm2")));
    made.setFiles = SetFiles(made.program + QStringLiteral("/Shipsets"));
    // Each set holds nine files, so 12 sets must list 108; any other total marks the folder as
    // unusable.
    made.ok = ok && made.setFiles.size() == static_cast<size_t>(sets) * 9;
    return made;
}

}  // namespace

const ProgramFolder& ProgramWith(int sets) {
    static QTemporaryDir root;
    static std::map<int, std::unique_ptr<ProgramFolder>> folders;
    auto& folder = folders[sets];
    if (!folder) {
        // Stored before the build is tried, so a failure is remembered and not retried. The record
        // stays at one address while other sizes are added to the map, which keeps returned
        // references valid.
        folder = std::make_unique<ProgramFolder>();
        if (root.isValid()) *folder = Make(root.filePath(QStringLiteral("sets%1").arg(sets)), sets);
    }
    return *folder;
}

int ReadHeaders(const std::vector<QByteArray>& files, int threads) {
    constexpr size_t kSetFiles = 9;
    std::atomic<size_t> next{0};
    std::atomic<int> read{0};
    auto work = [&] {
        char header[kBitmapHeaderBytes];
        int mine = 0;
        for (;;) {
            // Claims the next nine files for this thread alone. With 20 files the claims start at
            // 0, 9 and 18, the last cut to two files, and a claim of 27 ends a thread. Relaxed
            // order is enough: the counter only hands out indexes, and the joins publish the
            // results.
            const size_t first = next.fetch_add(kSetFiles, std::memory_order_relaxed);
            if (first >= files.size()) break;
            const size_t end = std::min(files.size(), first + kSetFiles);
            for (size_t i = first; i < end; ++i) {
                const int fd = ::open(files[i].constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) continue;
                if (::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header))
                    ++mine;
                ::close(fd);
            }
        }
        benchmark::DoNotOptimize(header);
        read += mine;
    };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(std::max(threads, 1)));
    for (int t = 0; t < std::max(threads, 1); ++t) workers.emplace_back(work);
    for (std::thread& worker : workers) worker.join();
    return read;
}

int ReadWhole(const std::vector<QByteArray>& files) {
    int read = 0;
    std::vector<char> buffer(256 * 1024);
    for (const QByteArray& name : files) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ssize_t n = 0;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
        }
        // Zero means the end was reached, so an empty file counts; a read error leaves -1 and does
        // not.
        if (n == 0) ++read;
        ::close(fd);
    }
    benchmark::DoNotOptimize(buffer.data());
    return read;
}

bool DropCaches() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool dropped = ::write(fd, "3\n", 2) == 2;
    ::close(fd);
    return dropped;
}

void ReportRatios(benchmark::State& state, std::vector<double> ratios) {
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    state.counters["ratio_min"] = ratios.front();
    // Sorted ratios 1, 2, 4, 10 give (2 + 4) / 2 = 3; with three values the middle one is taken.
    state.counters["ratio_median"] =
        n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

}  // namespace vx::bench
