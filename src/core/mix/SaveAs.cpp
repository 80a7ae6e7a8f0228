#include "base/Error.h"
#include "base/Guard.h"
#include "base/Pictures.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "mix/SaveSteps.h"
#include "mix/Saving.h"
#include "ships/DisplayCurrent.h"
#include "ships/SetNames.h"
#include "ships/ShipGraphics.h"

namespace vx {

void SaveSetAs(MainState& m, const QString& name, const WriteStep* step) {
    AppState& app = m.app;
    // The new sheet, and every slot's roll: a byte copy of the collection ship's roll, or of
    // the game's own, recoloured where the slot has a colouring.
    QImage sheet = ComposeSheet(m, SaveTarget::Collection);
    SlotRolls rolls = ReadRolls(m, true);
    RecolourBands(m, sheet, SaveTarget::Collection);
    RecolourRolls(m, rolls);
    const std::vector<SaveOutput> outputs =
        MixOutputs(app, SetFolder(app, name), QStringLiteral(".bmp"), sheet, rolls);

    std::vector<StagedFile> staged;
    StageOutputs(outputs, staged, step);
    CommitAll(staged);
}

namespace {

// Makes the new set's folder, and the collection folder first when it is missing; false when
// the system refuses the name.
bool CreateSetFolder(const AppState& app, const QString& folder) {
    const FileSystem& fs = app.fs();
    bool madeCollection = false;
    for (;;) {
        try {
            fs.CreateFolder(folder);
            return true;
        } catch (const Error& e) {
            if (e.number() == err::PathNotFound && !madeCollection) {
                fs.CreateFolder(app.programPath(QStringLiteral("Shipsets")));
                madeCollection = true;
                continue;
            }
            if (e.number() != err::BadFileName) throw;
            return false;
        }
    }
}

}  // namespace

void SaveAs(MainState& m, const WriteStep* step) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    Guarded(shell, QStringLiteral("Unhandled Error SaveAs_Click() :"), AfterFailure::GoOnWithReason,
            [&] {
                m.StopAnimation();
                const FileSystem& fs = app.fs();
                // A refused name is told and the box opens again holding what was typed, so that
                // the player mends it; Cancel (an empty text) ends Save As with the mix pending.
                // Nothing is created for a name the collection cannot take.
                m.lblStatus.caption.clear();
                QString name = AskSetName(shell);
                std::optional<BusyWindow> busy;
                for (;; name = AskSetName(shell, name)) {
                    if (name.isEmpty()) return;
                    SetNameProblem problem = CheckNewSetName(app, name);
                    if (problem == SetNameProblem::None) {
                        busy.emplace(m);
                        if (CreateSetFolder(app, SetFolder(app, name))) break;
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
                            SaveSetAs(m, name, step);
                        } catch (const Error&) {
                            // No half set may stay in the collection: the folder made a moment
                            // ago goes, links inside it removed as links.
                            try {
                                fs.DeleteFolder(folder);
                            } catch (const Error&) {
                            }
                            throw;
                        }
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
