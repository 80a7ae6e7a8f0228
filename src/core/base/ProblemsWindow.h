#pragma once

#include "base/Controls.h"
#include "base/Shell.h"

#include <QString>
#include <QStringList>

namespace vx {

// What a scan of the collection or an add of sets refused or mended, told in one window
// instead of one box a problem: a line a set, naming it with the reason. It opens without
// waiting once the collection is drawn, so the player can read it beside the collection.
class frmProblems : public Window {
public:
    explicit frmProblems(Shell& shell);

    Label lblIntro;           // how many sets the list names
    QStringList lstProblems;  // "Name: reason", in the order the sets were looked at
    Button cmdClose;

    // Fills the window with new lines and shows it (again, when it was open) over the main
    // window.
    void Tell(const QStringList& lines);
    // The same under a caption and an intro of the caller's (the whole summary of an add).
    void Tell(const QStringList& lines, const QString& title, const QString& intro);
    void cmdClose_Click();

private:
    Shell& shell_;
};

}  // namespace vx
