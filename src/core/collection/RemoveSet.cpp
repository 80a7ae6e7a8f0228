#include "collection/RemoveSet.h"

#include "base/Error.h"
#include "base/Guard.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

namespace vx {

void RemoveSet(MainState& m, int row) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    Guarded(shell, QStringLiteral("Error Removing Collection. cmdRemove_Click :"),
            AfterFailure::EndProgram, [&] {
                m.StopAnimation();
                const QString name = CollectionName(m, m.PageOffset + row);
                const Answer answer = shell.msgBox(
                    QStringLiteral("Are you sure you want to permanetly remove the shipset [") +
                        name + QStringLiteral("] from the collection"),
                    QStringLiteral("Confirm Remove"), MsgButtons::YesNo,
                    DefaultButton::Second);  // Enter keeps the set: removing it is for good
                if (answer != Answer::Yes) return;

                ShowGameShipsAgain(m);

                // Removes the folder and what it holds; a link is removed as a link, never
                // followed.
                app.fs().DeleteFolder(SetFolder(app, name));
                shell.msgBox(QStringLiteral("ShipSet [") + name +
                             QStringLiteral("] removed from Collection"));

                ClearCollectionGrid(m);
                LoadCollection(m);
            });
}

}  // namespace vx
