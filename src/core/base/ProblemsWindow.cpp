/*
 * Fills one reusable window with the problem lines of a scan or an add: the short Tell words an
 * intro from the line count and hands on to the full one, which sets the texts before showing.
 */
#include "base/ProblemsWindow.h"

namespace vx {
namespace {
const QString kCaption = QStringLiteral("Ship Set Problems");
}  // namespace

frmProblems::frmProblems(Shell& shell) : Window(QStringLiteral("frmProblems")), shell_(shell) {
    caption = kCaption;
    cmdClose.caption = QStringLiteral("Close");
    cmdClose.enabled = true;
}

void frmProblems::Tell(const QStringList& lines) {
    // Passing kCaption again replaces a title left by an earlier call.
    Tell(lines, kCaption,
         (lines.size() == 1 ? QStringLiteral("1 ship set has a problem.")
                            : QStringLiteral("%1 ship sets have problems.").arg(lines.size())) +
             QStringLiteral(" A set whose missing rolls were written is in the collection; the "
                            "others were left out."));
}

void frmProblems::Tell(const QStringList& lines, const QString& title, const QString& intro) {
    // An open window is made again, so that its view shows the new lines.
    if (visible) shell_.hideWindow(*this);
    caption = title;
    // Replaces the earlier lines, never adds to them.
    lstProblems = lines;
    lblIntro.caption = intro;
    visible = true;
    shell_.showModeless(*this);
}

void frmProblems::cmdClose_Click() {
    // The next Tell then skips its hideWindow call.
    visible = false;
    shell_.hideWindow(*this);
}

}  // namespace vx
