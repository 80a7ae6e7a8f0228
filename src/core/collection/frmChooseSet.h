#pragma once

#include "base/Controls.h"
#include "base/Shell.h"

#include <QStringList>

namespace vx {

// Picks one set of the collection, for work on a whole set (exporting it) when no collection
// ship has the keyboard focus: the sets in the collection's order, OK and Cancel. OK is
// enabled while an entry is picked; a double click on an entry is a pick and OK in one.
class frmChooseSet : public Window {
public:
    // `setNames` in the collection's order; `picked` is the entry picked when the window
    // opens (-1 for none).
    frmChooseSet(Shell& shellRef, const QString& title, const QStringList& setNames, int picked);

    Label lblPrompt;
    QStringList lstSets;
    int ListIndex = -1;  // the picked entry of lstSets, -1 when none is
    Button cmdOK, cmdCancel;

    // What the window ended with: the entry picked when OK was pressed, -1 after Cancel or the
    // close box.
    int chosen = -1;

    void lstSets_Click(int index);
    void lstSets_DblClick(int index);
    void cmdOK_Click();
    void cmdCancel_Click();
    // The title-bar button and Escape: as Cancel.
    void Form_Unload();

    Shell& shell;

private:
    void close();
};

}  // namespace vx
