#pragma once

#include "base/AuxWindows.h"
#include "ui/Widgets.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

namespace vx {

// The splash window: no border or title bar; shows the top-left 327 x 117 pixels of the
// splash picture, centred on the screen.
class SplashView : public QWidget {
    Q_OBJECT
public:
    explicit SplashView(frmSplash& window);
    void refresh();

private:
    frmSplash& window_;
    PixelBox* imgSplash_;  // the picture at its own size; the window shows its top-left part
};

// The busy window: no border or title bar, the program's icon and "Working....", centred
// over its owner. It takes no input.
class WorkingView : public QWidget {
    Q_OBJECT
public:
    WorkingView(frmWorking& window, QWidget* owner);
    void refresh();

private:
    frmWorking& window_;
    QImage shownImage_;
    QLabel* image_;
    TextLabel* label_;
};

// A small fixed dialog: caption and icon from its window, black, no minimize or maximize
// box. It closes by its title-bar button, by Escape (which does what that button does) or
// when the core hides it.
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    FixedDialog(Window& window, QSize clientSize, QWidget* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class AboutView : public FixedDialog {
    Q_OBJECT
public:
    AboutView(frmAbout& window, QWidget* owner);
    void refresh();

private:
    frmAbout& window_;
    TextLabel *lblAbout_, *label1_, *label2_, *label4_, *label3_;
};

class UsageView : public FixedDialog {
    Q_OBJECT
public:
    UsageView(frmUsage& window, QWidget* owner);
    void refresh();

private:
    frmUsage& window_;
    TextLabel* label1_;
};

}  // namespace vx
