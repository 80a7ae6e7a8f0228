#pragma once

#include "base/AppState.h"
#include "base/Controls.h"
#include "base/Shell.h"

#include <QImage>
#include <QString>

namespace vx {

// Common to the four small windows: each Load reads a picture from the program's folder and
// ends the program with its own message when that fails.
class AuxWindow : public Window {
public:
    AuxWindow(AppState& appState, QString windowName)
        : Window(std::move(windowName)), app(appState) {}
    AppState& app;
    virtual void Form_Load() = 0;

protected:
    // Runs a Load body; any failure shows prefix + error number and ends the program.
    template <typename Body>
    void guardedLoad(const QString& prefix, Body body);
};

// Shown during start-up, without border or title bar.
class frmSplash : public AuxWindow {
public:
    explicit frmSplash(AppState& appState) : AuxWindow(appState, QStringLiteral("frmSplash")) {}
    QImage imgSplash;  // the whole picture; the window shows its top-left 327 x 117 pixels
    void Form_Load() override;
};

// Shown while a set is being saved.
class frmWorking : public AuxWindow {
public:
    explicit frmWorking(AppState& appState) : AuxWindow(appState, QStringLiteral("frmWorking")) {
        Label1.caption = QStringLiteral("Working....");
    }
    QImage Image1;
    Label Label1;
    void Form_Load() override;
};

class frmAbout : public AuxWindow {
public:
    explicit frmAbout(AppState& appState);
    Label lblAbout, Label1, Label2, Label4, Label3;
    void Form_Load() override;
};

class frmUsage : public AuxWindow {
public:
    explicit frmUsage(AppState& appState);
    Label Label1;
    void Form_Load() override;
};

}  // namespace vx
