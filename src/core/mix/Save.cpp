#include "base/Error.h"
#include "base/Guard.h"
#include "base/Pictures.h"
#include "mix/Backup.h"
#include "mix/SaveSteps.h"
#include "mix/Saving.h"
#include "ships/ShipGraphics.h"

#include <array>
#include <optional>

namespace vx {

void SaveIntoGame(MainState& m, const WriteStep* step) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    Guarded(shell, QStringLiteral("Error Saving into Current. cmdSave_Click :"),
            AfterFailure::EndProgram, [&] {
                m.StopAnimation();
                const Answer answer =
                    shell.msgBox(QStringLiteral("Are you sure you wish to Save the displayed set?"
                                                "\r\nThis will replace the current set in your "
                                                "game."),
                                 QStringLiteral("Save Warning"), MsgButtons::YesNo);
                if (answer != Answer::Yes) return;
                BusyWindow busy(m);

                const QString graphics = JoinPath(app.ContinuumDir, QStringLiteral("graphics/"));
                ComposeSheet(m, SaveTarget::Game);

                // The rolls of the slots with a collection ship: byte copies of their sources,
                // under the slot's roll name.
                std::array<QString, kShipCount> rollSource;
                std::array<std::optional<QByteArray>, kShipCount> roll;
                for (int i = 0; i < kShipCount; ++i) {
                    const SlotRecord& slot = app.SlotAssignment[static_cast<size_t>(i)];
                    if (slot.shipIndex < 0) continue;
                    const QString& set = m.CollectionNames.value(slot.setIndex);
                    rollSource[static_cast<size_t>(i)] =
                        BMPorBM2Full(app, SetRollBase(app, set, slot.shipIndex));
                    roll[static_cast<size_t>(i)] =
                        ReadWholeFile(rollSource[static_cast<size_t>(i)]);
                }

                QImage sheet = m.picCurrent.picture;
                RecolourBands(m, sheet, SaveTarget::Game);

                // The recoloured rolls: the copied roll of a slot with a new ship, the game's
                // own otherwise.
                for (int i = 0; i < kShipCount; ++i) {
                    const auto k = static_cast<size_t>(i);
                    if (app.SlotAssignment[k].saturation > 0) {
                        const QString source =
                            roll[k] ? rollSource[k] : BMPorBM2Full(app, GameRollBase(app, i));
                        roll[k] = RecolourRoll(m, source, i, roll[k] ? &*roll[k] : nullptr);
                    }
                    shell.processEvents();
                }

                std::vector<SaveOutput> outputs;
                outputs.push_back({graphics + QStringLiteral("Ships.bm2"), EncodeBitmap(sheet)});
                for (int i = 0; i < kShipCount; ++i) {
                    const auto k = static_cast<size_t>(i);
                    if (roll[k])
                        outputs.push_back({graphics + app.RollNames[k] + QStringLiteral(".bm2"),
                                           std::move(*roll[k])});
                }
                QStringList targets;
                for (const SaveOutput& output : outputs) targets.push_back(output.target);

                // Everything is written beside its target before any target is replaced; the
                // backup of the game's own files goes in first.
                std::vector<StagedFile> staged = StageBackup(app, targets, step);
                StageOutputs(outputs, staged, step);
                CommitAll(staged);

                ShowGameAfterWriting(m, busy);
                UpdateRestoreMenu(m);
            });
}

}  // namespace vx
