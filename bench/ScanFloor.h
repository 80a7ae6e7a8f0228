#pragma once

// What the scan and start-up benchmarks share: the files of a collection's sets and the floor
// they are measured against, a plain single-threaded loop that opens each file and reads its
// first 2 KB (the header the scan reads).

#include "base/BitmapCodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace vx::bench {

// The files of every set in `shipsets`, sets and files in name order.
inline std::vector<QByteArray> SetFiles(const QString& shipsets) {
    std::vector<QByteArray> files;
    const QDir folder(shipsets);
    for (const QString& set : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& file : QDir(folder.filePath(set)).entryList(QDir::Files, QDir::Name))
            files.push_back(QFile::encodeName(folder.filePath(set + u'/' + file)));
    return files;
}

// Opens every file and reads its first 2 KB; gives the number of files read whole.
inline int OpenAndReadHeaders(const std::vector<QByteArray>& files) {
    int read = 0;
    static char header[kBitmapHeaderBytes];
    for (const QByteArray& name : files) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        if (::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header)) ++read;
        ::close(fd);
    }
    benchmark::DoNotOptimize(header);
    return read;
}

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Each iteration's ratio of the measured work to the floor timed in the same iteration,
// reported as ratio_min and ratio_median.
inline void ReportRatios(benchmark::State& state, std::vector<double> ratios) {
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
}

}  // namespace vx::bench
