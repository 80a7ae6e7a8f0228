#pragma once

#include "app/frmChooseDir.h"
#include "ui/AuxViews.h"
#include "ui/RunHandler.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

namespace vx {

// The game directory chooser on the desktop: a drive list, a directory list, the label that
// names the folder, the line that says why OK is disabled, and OK. It holds no state of its own:
// every input goes to a handler of frmChooseDir, after which the dialog is drawn again from it.
class ChooseDirView : public FixedDialog, private Dispatcher<ChooseDirView> {
    Q_OBJECT
public:
    ChooseDirView(frmChooseDir& window, QWidget* owner);

    void refresh();

protected:
    // The title-bar button unloads the dialog; the core then hides it.
    void closeEvent(QCloseEvent* event) override;

private:
    friend class Dispatcher<ChooseDirView>;

    frmChooseDir& window_;
    QComboBox* Drive1_;
    QListWidget* Dir1_;
    TextLabel* lblSelectDir_;
    TextLabel* lblReason_;
    PictureButton* cmdOK_;

    QStringList shownDrives_;
    QString shownPath_;
    QStringList shownEntries_;
};

}  // namespace vx
