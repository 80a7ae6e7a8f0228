#include "app/Module1.h"
#include "app/frmMain.h"
#include "base/AppState.h"
#include "collection/EarlyScan.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"
#include "ui/ScaleFactor.h"
#include "ui/WarmUp.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QGuiApplication>

#include <memory>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    // The collection's files, the game's sheet and the desktop's font configuration are read
    // on worker threads while the toolkit starts; Form_Load takes what was read when it is
    // still what it would read itself.
    std::unique_ptr<vx::EarlyScan> earlyScan = vx::StartEarlyScan();
    std::unique_ptr<vx::PictureReadAhead> earlySheet =
        vx::StartEarlySheet(vx::ProgramFolderBeforeToolkit());
    vx::WarmUp fonts(vx::LoadFontConfiguration);

    // Whole scale factors only, so that ship pictures stay pixel-exact on any screen: the
    // desktop's factor rounded, up only where the main window then fits the screen. (The
    // title bar and the menu bar come on top of the client area.) The application object is
    // made with the desktop's own factor; only where that is not whole is it made again, with
    // the toolkit's scaling set for the whole factor, so a desktop at a whole factor connects
    // to the display once. The second one gets the arguments as given: the first takes out
    // the toolkit's own options.
    const int givenArgc = argc;
    std::vector<char*> givenArgv(argv, argv + argc + 1);
    vx::LetDesktopFactorThrough();
    auto app = std::make_unique<QApplication>(argc, argv);
    if (const auto scaling = vx::ScalingForWholeFactor(
            QSize(vx::MainView::kClientWidth + 16, vx::MainView::kClientHeight + 64))) {
        app.reset();
        scaling->apply();
        argc = givenArgc;
        app = std::make_unique<QApplication>(argc, givenArgv.data());
    }
    QApplication::setApplicationName(vx::kAppTitle);
    // The icons and the splash are read on a worker while the main view is made (which
    // loads the image-format plug-ins); the program's style draws the menu bar's one picture
    // itself, so that making the view does not wait for them.
    QApplication::setStyle(new vx::ProgramStyle);
    vx::WarmUp bus(vx::ConnectSessionBus);
    vx::QtShell shell;
    vx::AppState state(shell, QCoreApplication::applicationDirPath());
    state.startPictures = vx::ReadStartPicturesAhead(state.programDir);
    vx::frmMain form(state);
    form.earlyScan = std::move(earlyScan);
    form.earlySheet = std::move(earlySheet);
    vx::MainView view(form);
    fonts.wait();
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
