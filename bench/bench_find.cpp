// Finding sets as the player types, and dragging the scroll bar, on 20,000 sets
// (BenchWorld.h, names "Scan0000" to "Scan19999").
//
// BM_FindOneMoreLetter: one more letter typed into the find box ("scan1" becomes "scan12"):
// the sets narrowed and the first page of the result drawn, as the handler does it; then the
// matching alone, against its floor in the same iteration: a plain substring scan over the
// same names already folded for case and accents, counting the matches. Before the iterations,
// the first letter typed after the scan is timed once (first_letter_ms): it also folds every
// name for finding.
//
// BM_ScrollBarDrag: the scroll bar's thumb dragged from the first set to the last in 200
// moves, each page drawn as the handler draws it, against the floor of each move: the eight
// rows' thumbnails of that page read by the partial row decode alone.
#include "BenchWorld.h"
#include "QuietShell.h"
#include "app/frmMain.h"
#include "base/AppState.h"
#include "collection/CollectionView.h"
#include "collection/FindSets.h"
#include "collection/LoadCollection.h"
#include "ships/ShipGraphics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using vx::bench::Clock;
using vx::bench::ReportRatios;
using vx::bench::Seconds;

constexpr int kSets = 20000;

// The main window over the collection of `sets` sets, scanned as start-up scans it.
struct Collection {
    explicit Collection(int sets)
        : folder(vx::bench::ProgramWith(sets)), app(shell, folder.program) {
        app.fileSystem = std::make_unique<vx::FileSystem>();
        app.RollNames = vx::kRollNames;
        main.BuildCollectionGrid();
        if (folder.ok) vx::LoadCollection(main);
        ok = folder.ok && main.CollectionCount == sets && shell.messages == 0;
    }
    const vx::bench::ProgramFolder& folder;
    vx::QuietShell shell;
    vx::AppState app;
    vx::frmMain main{app};
    bool ok = false;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_FindOneMoreLetter(benchmark::State& state) {
    Collection world(kSets);
    if (!world.ok) {
        state.SkipWithError("could not make the collection");
        return;
    }
    vx::frmMain& m = world.main;
    // The first letter after the scan, once: it folds every name, which the scan leaves to it.
    const auto firstStart = Clock::now();
    m.txtFind_Change(QStringLiteral("s"));
    const double firstLetter = Seconds(Clock::now() - firstStart);
    // The floor's names: folded once, outside the timing, as plain UTF-16 strings.
    std::vector<std::u16string> folded;
    for (const QString& name : m.CollectionNames) {
        const QString f = vx::FoldedForFinding(name);
        folded.emplace_back(reinterpret_cast<const char16_t*>(f.utf16()),
                            static_cast<size_t>(f.size()));
    }
    const std::u16string_view wanted = u"scan12";
    const QString typed = QString::fromUtf16(wanted.data(), static_cast<qsizetype>(wanted.size()));

    std::vector<double> frames, matches, floors, ratios;
    for (auto _ : state) {
        m.txtFind_Change(QStringLiteral("scan1"));  // untimed: the text before the letter
        const auto start = Clock::now();
        m.txtFind_Change(typed);
        const auto drawn = Clock::now();
        vx::NarrowCollection(m);
        const auto matched = Clock::now();
        int found = 0;
        for (const std::u16string& name : folded)
            if (std::u16string_view(name).find(wanted) != std::u16string_view::npos) ++found;
        const auto floored = Clock::now();
        benchmark::DoNotOptimize(found);
        if (found != vx::ShownCount(m) || found == 0 || world.shell.messages != 0) {
            state.SkipWithError("the find showed other sets than the plain scan finds");
            return;
        }
        state.SetIterationTime(Seconds(drawn - start));
        frames.push_back(Seconds(drawn - start) * 1e3);
        matches.push_back(Seconds(matched - drawn) * 1e3);
        floors.push_back(Seconds(floored - matched) * 1e3);
        ratios.push_back(Seconds(matched - drawn) / Seconds(floored - matched));
    }
    state.counters["first_letter_ms"] = firstLetter * 1e3;
    state.counters["frame_median_ms"] = Median(frames);
    state.counters["frame_max_ms"] = *std::max_element(frames.begin(), frames.end());
    state.counters["match_median_ms"] = Median(matches);
    state.counters["floor_median_ms"] = Median(floors);
    ReportRatios(state, std::move(ratios));
}
BENCHMARK(BM_FindOneMoreLetter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_ScrollBarDrag(benchmark::State& state) {
    Collection world(kSets);
    if (!world.ok) {
        state.SkipWithError("could not make the collection");
        return;
    }
    vx::frmMain& m = world.main;
    constexpr int kMoves = 200;
    const int last = m.scrCollection.max;
    std::vector<double> pages, ratios;
    for (auto _ : state) {
        m.scrCollection_Change(0);  // untimed: the drag starts on the first page
        double dragSeconds = 0, floorSeconds = 0;
        for (int move = 1; move <= kMoves; ++move) {
            const int value = last * move / kMoves;
            const auto start = Clock::now();
            m.scrCollection_Change(value);
            const auto paged = Clock::now();
            for (int row = 0; row < vx::kGridRows; ++row)
                benchmark::DoNotOptimize(
                    vx::LoadSetThumbnails(world.app, m.CollectionNames[value + row]));
            const auto floored = Clock::now();
            if (m.PageOffset != value || m.scrCollection.value != value) {
                state.SkipWithError("the page and the scroll bar do not follow the drag");
                return;
            }
            pages.push_back(Seconds(paged - start) * 1e3);
            dragSeconds += Seconds(paged - start);
            floorSeconds += Seconds(floored - paged);
        }
        state.SetIterationTime(dragSeconds);
        ratios.push_back(dragSeconds / floorSeconds);
    }
    state.counters["page_median_ms"] = Median(pages);
    state.counters["page_max_ms"] = *std::max_element(pages.begin(), pages.end());
    ReportRatios(state, std::move(ratios));
}
BENCHMARK(BM_ScrollBarDrag)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
