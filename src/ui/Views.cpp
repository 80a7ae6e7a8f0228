/*
 * Tells the shell which widget class shows which core window, five windows as modal and four as
 * modeless; both types are template arguments, so the pairs are fixed at compile time, and a
 * window is switched between modal and modeless by changing its call here.
 */
#include "app/frmChooseDir.h"
#include "app/frmPreviewMix.h"
#include "base/AuxWindows.h"
#include "ui/AuxViews.h"
#include "ui/ChooseDirView.h"
#include "ui/ChooseSetView.h"
#include "ui/HueSatView.h"
#include "ui/PreviewMixView.h"
#include "ui/ProblemsView.h"
#include "ui/QtShell.h"

namespace vx {

// Which view shows which core window: one line a window.
void RegisterViews(QtShell& shell) {
    shell.registerModalView<frmAbout, AboutView>();
    shell.registerModalView<frmUsage, UsageView>();
    shell.registerModalView<frmChooseDir, ChooseDirView>();
    shell.registerModalView<frmHueSat, HueSatView>();
    shell.registerModalView<frmChooseSet, ChooseSetView>();
    shell.registerModelessView<frmSplash, SplashView>();
    shell.registerModelessView<frmWorking, WorkingView>();
    shell.registerModelessView<frmProblems, ProblemsView>();
    shell.registerModelessView<frmPreviewMix, PreviewMixView>();
}

}  // namespace vx
