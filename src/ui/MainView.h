#pragma once

#include "app/frmMain.h"
#include "ui/RunHandler.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QDrag>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace vx {

// The main window on the desktop. It holds no state of its own: refresh() copies the core's
// controls into the widgets, and every input is handed to a handler of frmMain, after which
// the whole window is drawn again from the core.
class MainView : public QMainWindow, private Dispatcher<MainView> {
    Q_OBJECT
public:
    explicit MainView(frmMain& form, QWidget* parent = nullptr);
    // Stops watching the focus before the widgets go: deleting a focused one moves it.
    ~MainView() override;

    // Copies captions, weights, pictures, tooltips, enabled and visible states from the core.
    void refresh();
    // Shows the window centred on its screen; the core's Form_Shown follows from the event loop.
    void showCentred();

    static constexpr int kClientWidth = 678;   // 10170 twips
    static constexpr int kClientHeight = 398;  // 5970 twips

    // The area below the menu bar, where the window's controls are placed.
    QWidget* client() const { return client_; }

    // What a dragged collection cell carries: its index, as decimal text.
    static inline const QString kCellMimeType = QStringLiteral("application/x-vantorix-cell");

    // Runs a drag to its end. The toolkit's own loop unless replaced; a test without a window
    // system, where the toolkit cannot drag, puts its own in.
    using DragRunner = std::function<void(QDrag&)>;
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class Dispatcher<MainView>;

    // A press on collection cell c: the core starts a drag or the rotation preview.
    void cellPressed(int c, Qt::MouseButton button, QPoint at);
    // The core started a drag of cell c: the toolkit carries the core's drag icon, and a drop
    // on a thumbnail hands the cell to the core.
    void runCellDrag(int c, QPoint hotSpot);
    void thumbnailDropped(int s, const QByteArray& payload);
    // A press on current slot s; the right button is for recolouring the slot.
    void thumbnailPressed(int s, Qt::MouseButton button);
    // The toolkit timer runs exactly while the core's Timer1 is enabled.
    void syncTimer();
    // A key on a focused collection cell or current slot: the core takes the keys it knows.
    void cellKeyPressed(int c, QKeyEvent* event);
    void slotKeyPressed(int s, QKeyEvent* event);
    // Tells the core which cell or slot holds the window's keyboard focus now, when that
    // differs from what it holds. The focus refresh() itself moves is told once it is over.
    void reportFocus();
    // The end of refresh(): the focus frames, the tab stops, and the keyboard focus where the
    // core has put it.
    void showFocus();
    // After the window was busy: the focus back on the control that had it before, or on the
    // next one in the tab order that can take it now.
    void giveFocusBack();

    // The constructor's parts, each making the controls of one area from its tables.
    void makeClientArea();
    void makeCurrentShips();
    void makeCollection();
    void makeMenus();
    void makeTabOrder();

    frmMain& form_;
    QImage shownIcon_;
    QWidget* client_;

    // Each control beside the core's state it shows, for refresh().
    std::vector<std::pair<PictureButton*, const Button*>> buttons_;
    std::vector<std::pair<QAction*, const MenuItem*>> menuItems_;  // the menus and their items

    GroupFrame *Frame1_, *fraCollection_;
    TextLabel* lblShipDesc_;
    TextLabel* lblStatus_;
    QLineEdit* txtFind_;
    QScrollBar* scrCollection_;
    std::array<PixelBox*, kSlotCount> picThumbCurrent_{};
    std::array<TextLabel*, kSlotCount> lblSName_{};
    std::array<PixelBox*, kGridCells> picShipColl_{};
    std::array<TextLabel*, kGridRows> lblCollName_{};

    FocusFrame *slotFocus_, *cellFocus_;
    bool refreshing_ = false;
    bool focusReportQueued_ = false;
    QPointer<QWidget> focusBeforeBusy_;  // the control with the focus when the window went busy
    QMetaObject::Connection focusWatch_;

    QTimer* Timer1_;
    DragRunner dragRunner_;
};

}  // namespace vx
