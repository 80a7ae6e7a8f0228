// The kill test: Save, Save As, Restore Game Ships and an add, each killed with SIGKILL at a
// random moment in a child process, then a full program start (which repairs what the killed
// run left) in another. After each round every file of the world must be as it was before the
// operation or as an unkilled run leaves it, the game's files all of one generation, a new set
// complete or absent, no entry left that neither run makes, and the start must show no box.
//
//   kill_test [--rounds N] [--seed S] [--only OPERATION[,OPERATION...]] [--verbose]
//
// One line per operation gives the counts; the exit code is 1 when any round found a fault.
#include "Child.h"
#include "WorldTree.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vx::kill {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    int rounds = 100;
    std::uint64_t seed = 1;
    std::vector<std::string> operations{std::begin(kOperationNames), std::end(kOperationNames)};
    bool verbose = false;
};

// The temporary folder of this run, removed also when the test gives up.
fs::path gRoot;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "kill_test: %s\n", what.c_str());
    std::error_code ignored;
    if (!gRoot.empty()) fs::remove_all(gRoot, ignored);
    std::exit(2);
}

std::string SelfPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) Fail("cannot find the test program: " + error.message());
    return self.string();
}

// A child of this same program, running the child named by `args`; `ready` becomes its
// kReadyDescriptor when not -1.
pid_t Spawn(const std::vector<std::string>& args, int ready = -1) {
    static const std::string self = SelfPath();
    std::vector<std::string> all{self, "--child"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) Fail(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // The pipe is made close-on-exec; only its copy on kReadyDescriptor goes on.
        if (ready == kReadyDescriptor)
            fcntl(ready, F_SETFD, 0);
        else if (ready >= 0)
            dup2(ready, kReadyDescriptor);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) Fail(std::string("waitpid: ") + std::strerror(errno));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The folders of one run of the test, all under one temporary folder removed at the end.
// Every round runs in the same world folder, so that the paths the program keeps (the game
// folder in the settings, the backup's name) are those of the templates.
struct Folders {
    fs::path root;
    fs::path world() const { return root / "world"; }
    fs::path fresh() const { return root / "fresh"; }  // two sets, a game, an archive
    fs::path saved() const { return root / "saved"; }  // the fresh world after one Save
    fs::path report() const { return root / "report.txt"; }
};

void Remove(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error) Fail("cannot remove " + path.string() + ": " + error.message());
}

void CopyWorld(const fs::path& from, const fs::path& to) {
    Remove(to);
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) Fail("cannot copy " + from.string() + ": " + error.message());
}

// What a run of an operation showed: its exit code and its report.
struct Outcome {
    int code = 0;
    std::string report;
    bool ok() const { return code == 0; }
};

Outcome StartProgram(const Folders& folders) {
    fs::remove(folders.report());
    const int code = Wait(Spawn({"start", folders.world().string(), folders.report().string()}));
    return {code, ReadFile(folders.report())};
}

// Runs the operation on the world; kills it `delay` after it signals that the handler begins
// (never when `delay` is negative). Gives how long the handler ran when it was not killed,
// and whether it was.
struct OperationRun {
    Outcome outcome;
    double seconds = 0;
    bool killed = false;
};

OperationRun RunOperation(const Folders& folders, const std::string& operation,
                          std::chrono::nanoseconds delay) {
    fs::remove(folders.report());
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) Fail(std::string("pipe: ") + std::strerror(errno));
    const pid_t pid =
        Spawn({"op", operation, folders.world().string(), folders.report().string()}, ends[1]);
    close(ends[1]);
    char ready = 0;
    const ssize_t got = read(ends[0], &ready, 1);
    close(ends[0]);
    OperationRun run;
    const Clock::time_point begun = Clock::now();
    if (got == 1 && delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        int status = 0;
        // A child that has already ended is not killed: the round checks a finished run.
        if (waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            run.killed = true;
            Wait(pid);
            run.outcome.code = 128 + SIGKILL;
        } else {
            run.outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
    } else {
        run.outcome.code = Wait(pid);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - begun).count();
    if (got != 1 && run.outcome.code == 0) run.outcome.code = 2;
    run.outcome.report = ReadFile(folders.report());
    return run;
}

void MakeTemplates(const Folders& folders) {
    if (Wait(Spawn({"make", folders.world().string()})) != 0) Fail("cannot make the world");
    fs::rename(folders.world(), folders.fresh());
    CopyWorld(folders.fresh(), folders.world());
    const OperationRun save = RunOperation(folders, "save", std::chrono::nanoseconds(-1));
    if (!save.outcome.ok()) Fail("the Save that makes the Restore's world failed");
    fs::rename(folders.world(), folders.saved());
}

struct Counts {
    int rounds = 0;
    int killed = 0;
    int tornFiles = 0;
    int mixedGenerations = 0;
    int halfSets = 0;
    int leftovers = 0;
    int errorBoxes = 0;
    int midChange = 0;  // rounds whose kill left the world part old, part new (before the repair)
    bool faulty() const {
        return tornFiles + mixedGenerations + halfSets + leftovers + errorBoxes > 0;
    }
};

void PrintNames(const char* what, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::fprintf(stderr, "    %s:", what);
    const size_t shown = std::min<size_t>(names.size(), 8);
    for (size_t i = 0; i < shown; ++i) std::fprintf(stderr, " %s", names[i].c_str());
    if (names.size() > shown) std::fprintf(stderr, " (and %zu more)", names.size() - shown);
    std::fprintf(stderr, "\n");
}

// Runs the rounds of one operation; the rounds draw from a sequence of their own (seeded from
// the seed and the operation), so that --only repeats them.
Counts Exercise(const Folders& folders, const std::string& operation, const Options& options) {
    const auto index =
        std::find(std::begin(kOperationNames), std::end(kOperationNames), operation) -
        std::begin(kOperationNames);
    std::mt19937_64 random(options.seed * 4 + static_cast<std::uint64_t>(index));
    const fs::path& source = operation == "restore" ? folders.saved() : folders.fresh();
    const auto fault = [&](const std::string& what, const Outcome& outcome) {
        Fail(operation + ": " + what + " (exit " + std::to_string(outcome.code) + ")\n" +
             outcome.report);
    };

    // The world as it is before the operation and after an unkilled one, each followed by a
    // program start as every round is. These unkilled runs also time the handler.
    CopyWorld(source, folders.world());
    if (const Outcome start = StartProgram(folders); !start.ok() || !start.report.empty())
        fault("the start before the operation showed a box or failed", start);
    const WorldTree before = ReadTree(folders.world());
    std::vector<double> seconds;
    const auto runUnkilled = [&] {
        CopyWorld(source, folders.world());
        const OperationRun run = RunOperation(folders, operation, std::chrono::nanoseconds(-1));
        if (!run.outcome.ok()) fault("an unkilled run failed", run.outcome);
        seconds.push_back(run.seconds);
        return run;
    };
    WorldTree after;
    std::vector<std::string> unstable;
    for (int i = 0; i < 3; ++i) {
        const OperationRun run = runUnkilled();
        if (options.verbose && i == 0)
            std::fprintf(stderr, "%s: an unkilled run shows\n%s", operation.c_str(),
                         run.outcome.report.c_str());
        if (const Outcome start = StartProgram(folders); !start.ok() || !start.report.empty())
            fault("the start after an unkilled run showed a box or failed", start);
        WorldTree tree = ReadTree(folders.world());
        if (i == 0)
            after = std::move(tree);
        else
            for (const std::string& path : DifferingEntries(after, tree)) unstable.push_back(path);
    }
    // Bytes that differ between unkilled runs cannot tell old from new; the test then
    // compares only which entries exist.
    if (!unstable.empty()) PrintNames("entries that differ between unkilled runs", unstable);
    for (const std::string& path : unstable) after.unstable.insert(path);
    // The handler's duration: the median of the last three unkilled runs. The machine's load
    // changes it, so it is timed again every tenth round.
    const auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };

    // Half the kills fall anywhere in the handler (and a little past its usual end, for a
    // slower run); half aim at the moment the world turns from old to new: the renames, the
    // flushes and the removal of what was staged. That moment is found from the rounds
    // themselves: a kill that left the world (before its repair) mostly as before was early,
    // one that left it mostly as after was late.
    double turn = 0.8 * median(seconds);
    Counts counts;
    for (int round = 0; round < options.rounds; ++round) {
        if (round > 0 && round % 10 == 0) runUnkilled();
        const double handler = median({seconds.end() - 3, seconds.end()});
        const bool aimed = round % 2 == 1;
        const double wait = std::max(
            0.0, aimed ? turn + std::uniform_real_distribution<double>(-0.1, 0.1)(random) * handler
                       : std::uniform_real_distribution<double>(0.0, 1.1 * handler)(random));
        const auto delay = std::chrono::nanoseconds(static_cast<std::int64_t>(wait * 1e9));
        CopyWorld(source, folders.world());
        const OperationRun run = RunOperation(folders, operation, delay);
        const double progress = Progress(before, after, ReadTree(folders.world()));
        if (progress < 0.5) turn += 0.03 * handler;
        if (progress > 0.5) turn = std::max(0.0, turn - 0.03 * handler);
        counts.midChange += progress > 0 && progress < 1;
        const Outcome start = StartProgram(folders);
        const WorldTree now = ReadTree(folders.world());
        const Findings found = Compare(before, after, now);
        Remove(folders.world());

        ++counts.rounds;
        counts.killed += run.killed;
        counts.tornFiles += static_cast<int>(found.torn.size());
        counts.mixedGenerations += found.mixed();
        counts.halfSets += static_cast<int>(found.halfSets.size());
        counts.leftovers += static_cast<int>(found.leftovers.size());
        const bool box = !start.ok() || !start.report.empty();
        counts.errorBoxes += box;
        if (found.faulty() || box || options.verbose) {
            std::fprintf(stderr, "%s round %d: %s after %.3f ms (%.0f%% changed)%s\n",
                         operation.c_str(), round, run.killed ? "killed" : "not killed", wait * 1e3,
                         progress * 100, found.mixed() ? ", old and new game files mixed" : "");
            PrintNames("torn", found.torn);
            if (found.mixed()) {
                PrintNames("old", found.oldFiles);
                PrintNames("new", found.newFiles);
            }
            PrintNames("half set", found.halfSets);
            PrintNames("left over", found.leftovers);
            if (box)
                std::fprintf(stderr, "    the start showed (exit %d):\n%s", start.code,
                             start.report.c_str());
        }
    }
    std::printf(
        "%-8s rounds %d, killed %d, torn files %d, mixed generations %d, half sets %d, "
        "leftovers %d, error boxes %d (killed mid-change %d, handler %.1f ms unkilled, seed "
        "%llu)\n",
        operation.c_str(), counts.rounds, counts.killed, counts.tornFiles, counts.mixedGenerations,
        counts.halfSets, counts.leftovers, counts.errorBoxes, counts.midChange,
        median(seconds) * 1e3, static_cast<unsigned long long>(options.seed));
    std::fflush(stdout);
    return counts;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    const auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc) Fail(std::string(argv[i]) + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds") {
            options.rounds = std::atoi(value(i).c_str());
            if (options.rounds < 1) Fail("--rounds needs a positive number");
        } else if (arg == "--seed") {
            options.seed = std::strtoull(value(i).c_str(), nullptr, 10);
        } else if (arg == "--only") {
            options.operations.clear();
            std::string list = value(i);
            for (size_t at = 0; at != std::string::npos;) {
                const size_t comma = list.find(',', at);
                const std::string name = list.substr(at, comma - at);
                if (std::find(std::begin(kOperationNames), std::end(kOperationNames), name) ==
                    std::end(kOperationNames))
                    Fail("no operation " + name + " (save, saveas, restore, add)");
                options.operations.push_back(name);
                at = comma == std::string::npos ? comma : comma + 1;
            }
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            Fail("unknown option " + arg +
                 " (--rounds N, --seed S, --only OPERATION[,...], --verbose)");
        }
    }
    return options;
}

}  // namespace
}  // namespace vx::kill

int main(int argc, char** argv) {
    using namespace vx::kill;
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);
    const Options options = ParseOptions(argc, argv);

    char root[] = "/tmp/vantorix-kill-XXXXXX";
    if (!mkdtemp(root)) Fail(std::string("mkdtemp: ") + std::strerror(errno));
    gRoot = root;
    // The children's temporary folders too (the world is made in one and moved into place).
    setenv("TMPDIR", root, 1);
    const Folders folders{root};
    MakeTemplates(folders);
    bool faulty = false;
    for (const std::string& operation : options.operations)
        faulty |= Exercise(folders, operation, options).faulty();
    Remove(folders.root);
    return faulty ? 1 : 0;
}
