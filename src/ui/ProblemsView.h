#pragma once

#include "base/ProblemsWindow.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace vx {

// The problems window: a line telling how many sets it names, a scrollable list of the sets
// with their reasons, and Close. It does not block the main window. Opened while the main
// window is not shown yet (at start-up), it comes up over it once it is. Ctrl+C copies the
// whole list, so that the player can pass it on.
class ProblemsView : public QDialog {
    Q_OBJECT
public:
    ProblemsView(frmProblems& window, QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void copyAll();

    frmProblems& window_;
    QLabel* lblIntro_;
    QListWidget* lstProblems_;
    QPushButton* cmdClose_;
};

}  // namespace vx
