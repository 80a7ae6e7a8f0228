// The program as it runs on the desktop, for view tests: the Qt shell, the core started on a
// program folder and the main view shown, owning the windows the shell opens.
#pragma once

#include "Fixtures.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"

#include <QTest>

#include <memory>

namespace vx::test {

struct DesktopProgram {
    explicit DesktopProgram(const ProgramFolder& folder) : app(shell, folder.path), main(app) {
        main.Form_Load();
        view = std::make_unique<MainView>(main);
        shell.setMainWindow(view.get());
        view->show();
    }
    // Whether the main view came on screen.
    bool exposed() const { return QTest::qWaitForWindowExposed(view.get()); }

    QtShell shell;
    AppState app;
    frmMain main;
    std::unique_ptr<MainView> view;
};

}  // namespace vx::test
