#include "app/frmMain.h"
#include "base/AppState.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"
#include "ui/ScaleFactor.h"

#include <QApplication>
#include <QGuiApplication>

int main(int argc, char** argv) {
    // Whole scale factors only, so that ship pictures stay pixel-exact on any screen: the
    // desktop's factor rounded, up only where the main window then fits the screen. (The
    // title bar and the menu bar come on top of the client area.)
    vx::UseWholeScaleFactor(
        argc, argv, QSize(vx::MainView::kClientWidth + 16, vx::MainView::kClientHeight + 64));
    QApplication app(argc, argv);
    QApplication::setApplicationName(vx::kAppTitle);

    vx::QtShell shell;
    vx::AppState state(shell, QCoreApplication::applicationDirPath());
    vx::frmMain form(state);
    vx::MainView view(form);
    shell.setMainWindow(&view);
    shell.setBeforeEvents([&view] { view.refresh(); });

    // Start-up runs before the window is first shown; the splash comes and goes meanwhile.
    // A failure in it ends the program through the shell.
    form.Form_Load();
    view.refresh();
    view.showCentred();
    // The program ends through the core's shut-down (Exit, or closing the window).
    return QApplication::exec();
}
