#include "app/frmMain.h"

#include "app/Error.h"
#include "app/Module1.h"
#include "app/Pictures.h"
#include "collection/LoadCollection.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

namespace vx {

frmMain::frmMain(AppState& appState) : MainState(appState) {}
frmMain::~frmMain() = default;

void frmMain::Form_Load() {
    Shell& shell = app.shell;
    try {
        app.fileSystem = std::make_unique<FileSystem>();

        auto load = [&](const char* file) { return LoadPicture(app.programPath(QString::fromLatin1(file))); };
        icon = load("zMultiS.ico");
        cmdExit.picture = load("zExit.ico");
        cmdCollUp.picture = load("UpA.ico");
        cmdCollDown.picture = load("DownA.ico");
        for (Button& button : cmdAll) button.picture = load("LeftA.ico");
        for (Button& button : cmdRemove) button.picture = load("Trash.ico");

        splash = std::make_unique<frmSplash>(app);
        splash->Form_Load();
        splash->visible = true;
        shell.showModeless(*splash);
        shell.processEvents();

        app.RollNames = kRollNames;
        Checkini(app);
        ResetSlots();
        if (!app.ContinuumDir.isEmpty()) DisplayCurrent(*this);
        BuildCollectionGrid();
        LoadCollection(*this);

        splash->visible = false;
        shell.hideWindow(*splash);
    } catch (const Error& e) {
        shell.msgBox(QStringLiteral("Error On Load : frmMain.Load() :") + QString::number(e.number()));
        shell.endProgram(1);
    }
}

void frmMain::Form_Unload() {
    WriteNewini(app);
    app.fileSystem.reset();
    app.shell.endProgram(0);
}

void frmMain::cmdExit_Click() { Form_Unload(); }

void frmMain::mnuExit_Click() { cmdExit_Click(); }

void frmMain::mnuUsage_Click() {
    frmUsage usage(app);
    usage.Form_Load();
    usage.visible = true;
    app.shell.showModal(usage);
}

void frmMain::mnuAbout_Click() {
    StopAnimation();
    frmAbout about(app);
    about.Form_Load();
    about.visible = true;
    app.shell.showModal(about);
}

}  // namespace vx
