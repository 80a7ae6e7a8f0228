/*
 * The opening pick and later clicks go through lstSets_Click, which keeps ListIndex and OK in
 * step; OK or Cancel then sets chosen and hides the window.
 */
#include "collection/frmChooseSet.h"

namespace vx {

frmChooseSet::frmChooseSet(Shell& shellRef, const QString& title, const QStringList& setNames,
                           int picked)
    : Window(QStringLiteral("frmChooseSet")), lstSets(setNames), shell(shellRef) {
    caption = title;
    lblPrompt.caption = QStringLiteral("Choose a ship set:");
    cmdOK.caption = QStringLiteral("OK");
    cmdCancel.caption = QStringLiteral("Cancel");
    cmdCancel.enabled = true;
    lstSets_Click(picked);
}

void frmChooseSet::lstSets_Click(int index) {
    // With three sets, 2 is kept, while 3 or -1 becomes -1.
    ListIndex = index >= 0 && index < lstSets.size() ? index : -1;
    cmdOK.enabled = ListIndex >= 0;
}

void frmChooseSet::lstSets_DblClick(int index) {
    lstSets_Click(index);
    cmdOK_Click();
}

void frmChooseSet::cmdOK_Click() {
    // A double click gets here even when its index was no entry; the window then stays open.
    if (!cmdOK.enabled) return;
    chosen = ListIndex;
    close();
}

void frmChooseSet::cmdCancel_Click() {
    chosen = -1;
    close();
}

void frmChooseSet::Form_Unload() {
    cmdCancel_Click();
}

void frmChooseSet::close() {
    visible = false;
    shell.hideWindow(*this);
}

}  // namespace vx
