#include "collection/LoadCollection.h"

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Guard.h"
#include "collection/ArrivalOrder.h"
#include "collection/CheckDir.h"
#include "collection/CollectionView.h"
#include "collection/ReadAhead.h"
#include "collection/RemoveSet.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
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

// Lists the collection folder and checks every entry, in listing order: the accepted sets
// become CollectionNames, in the collection's order, the others refusedSetNames.
void ReadWholeCollection(MainState& m, const TakeEarlyReads& takeEarly, QStringList& problems);

// Checks the new sets `names` and the entries the last look refused, in listing order, and
// places each one accepted into CollectionNames where the collection's order puts it.
void CheckNewSets(MainState& m, const QStringList& names, QStringList& problems);

// The sets, then the grid (ShowCollectionPage). With `newSets` only those are checked, into the
// list held (CheckNewSets); otherwise the whole folder is read (ReadWholeCollection).
void ScanCollection(MainState& m, const QStringList& pageTo, const TakeEarlyReads& takeEarly,
                    QStringList& problems, const QStringList* newSets = nullptr);

// The grid from CollectionNames: the page (moved to the first of `pageTo`, kept on the list),
// its rows, the row and paging buttons and the frame caption.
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

void InsertNewSets(MainState& m, const QStringList& names, QStringList* problems) {
    ClearCollectionGrid(m);
    QStringList told;
    ScanCollection(m, names, {}, problems ? *problems : told, &names);
    if (!problems) TellSetProblems(m, told);
    // The set indexes of the mix change with the list: the mix goes.
    ShowGameShipsAgain(m);
}

void LoadCollection(MainState& m, const QStringList& pageTo) {
    QStringList problems;
    ScanCollection(m, pageTo, {}, problems);
    // A set gone from the list takes the steps that use it out of the history.
    m.ForgetStepsOfUnlistedSets();
    TellSetProblems(m, problems);
}

void LoadCollectionAtStart(MainState& m, const TakeEarlyReads& takeEarly) {
    QStringList problems;
    ScanCollection(m, {}, takeEarly, problems);
    TellSetProblems(m, problems);
}

void ChangeCollectionOrder(MainState& m, CollectionOrder order) {
    if (order != m.collectionOrder) {
        Guarded(m.app.shell, QStringLiteral("Error Loading Collection. LoadCollection() :"),
                AfterFailure::EndProgram, [&] {
                    m.StopAnimation();
                    const SlotSources sources = SourcesOf(m);
                    m.collectionOrder = order;
                    if (order == CollectionOrder::ByName)
                        std::sort(m.CollectionNames.begin(), m.CollectionNames.end(), ListedBefore);
                    OrderCollectionFromNames(m);
                    // The pending mix stays, each slot on its own set.
                    KeepSlotsOnTheirSets(m, sources);
                    // The new order is shown from its start: newest first, its newest sets.
                    m.PageOffset = 0;
                    ClearCollectionGrid(m);
                    ShowCollectionPage(m, {});
                });
    }
    ShowCollectionOrder(m);
}

void ShowCollectionOrder(MainState& m) {
    m.mnuOrderByName.checked = m.collectionOrder == CollectionOrder::ByName;
    m.mnuOrderNewest.checked = m.collectionOrder == CollectionOrder::NewestFirst;
}

namespace {

void ReadWholeCollection(MainState& m, const TakeEarlyReads& takeEarly, QStringList& problems) {
    AppState& app = m.app;
    m.CollectionCount = 0;
    m.CollectionNames.clear();
    m.refusedSetNames.clear();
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
                           SetReadAhead::DefaultThreads(), SetReadAhead::kAll, std::move(earlier));
    m.CollectionNames.reserve(sets.size());
    for (int i = 0; i < sets.size(); ++i) {
        if (CheckDir(m, sets[i], readAhead.take(i), problems)) {
            m.CollectionNames.push_back(sets[i]);
            m.CollectionCount = Checked32(m.CollectionCount + 1);
        } else {
            m.refusedSetNames.push_back(sets[i]);
        }
    }
    // Checked by name, listed in the collection's order: CheckDir may write rolls into a set,
    // which is a change of its folder, so its arrival is read once it is done.
    OrderCollectionFromNames(m);
}

void CheckNewSets(MainState& m, const QStringList& names, QStringList& problems) {
    // A scan checks the entries in listing order and tells what it refused every time: the new
    // sets go through the same check, in that order, with the entries still there that the last
    // look refused. The sets it accepted before are as it left them, so they are not read again.
    QStringList sets;
    for (const QString& name : m.refusedSetNames) {
        std::error_code ec;
        const QString entry = FileSystem::Resolve(SetFolder(m.app, name));
        if (std::filesystem::exists(std::filesystem::symlink_status(ToFsPath(entry), ec)))
            sets.push_back(name);
    }
    for (const QString& name : names)
        if (!sets.contains(name)) sets.push_back(name);
    std::sort(sets.begin(), sets.end(), ListedBefore);

    m.refusedSetNames.clear();
    for (const QString& name : sets) {
        if (IsListed(m, name)) continue;
        if (CheckDir(m, name, problems)) {
            // Its arrival once CheckDir has written what it writes, as a scan reads it.
            NoteArrivals(m, {name});
            const auto at = std::lower_bound(
                m.CollectionNames.cbegin(), m.CollectionNames.cend(), name,
                [&m](const QString& a, const QString& b) { return ComesBefore(m, a, b); });
            m.CollectionNames.insert(at, name);
            m.CollectionCount = Checked32(m.CollectionCount + 1);
        } else {
            m.refusedSetNames.push_back(name);
        }
    }
}

void ScanCollection(MainState& m, const QStringList& pageTo, const TakeEarlyReads& takeEarly,
                    QStringList& problems, const QStringList* newSets) {
    AppState& app = m.app;
    Guarded(app.shell, QStringLiteral("Error Loading Collection. LoadCollection() :"),
            AfterFailure::EndProgram, [&] {
                if (newSets)
                    CheckNewSets(m, *newSets, problems);
                else
                    ReadWholeCollection(m, takeEarly, problems);

                ShowCollectionPage(m, pageTo);
            });
}

}  // namespace

}  // namespace vx
