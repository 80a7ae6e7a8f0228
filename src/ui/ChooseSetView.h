#pragma once

#include "collection/frmChooseSet.h"
#include "ui/RunHandler.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace vx {

// The list a set is picked from (frmChooseSet): the prompt, the sets, OK and Cancel. It holds
// no state of its own: a click or key move in the list picks, a double click or Enter on an
// entry picks and presses OK, Escape and the title-bar button are Cancel; the core hides it.
class ChooseSetView : public QDialog, private Dispatcher<ChooseSetView> {
    Q_OBJECT
public:
    ChooseSetView(frmChooseSet& window, QWidget* owner);

    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    friend class Dispatcher<ChooseSetView>;

    frmChooseSet& window_;
    QLabel* lblPrompt_;
    QListWidget* lstSets_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
};

}  // namespace vx
