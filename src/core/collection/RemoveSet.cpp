#include "collection/RemoveSet.h"

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Guard.h"
#include "base/Leftovers.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace vx {
namespace {

// Renames the set folder `folder` to a hidden, transient name beside it, and gives that name. Fails
// with the folder named when the system refuses.
QString HideSetFolder(const AppState& app, const QString& folder) {
    const QString resolved = FileSystem::Resolve(folder);
    const fs::path from = ToFsPath(resolved);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(from, ec);
    if (!fs::is_directory(status) && !fs::is_symlink(status))
        RaiseFor(err::PathNotFound, resolved, ENOENT);
    for (;;) {
        const QString hidden =
            JoinPath(QFileInfo(resolved).path(), NewTransientName(TransientKind::Removal));
        if (app.fs().FolderExists(hidden)) continue;
        fs::rename(from, ToFsPath(hidden), ec);
        if (ec) RaiseFor(ErrorFromErrno(ec.value()), resolved, ec.value());
        return hidden;
    }
}

}  // namespace

SlotSources SourcesOf(const MainState& m) {
    SlotSources sources;
    for (size_t k = 0; k < sources.size(); ++k) {
        const SlotRecord& slot = m.app.SlotAssignment[k];
        if (slot.shipIndex >= 0) sources[k] = CollectionName(m, slot.setIndex);
    }
    return sources;
}

void KeepSlotsOnTheirSets(MainState& m, const SlotSources& sources) {
    for (size_t k = 0; k < sources.size(); ++k) {
        if (sources[k].isEmpty()) continue;
        const qsizetype index = m.CollectionNames.indexOf(sources[k]);
        if (index < 0) {
            ShowGameShipsAgain(m);
            return;
        }
        m.app.SlotAssignment[k].setIndex = Checked32(index);
    }
}

void RemoveSet(MainState& m, int row, const MayDropMix& mayDropMix) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    Guarded(shell, QStringLiteral("Error Removing Collection. cmdRemove_Click :"),
            AfterFailure::GoOnWithReason, [&] {
                m.StopAnimation();
                const QString name = CollectionName(m, RowSet(m, row));
                const Answer answer = shell.msgBox(
                    QStringLiteral("Are you sure you want to permanetly remove the shipset [") +
                        name + QStringLiteral("] from the collection"),
                    QStringLiteral("Confirm Remove"), MsgButtons::YesNo,
                    DefaultButton::Second);  // Enter keeps the set: removing it is for good
                if (answer != Answer::Yes) return;

                // The mix goes with a set it takes ships from; the player is asked once the
                // removal is confirmed, so that a No above asks nothing more, and while the set
                // is still there to be saved from.
                SlotSources sources = SourcesOf(m);
                if (std::find(sources.begin(), sources.end(), name) != sources.end()) {
                    if (!mayDropMix(QStringLiteral("The current ships use ships of the shipset [") +
                                    name +
                                    QStringLiteral("]. Save the changes to the current ships "
                                                   "before it is removed?")))
                        return;
                    if (m.MixPending()) ShowGameShipsAgain(m);
                    sources = SourcesOf(m);
                }

                // The set leaves the collection in one step, renamed to a hidden folder, so that a
                // failure leaves it whole or gone, never with its pictures deleted; the hidden
                // folder is then deleted with what it holds (links removed as links, never
                // followed), and one left behind by a failure goes with the leftovers at the next
                // start.
                const QString hidden = HideSetFolder(app, SetFolder(app, name));
                const bool deleted =
                    Guarded(shell, QStringLiteral("Error Removing Collection. cmdRemove_Click :"),
                            AfterFailure::GoOnWithReason, [&] { app.fs().DeleteFolder(hidden); });
                if (deleted)
                    shell.msgBox(QStringLiteral("ShipSet [") + name +
                                 QStringLiteral("] removed from Collection"));

                ClearCollectionGrid(m);
                LoadCollection(m);
                KeepSlotsOnTheirSets(m, sources);
            });
}

}  // namespace vx
