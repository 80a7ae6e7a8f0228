#pragma once

#include "app/frmMain.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QMenu>
#include <QImage>
#include <QMainWindow>

#include <array>

namespace vx {

// The main window on the desktop. It holds no state of its own: refresh() copies the core's
// controls into the widgets, and every input is handed to a handler of frmMain, after which
// the whole window is drawn again from the core.
class MainView : public QMainWindow {
    Q_OBJECT
public:
    explicit MainView(frmMain& form, QWidget* parent = nullptr);

    // Copies captions, weights, pictures, tooltips, enabled and visible states from the core.
    void refresh();
    // Shows the window centred on its screen.
    void showCentred();

    static constexpr int kClientWidth = 678;   // 10170 twips
    static constexpr int kClientHeight = 398;  // 5970 twips

    // The area below the menu bar, where the window's controls are placed.
    QWidget* client() const { return client_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs a handler of the core, then draws the window from the core's state.
    template <typename Handler>
    void forward(Handler handler) {
        handler();
        refresh();
    }

    PictureButton* makeButton(QWidget* parent, const char* name, QRect twips);
    TextLabel* makeLabel(QWidget* parent, const QString& name, QRect twips);
    QAction* makeAction(QMenu* menu, const MenuItem& item, const char* name);

    frmMain& form_;
    QImage shownIcon_;
    QWidget* client_;

    GroupFrame* Frame1_;
    GroupFrame* fraCollection_;
    PictureButton *cmdCollUp_, *cmdCollDown_, *cmdExit_, *cmdSave_, *cmdSaveAs_, *cmdCancel_;
    TextLabel* lblShipDesc_;
    std::array<PixelBox*, 8> picThumbCurrent_{};
    std::array<TextLabel*, 8> lblSName_{};
    std::array<PixelBox*, 64> picShipColl_{};
    std::array<PictureButton*, 8> cmdAll_{}, cmdRemove_{};
    std::array<TextLabel*, 8> lblCollName_{};

    QMenu *mnuFile_, *mnuHelp_;
    QAction *mnuContDir_, *mnuExit_, *mnuUsage_, *mnuAbout_;
};

}  // namespace vx
