#include "app/frmMain.h"
#include "base/AppState.h"
#include "collection/EarlyScan.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"
#include "ui/ScaleFactor.h"

#include <QApplication>
#include <QGuiApplication>

#include <memory>
#include <utility>

int main(int argc, char** argv) {
    // The collection's files are read on worker threads while the toolkit starts; the scan in
    // Form_Load takes what they found when the collection is still the same.
    std::unique_ptr<vx::EarlyScan> earlyScan = vx::StartEarlyScan();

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
    form.earlyScan = std::move(earlyScan);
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
