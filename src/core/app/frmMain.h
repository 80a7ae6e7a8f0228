#pragma once

#include "app/AuxWindows.h"
#include "app/MainState.h"

#include <memory>

namespace vx {

// The main window: its event handlers. Each one dispatches to the routine that owns the
// behaviour; the controls and shared state live in MainState.
class frmMain : public MainState {
public:
    explicit frmMain(AppState& appState);
    ~frmMain() override;

    // Start-up, run before the window is first shown.
    void Form_Load();
    // Shut-down: rewrites the settings file and ends the program.
    void Form_Unload();
    void cmdExit_Click();
    void mnuExit_Click();

    void mnuUsage_Click();
    void mnuAbout_Click();

    std::unique_ptr<frmSplash> splash;  // loaded once, lives hidden after start-up
};

}  // namespace vx
