#include "base/Error.h"
#include "base/Guard.h"
#include "base/Leftovers.h"
#include "base/Pictures.h"
#include "base/StagingFolder.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "mix/SaveJournal.h"
#include "mix/SaveSteps.h"
#include "mix/Saving.h"
#include "ships/DisplayCurrent.h"
#include "ships/SetNames.h"
#include "ships/ShipGraphics.h"

#include <QFileInfo>

namespace vx {

void SaveSetAs(MainState& m, const QString& folder, const WriteStep* step) {
    AppState& app = m.app;
    // The new sheet, and every slot's roll: a byte copy of the collection ship's roll, or of
    // the game's own, recoloured where the slot has a colouring.
    QImage sheet = ComposeSheet(m, SaveTarget::Collection);
    SlotRolls rolls = ReadRolls(m, true);
    RecolourBands(m, sheet, SaveTarget::Collection);
    RecolourRolls(m, rolls);
    const std::vector<SaveOutput> outputs =
        MixOutputs(app, folder, QStringLiteral(".bmp"), sheet, rolls);

    std::vector<StagedFile> staged;
    StageOutputs(outputs, staged, step);
    CommitAll(staged);
}

namespace {

// The hidden folder in Shipsets in which the new set is written, the collection folder made
// first when it is missing.
StagingFolder MakeSetStage(const AppState& app) {
    const QString collection = app.programPath(QStringLiteral("Shipsets"));
    try {
        return StagingFolder(collection, TransientKind::SaveAsStage);
    } catch (const Error& e) {
        if (e.number() != err::PathNotFound) throw;
    }
    app.fs().CreateFolder(collection);
    return StagingFolder(collection, TransientKind::SaveAsStage);
}

// Whether the system takes `name` for the set's folder: a folder of that name is made inside
// the hidden one (the same file system, where the scan never looks) and removed again; false
// when the system refuses the name. `existing` is the collection's entry of that name in any
// letter case, as its one listing found it (empty for none): a file of that name is no folder
// for a set either, and fails with 58.
bool TakesName(const AppState& app, const StagingFolder& stage, const QString& name,
               const QString& existing) {
    if (!existing.isEmpty()) {
        const QFileInfo taken(FileSystem::Resolve(SetFolder(app, existing)));
        if (taken.exists() || taken.isSymLink()) Raise(err::FileAlreadyExists);
    }
    const QString trial = JoinPath(stage.path(), name);
    try {
        app.fs().CreateFolder(trial);
    } catch (const Error& e) {
        if (e.number() != err::BadFileName) throw;
        return false;
    }
    app.fs().DeleteFolder(trial);
    return true;
}

// A failure names the file where the player will look for it: in the set's own folder, not in
// the hidden one it was being written in.
void NameInPlace(Error& e, const QString& stage, const QString& folder) {
    auto* write = dynamic_cast<WriteError*>(&e);
    if (write && e.file().startsWith(stage + u'/'))
        e.setCause(folder + e.file().mid(stage.size()), write->systemCode());
}

}  // namespace

void SaveAs(MainState& m, const WriteStep* step) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    Guarded(shell, QStringLiteral("Unhandled Error SaveAs_Click() :"), AfterFailure::GoOnWithReason,
            [&] {
                m.StopAnimation();
                RepairUnfinishedSave(m);
                // A refused name is told and the box opens again holding what was typed, so that
                // the player mends it; Cancel (an empty text) ends Save As with the mix pending.
                // Nothing is created for a name the collection cannot take.
                m.lblStatus.caption.clear();
                QString name = AskSetName(shell);
                std::optional<BusyWindow> busy;
                // The set is written into a hidden folder and renamed into place once complete,
                // so that the collection never holds half of it, even when the program is
                // killed meanwhile (the hidden folder is then a leftover of the next start).
                StagingFolder stage;
                const QString collection = app.programPath(QStringLiteral("Shipsets"));
                bool tidied = false;
                for (;; name = AskSetName(shell, name)) {
                    if (name.isEmpty()) return;
                    // The collection is listed once for each name typed, whatever its size:
                    // the listing tells whether an entry of that name is there in any letter
                    // case and, the first time, which hidden entries of ended runs to remove
                    // before the set is staged beside them.
                    QString existing;
                    SetNameProblem problem = CheckNewSetName(name, [&] {
                        existing = tidied
                                       ? FileSystem::EntryIgnoringCase(
                                             FileSystem::Resolve(collection), name)
                                       : RemoveLeftoversFinding(collection, app.programDir, name);
                        tidied = true;
                        return !existing.isEmpty() &&
                               QFileInfo(FileSystem::Resolve(SetFolder(app, existing))).isDir();
                    });
                    if (problem == SetNameProblem::None) {
                        busy.emplace(m);
                        if (stage.isEmpty()) stage = MakeSetStage(app);
                        if (TakesName(app, stage, name, existing)) break;
                        busy.reset();
                        problem = SetNameProblem::Refused;
                    }
                    TellSetNameProblem(shell, problem, name);
                }
                const QString folder = SetFolder(app, name);

                const bool saved = Guarded(
                    shell, QStringLiteral("Error Saving Set into Collection. Sub SaveSetAs() :"),
                    AfterFailure::GoOnWithReason, [&] {
                        try {
                            SaveSetAs(m, stage.path(), step);
                            stage.placeAs(folder);
                        } catch (Error& e) {
                            // No half set may stay in the collection: the hidden folder goes,
                            // links inside it removed as links.
                            NameInPlace(e, stage.path(), folder);
                            stage.discard();
                            throw;
                        }
                        SyncFolder(QFileInfo(FileSystem::Resolve(folder)).path());
                    });
                if (!saved) return;  // the mix stays pending, the collection as it was

                InsertNewSets(m, {name});
                busy->close();
                // Told on the status line, not in a box the player must close.
                m.lblStatus.caption =
                    QStringLiteral("ShipSet saved into collection as [") + name + u']';
            });
}

}  // namespace vx
