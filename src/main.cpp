#include "app/StartupPrefetch.h"
#include "app/frmMain.h"
#include "base/AppState.h"
#include "base/WorkerThread.h"
#include "ui/FontConfiguration.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"
#include "ui/ScaleFactor.h"
#include "ui/Widgets.h"

#include <QApplication>

#ifdef _WIN32
#include "DemoWorld.h"
#endif

#include <memory>
#include <utility>

int main(int argc, char** argv) {
    // What start-up reads first (the game's sheet, the collection) and the desktop's font
    // configuration are read on worker threads while the toolkit starts.
    auto prefetch = std::make_unique<vx::StartupPrefetch>(vx::ProgramFolderBeforeToolkit());
    vx::WorkerThread fonts(vx::LoadFontConfiguration);

    // Whole scale factors only, so that ship pictures stay pixel-exact on any screen; the
    // title bar and the menu bar come on top of the client area.
    const std::unique_ptr<QApplication> app = vx::MakeApplication(
        argc, argv, QSize(vx::MainView::kClientWidth + 16, vx::MainView::kClientHeight + 64));
    QApplication::setApplicationName(vx::kAppTitle);
    // The program's style draws the menu bar's one picture itself, so that making the view
    // does not load the image-format plug-ins for it.
    QApplication::setStyle(new vx::ProgramStyle);
#ifdef _WIN32
    // A portable folder, unzipped anywhere: the first start in a folder with neither settings
    // nor a collection draws the demo world there, as the install does on Linux. Drawn once the
    // application is made, whose folder the image plug-ins are then looked for in; the
    // prefetch, started before, found nothing to read there, and start-up reads it all.
    (void)vx::demo::MakeFirstRunWorld(
        QCoreApplication::applicationDirPath(),
        QCoreApplication::applicationDirPath() + QStringLiteral("/demo-game"));
#endif

    vx::QtShell shell;
    vx::AppState state(shell, QCoreApplication::applicationDirPath());
    vx::frmMain form(state);
    form.prefetch = std::move(prefetch);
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
