#include "base/Error.h"
#include "base/Guard.h"
#include "base/Leftovers.h"
#include "base/Pictures.h"
#include "mix/Backup.h"
#include "mix/SaveJournal.h"
#include "mix/SaveSteps.h"
#include "mix/Saving.h"
#include "ships/ShipGraphics.h"

namespace vx {

void SaveIntoGame(MainState& m, const WriteStep* step) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    // A failed save leaves the mix as it was: the labels the composing made normal turn bold
    // again.
    std::array<bool, kShipCount> bold{};
    for (int i = 0; i < kShipCount; ++i)
        bold[static_cast<size_t>(i)] = m.lblSName[static_cast<size_t>(i)].bold;
    const bool saved = Guarded(
        shell, QStringLiteral("Error Saving into Current. cmdSave_Click :"),
        AfterFailure::GoOnWithReason, [&] {
            m.StopAnimation();
            const Answer answer =
                shell.msgBox(QStringLiteral("Are you sure you wish to Save the displayed set?"
                                            "\r\nThis will replace the current set in your "
                                            "game."),
                             QStringLiteral("Save Warning"), MsgButtons::YesNo);
            if (answer != Answer::Yes) return;
            m.lblStatus.caption.clear();
            BusyWindow busy(m);
            RepairUnfinishedSave(m);

            // The new sheet, and the rolls of the slots with a collection ship (byte copies
            // of their sources, under the slot's roll name) or a colouring.
            QImage sheet = ComposeSheet(m, SaveTarget::Game);
            SlotRolls rolls = ReadRolls(m, false);
            RecolourBands(m, sheet, SaveTarget::Game);
            RecolourRolls(m, rolls);
            // Each goes into the files of the game the program and the game read: a
            // ".bmp" the game has is written as that (and beside a ".bm2", both are); a
            // new file is made only where the game has neither.
            std::vector<SaveOutput> outputs;
            for (SaveOutput& output :
                 MixOutputs(app, JoinPath(app.ContinuumDir, QStringLiteral("graphics/")),
                            QStringLiteral(".bm2"), sheet, rolls))
                for (const QString& target : GameFilesToWrite(app, output.target.chopped(4)))
                    outputs.push_back({target, output.bytes});
            QStringList targets;
            for (const SaveOutput& output : outputs) targets.push_back(output.target);

            // What ended runs left in the two folders goes before they are written again
            // (after the repair of an interrupted save, which may need it).
            RemoveLeftoversIn(JoinPath(app.ContinuumDir, QStringLiteral("graphics")),
                              app.programDir);
            RemoveLeftoversIn(BackupFolder(app), app.programDir);
            // Everything is written beside its target before any target is replaced; the
            // backup of the game's own files goes in first. The commit is journaled, so the
            // game ends up entirely as before or entirely as saved even if the program is
            // killed.
            JournaledCommit commit(app, QStringLiteral("save"), step);
            const QStringList held = StageBackup(app, targets, commit);
            for (qsizetype i = 0; i < targets.size(); ++i)
                commit.stage(outputs[static_cast<size_t>(i)].target,
                             outputs[static_cast<size_t>(i)].bytes,
                             JournaledCommit::OnUndo::Restore, held[i]);
            commit.run();

            int changed = 0;
            for (const SlotRecord& slot : app.SlotAssignment)
                changed += slot.shipIndex >= 0 || slot.saturation > 0;
            ShowGameAfterWriting(m, busy);
            UpdateRestoreMenu(m);
            m.lblStatus.caption =
                QStringLiteral("Saved %1 %2 into %3")
                    .arg(QString::number(changed),
                         changed == 1 ? QStringLiteral("ship") : QStringLiteral("ships"),
                         DisplayPath(app.ContinuumDir));
        });
    if (!saved)
        for (int i = 0; i < kShipCount; ++i)
            m.lblSName[static_cast<size_t>(i)].bold = bold[static_cast<size_t>(i)];
}

}  // namespace vx
