#pragma once

// The program folders the benchmarks share, and the floor the scan and start-up are measured
// against.
//
// A program folder is made once a run of the benchmark program for each collection size and
// used by every benchmark of that size: a stand-in game, a settings file naming it, the
// build's icons and splash picture, and `sets` complete sets whose files are hard links to two
// real sets, so that 20,000 sets cost the disk their folders and little more. A benchmark that
// adds a set removes it again before it ends.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <vector>

namespace vx::bench {

struct ProgramFolder {
    QString program;
    QString game;
    int sets = 0;
    // The sets' files, sets and files in name order.
    std::vector<QByteArray> setFiles;
    // What start-up reads besides the sets: the icons and splash picture, the settings file,
    // the game's sheet.
    std::vector<QByteArray> ownFiles;
    bool ok = false;
};

// The program folder with `sets` sets, made on first use.
const ProgramFolder& ProgramWith(int sets);

// The floor of the scan: every file of `files` opened and its first 2 KB read (the header
// the scan reads), spread set by set (nine files at a time) over `threads` threads started
// for it, as the scan spreads its sets over its workers. Gives the number of files read
// whole.
int ReadHeaders(const std::vector<QByteArray>& files, int threads);

// Reads every file of `files` whole on the calling thread; gives the number read.
int ReadWhole(const std::vector<QByteArray>& files);

// The page cache, dentries and inodes dropped (written back first), as after a reboot: only
// as root; false otherwise.
bool DropCaches();

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace vx::bench

namespace benchmark {
class State;
}

namespace vx::bench {
// Each iteration's ratio of the measured work to the floor timed in the same iteration,
// reported as ratio_min and ratio_median.
void ReportRatios(benchmark::State& state, std::vector<double> ratios);
}  // namespace vx::bench
