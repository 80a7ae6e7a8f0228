#include "collection/LoadCollection.h"

#include "base/Error.h"
#include "base/Guard.h"
#include "collection/CheckDir.h"
#include "collection/CollectionView.h"
#include "collection/ReadAhead.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vx {

namespace {

// A folder whose name is not valid text cannot be opened: the player is told once a run which
// folder to rename, and the scan goes on without it.
void TellUnreadableNames(MainState& m, const QStringList& names, QStringList& problems) {
    for (const QString& name : names) {
        if (m.toldUnreadableNames.contains(name)) continue;
        m.toldUnreadableNames.push_back(name);
        problems.push_back(name +
                           QStringLiteral(": cannot be opened because its name is not valid "
                                          "text (\uFFFD marks what cannot be read); rename the "
                                          "folder to use its ships"));
    }
}

void ScanCollection(MainState& m, const QStringList& pageTo, const TakeEarlyReads& takeEarly,
                    QStringList& problems);

}  // namespace

void TellSetProblems(MainState& m, const QStringList& problems) {
    if (problems.isEmpty()) {
        // The window tells what the last look found: with nothing wrong any more it goes.
        if (m.problems && m.problems->visible) m.problems->cmdClose_Click();
        return;
    }
    if (!m.problems) m.problems = std::make_unique<frmProblems>(m.app.shell);
    m.problems->Tell(problems);
}

void RescanWithNewSets(MainState& m, const QStringList& pageTo, QStringList* problems) {
    ClearCollectionGrid(m);
    if (problems)
        ScanCollection(m, pageTo, {}, *problems);
    else
        LoadCollection(m, pageTo);
    // The set indexes of the mix change with the list: the mix goes.
    ShowGameShipsAgain(m);
}

void LoadCollection(MainState& m, const QStringList& pageTo) {
    QStringList problems;
    ScanCollection(m, pageTo, {}, problems);
    TellSetProblems(m, problems);
}

void LoadCollectionAtStart(MainState& m, const TakeEarlyReads& takeEarly) {
    QStringList problems;
    ScanCollection(m, {}, takeEarly, problems);
    TellSetProblems(m, problems);
}

namespace {

void ScanCollection(MainState& m, const QStringList& pageTo, const TakeEarlyReads& takeEarly,
                    QStringList& problems) {
    AppState& app = m.app;
    Guarded(
        app.shell, QStringLiteral("Error Loading Collection. LoadCollection() :"),
        AfterFailure::EndProgram, [&] {
            m.CollectionCount = 0;
            m.CollectionNames.clear();
            QStringList unreadable;
            const QString shipsets = app.programPath(QStringLiteral("ShipSets"));
            const QStringList entries = app.fs().ListFolder(shipsets, &unreadable);
            TellUnreadableNames(m, unreadable, problems);
            QStringList sets;
            sets.reserve(entries.size());
            for (const QString& name : entries)
                if (name != u"." && name != u"..") sets.push_back(name);
            // The sets' pictures are measured ahead on worker threads; the checks, their
            // problems and the list stay here, set by set in listing order. What was measured
            // at the program's start (taken only now, so that its measuring goes on meanwhile)
            // is used again for this very listing, each measuring while its file is
            // unchanged.
            const QStringList pictures = SetPictureNames(app.RollNames);
            std::vector<ReadAheadSet> earlier;
            if (std::optional<CollectionReadAhead> early = takeEarly ? takeEarly() : std::nullopt;
                early && early->shipsets == shipsets && early->entries == entries)
                earlier = std::move(early->measured);
            SetReadAhead readAhead(SetsFolderIn(app.programDir), sets, pictures,
                                   SetReadAhead::DefaultThreads(), SetReadAhead::kAll,
                                   std::move(earlier));
            m.CollectionNames.reserve(sets.size());
            for (int i = 0; i < sets.size(); ++i) {
                if (CheckDir(m, sets[i], readAhead.take(i), problems)) {
                    m.CollectionNames.push_back(sets[i]);
                    m.CollectionCount = Checked32(m.CollectionCount + 1);
                }
            }

            // After sets were added the page moves to the first of them.
            int first = -1;
            for (const QString& name : pageTo) {
                const int at = static_cast<int>(m.CollectionNames.indexOf(name));
                if (at >= 0 && (first < 0 || at < first)) first = at;
            }
            if (first >= 0) m.PageOffset = Checked32(first);

            // After a rescan the list may have shrunk under the page: keep every row on a set
            // and every earlier set reachable.
            m.PageOffset = Checked32(
                std::clamp<int>(m.PageOffset, 0, std::max(0, m.CollectionCount - kGridRows)));

            const int rows = std::min<int>(kGridRows, m.CollectionCount);
            for (int j = 0; j < rows; ++j) {
                const QString& name = m.CollectionNames[j + m.PageOffset];
                m.cmdAll[static_cast<size_t>(j)].enabled = true;
                m.cmdRemove[static_cast<size_t>(j)].enabled = true;
                DrawCollectionRow(m, j, name);
            }
            if (m.CollectionCount - m.PageOffset > kGridRows) m.cmdCollDown.enabled = true;
            if (m.PageOffset > 0) m.cmdCollUp.enabled = true;

            // The ship count is counted in 64 bits: eight ships a set never overflows it.
            m.fraCollection.caption =
                QStringLiteral("Collection : ") + QString::number(m.CollectionCount) +
                QStringLiteral(" Shipset(s)") + QStringLiteral(" : ") +
                QString::number(std::int64_t{m.CollectionCount} * kShipCount) +
                QStringLiteral(" Ships");
        });
}

}  // namespace

}  // namespace vx
