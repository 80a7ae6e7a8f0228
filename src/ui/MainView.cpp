#include "ui/MainView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <span>
#include <utility>

namespace vx {
namespace {

// The window's controls, as tables: each control's object name, its place in twips inside its
// container, the core's state it shows and the handler its input runs. Controls are made in
// the tables' order, which is also the order in which Tab moves through the buttons.

// The buttons placed directly in the client area. Holding a paging button pages on.
struct ClientButton {
    const char* name;
    QRect twips;
    Button MainState::*state;
    void (frmMain::*clicked)();
    bool repeats = false;
};
// clang-format off
constexpr ClientButton kClientButtons[] = {
    {"cmdCollUp", {9600, 2400, 495, 495}, &MainState::cmdCollUp, &frmMain::cmdCollUp_Click, true},
    {"cmdCollDown", {9600, 2880, 495, 495}, &MainState::cmdCollDown, &frmMain::cmdCollDown_Click,
     true},
    {"cmdExit", {9600, 5400, 495, 495}, &MainState::cmdExit, &frmMain::cmdExit_Click},
    {"cmdSave", {240, 5640, 975, 255}, &MainState::cmdSave, &frmMain::cmdSave_Click},
    {"cmdSaveAs", {1320, 5640, 855, 255}, &MainState::cmdSaveAs, &frmMain::cmdSaveAs_Click},
    {"cmdCancel", {2280, 5640, 855, 255}, &MainState::cmdCancel, &frmMain::cmdCancel_Click},
};
// clang-format on
constexpr QRect kShipDescPlace{7200, 5640, 2295, 255};  // lblShipDesc, in the client area
// The bottom row between Cancel and lblShipDesc: the find box, then the status line.
constexpr QRect kFindPlace{3240, 5640, 1500, 255};    // txtFind
constexpr QRect kStatusPlace{4845, 5640, 2250, 255};  // lblStatus

// The two frames; the rows of controls below lie inside them.
constexpr QRect kCurrentShipsPlace{240, 240, 1935, 5295};  // Frame1
constexpr QRect kCollectionPlace{2280, 240, 7215, 5295};   // fraCollection

// Controls repeated down a frame, one a row (a current slot, a collection set): row r's
// stands kRowStep twips below row 0's. The picture boxes are 36 x 36 pixels and are placed
// where the core puts them.
constexpr int kRowStep = 600;
constexpr int kBoxPixels = 36;
QRect OnRow(QRect row0, int r) {
    return row0.translated(0, kRowStep * r);
}
constexpr QRect kSlotNamePlace{840, 480, 975, 255};  // lblSName k, in Frame1
struct RowButton {                                   // in fraCollection
    const char* name;
    QRect row0;
    std::array<Button, kGridRows> MainState::*states;
    void (frmMain::*clicked)(int row);
};
constexpr RowButton kRowButtons[] = {
    {"cmdAll", {5040, 360, 495, 255}, &MainState::cmdAll, &frmMain::cmdAll_Click},
    {"cmdRemove", {5040, 600, 495, 255}, &MainState::cmdRemove, &frmMain::cmdRemove_Click},
};
constexpr QRect kSetNamePlace{5600, 480, 1400, 255};  // lblCollName j, in fraCollection
// scrCollection: beside the rows, between the set names and the frame's edge, from the top of
// row 0 to the foot of row 7.
constexpr QRect kCollectionScrollPlace{7005, 360, 165, 4740};

// The menus and their items; an item without a handler is the separator.
struct MenuCommand {
    const char* name;
    MenuItem MainState::*state;
    void (frmMain::*triggered)();
};
constexpr MenuCommand kFileCommands[] = {
    {"mnuContDir", &MainState::mnuContDir, &frmMain::mnuContDir_Click},
    {"mnuAddSet", &MainState::mnuAddSet, &frmMain::mnuAddSet_Click},
    {"mnuSpacer", &MainState::mnuSpacer, nullptr},
    {"mnuRestore", &MainState::mnuRestore, &frmMain::mnuRestore_Click},
    {"mnuExit", &MainState::mnuExit, &frmMain::mnuExit_Click},
};
constexpr MenuCommand kHelpCommands[] = {
    {"mnuUsage", &MainState::mnuUsage, &frmMain::mnuUsage_Click},
    {"mnuAbout", &MainState::mnuAbout, &frmMain::mnuAbout_Click},
};
struct MenuPlace {
    const char* name;
    MenuItem MainState::*state;
    std::span<const MenuCommand> commands;
};
constexpr MenuPlace kMenus[] = {
    {"mnuFile", &MainState::mnuFile, kFileCommands},
    {"mnuHelp", &MainState::mnuHelp, kHelpCommands},
};

// Page Up / Page Down page by eight sets, Home and End go to the first and last page.
constexpr std::pair<Qt::Key, PagingKey> kPagingKeys[] = {{Qt::Key_PageUp, PagingKey::PageUp},
                                                         {Qt::Key_PageDown, PagingKey::PageDown},
                                                         {Qt::Key_Home, PagingKey::Home},
                                                         {Qt::Key_End, PagingKey::End}};

QString Indexed(const char* name, int index) {
    return QString::fromLatin1(name) + u'(' + QString::number(index) + u')';
}

// A name label shows its tool tip (the whole name) only when the label cuts the name off.
void ShowWhenCut(TextLabel* widget, const Label& label) {
    widget->setContent(label.caption, label.bold);
    ShowToolTip(widget, widget->cutsText() ? label.toolTip : QString());
}

// Hands the wheel's whole notches over a widget and its children to `turned` (positive: away
// from the player); the parts of a notch that fine wheels and touch pads send add up.
class WheelNotches : public QObject {
public:
    WheelNotches(QWidget* widget, std::function<void(int)> turned)
        : QObject(widget), turned_(std::move(turned)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        rest_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
        const int notches = rest_ / QWheelEvent::DefaultDeltasPerStep;
        rest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0) turned_(notches);
        return true;
    }

private:
    std::function<void(int)> turned_;
    int rest_ = 0;
};

// Text typed while the collection (the frame or anything in it) has the focus goes to
// `typed`; when it takes the text, the key goes no further. Keys with Ctrl, Alt or Meta are
// shortcuts and go on.
class TypingInto : public QObject {
public:
    TypingInto(QWidget* widget, std::function<bool(const QString&)> typed)
        : QObject(widget), typed_(std::move(typed)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        return !key->text().isEmpty() && typed_(key->text());
    }

private:
    std::function<bool(const QString&)> typed_;
};

// The drag picture: the icon pixel for pixel, each pixel a whole block of device pixels.
QPixmap DragPicture(const QImage& icon, qreal devicePixelRatio) {
    const int factor = std::max(1, qRound(devicePixelRatio));
    const QImage scaled =
        icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPixmap pixmap = QPixmap::fromImage(scaled);
    pixmap.setDevicePixelRatio(factor);
    return pixmap;
}

}  // namespace

MainView::MainView(frmMain& form, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      Dispatcher(form.app.shell),
      form_(form) {
    setObjectName(form.name);

    makeClientArea();
    makeCurrentShips();
    makeCollection();
    makeMenus();
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1_, &QTimer::timeout, this,
            [this] { dispatch([this] { form_.Timer1_Timer(); }); });
    dragRunner_ = [](QDrag& drag) { drag.exec(Qt::CopyAction); };

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    refresh();
}

void MainView::makeClientArea() {
    // The client area: black, with every control at a fixed place from the top-left corner.
    // The window may be resized; nothing in it moves.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    ApplyBlackLook(client_);
    setCentralWidget(client_);

    Frame1_ = Place(new GroupFrame(client_), "Frame1", kCurrentShipsPlace);
    fraCollection_ = Place(new GroupFrame(client_), "fraCollection", kCollectionPlace);

    for (const ClientButton& place : kClientButtons) {
        PictureButton* button = Place(new PictureButton(client_), place.name, place.twips);
        button->setAutoRepeat(place.repeats);
        connect(button, &QAbstractButton::clicked, this, [this, clicked = place.clicked] {
            dispatch([&] { std::invoke(clicked, form_); });
        });
        buttons_.push_back({button, &(form_.*place.state)});
    }
    lblShipDesc_ = Place(new TextLabel(true, client_), "lblShipDesc", kShipDescPlace);
    txtFind_ = Place(new QLineEdit(client_), "txtFind", kFindPlace);
    ApplyTextBoxLook(txtFind_);
    connect(txtFind_, &QLineEdit::textEdited, this,
            [this](const QString& text) { dispatch([&] { form_.txtFind_Change(text); }); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), txtFind_);
    escape->setContext(Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, this,
            [this] { dispatch([this] { form_.txtFind_Escape(); }); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        txtFind_->setFocus(Qt::ShortcutFocusReason);
        txtFind_->selectAll();
    });
    lblStatus_ = Place(new TextLabel(false, client_), "lblStatus", kStatusPlace);
}

void MainView::makeCurrentShips() {
    for (int k = 0; k < kSlotCount; ++k) {
        const auto slot = static_cast<size_t>(k);
        auto* thumb = new PixelBox(k, Frame1_);
        thumb->setObjectName(Indexed("picThumbCurrent", k));
        thumb->resize(kBoxPixels, kBoxPixels);
        thumb->acceptDropsOf(kCellMimeType);
        connect(thumb, &PixelBox::dropped, this, &MainView::thumbnailDropped);
        connect(thumb, &PixelBox::pressed, this,
                [this](int s, Qt::MouseButton button, QPoint) { thumbnailPressed(s, button); });
        picThumbCurrent_[slot] = thumb;
        lblSName_[slot] =
            Place(new TextLabel(true, Frame1_), Indexed("lblSName", k), OnRow(kSlotNamePlace, k));
    }
}

void MainView::makeCollection() {
    for (int i = 0; i < kGridCells; ++i) {
        auto* cell = new PixelBox(i, fraCollection_);
        cell->setObjectName(Indexed("picShipColl", i));
        cell->resize(kBoxPixels, kBoxPixels);
        connect(cell, &PixelBox::pressed, this, &MainView::cellPressed);
        connect(cell, &PixelBox::moved, this,
                [this](int c) { dispatch([&] { form_.picShipColl_MouseMove(c); }); });
        picShipColl_[static_cast<size_t>(i)] = cell;
    }
    for (int j = 0; j < kGridRows; ++j) {
        for (const RowButton& place : kRowButtons) {
            PictureButton* button = Place(new PictureButton(fraCollection_), Indexed(place.name, j),
                                          OnRow(place.row0, j));
            connect(button, &QAbstractButton::clicked, this, [this, clicked = place.clicked, j] {
                dispatch([&] { std::invoke(clicked, form_, j); });
            });
            buttons_.push_back({button, &(form_.*place.states)[static_cast<size_t>(j)]});
        }
        lblCollName_[static_cast<size_t>(j)] =
            Place(new TextLabel(true, fraCollection_), Indexed("lblCollName", j),
                  OnRow(kSetNamePlace, j));
    }
    // Only the frame's own background reports moves: over a name label or an enabled button the
    // pointer is not over it, and the description line stays. (Over a disabled control it is,
    // as on the classic desktop.)
    connect(fraCollection_, &GroupFrame::moved, this,
            [this] { dispatch([this] { form_.fraCollection_MouseMove(); }); });
    // Archives and folders dropped from the file manager become sets. The file manager waits
    // until the drop is over, so the sets are added (with their questions) just after it.
    fraCollection_->acceptFileDrops();
    connect(fraCollection_, &GroupFrame::filesDropped, this, [this](const QStringList& paths) {
        QTimer::singleShot(
            0, this, [this, paths] { dispatch([&] { form_.fraCollection_OLEDragDrop(paths); }); });
    });

    // The scroll bar beside the rows: every move of it, its thumb dragged too, moves the page.
    scrCollection_ = Place(new ClassicScrollBar(Qt::Vertical, fraCollection_), "scrCollection",
                           kCollectionScrollPlace);
    scrCollection_->setTracking(true);
    connect(scrCollection_, &QAbstractSlider::valueChanged, this, [this](int value) {
        if (value != form_.scrCollection.value)
            dispatch([&] { form_.scrCollection_Change(value); });
    });

    // The wheel over the collection, its scroll bar too, pages one set a notch; the paging
    // keys page anywhere in the window.
    const auto wheel = [this](int notches) {
        dispatch([&] { form_.fraCollection_MouseWheel(notches); });
    };
    new WheelNotches(fraCollection_, wheel);
    new WheelNotches(scrCollection_, wheel);

    // A click in the collection gives it the focus; typing there starts a find, and the
    // focus goes on into the find box with the text.
    fraCollection_->setFocusPolicy(Qt::ClickFocus);
    new TypingInto(fraCollection_, [this](const QString& typed) {
        bool taken = false;
        dispatch([&] { taken = form_.fraCollection_KeyPress(typed); });
        if (taken) {
            txtFind_->setFocus(Qt::OtherFocusReason);
            txtFind_->end(false);
        }
        return taken;
    });
    for (const auto& [key, paging] : kPagingKeys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this,
                [this, paging = paging] { dispatch([&] { form_.Form_KeyDown(paging); }); });
    }
}

void MainView::makeMenus() {
    for (const MenuPlace& place : kMenus) {
        QMenu* menu = menuBar()->addMenu((form_.*place.state).caption);
        menu->setObjectName(QString::fromLatin1(place.name));
        menuItems_.push_back({menu->menuAction(), &(form_.*place.state)});
        for (const MenuCommand& command : place.commands) {
            const MenuItem& item = form_.*command.state;
            if (!command.triggered) {
                menu->addSeparator()->setObjectName(QString::fromLatin1(command.name));
                continue;
            }
            QAction* action = menu->addAction(item.caption);
            action->setObjectName(QString::fromLatin1(command.name));
            connect(action, &QAction::triggered, this, [this, triggered = command.triggered] {
                dispatch([&] { std::invoke(triggered, form_); });
            });
            menuItems_.push_back({action, &item});
        }
    }
}

void MainView::refresh() {
    form_.UpdateToolTips();
    const frmMain& f = form_;
    setWindowTitle(f.caption);
    if (f.icon.cacheKey() != shownIcon_.cacheKey()) {
        shownIcon_ = f.icon;
        setWindowIcon(IconOf(shownIcon_));
    }
    // A disabled main window takes no input: its controls and its menus. The window itself
    // stays enabled so that the busy window it owns is drawn as it is, not grayed out.
    client_->setEnabled(f.enabled);
    menuBar()->setEnabled(f.enabled);

    Frame1_->setCaption(f.Frame1.caption);
    ShowToolTip(Frame1_, f.Frame1.toolTip);
    fraCollection_->setCaption(f.fraCollection.caption);
    for (const auto& [button, state] : buttons_) Show(button, *state);
    Show(lblShipDesc_, f.lblShipDesc);
    // A long folder name is cut; the whole line is its tool tip then.
    Label status = f.lblStatus;
    status.toolTip = status.caption;
    ShowWhenCut(lblStatus_, status);
    Show(txtFind_, f.txtFind);
    Show(scrCollection_, f.scrCollection);
    for (size_t k = 0; k < kSlotCount; ++k) {
        Show(picThumbCurrent_[k], f.picThumbCurrent[k]);
        Show(lblSName_[k], f.lblSName[k]);
    }
    for (size_t i = 0; i < kGridCells; ++i) {
        // Cells the grid has not created yet do not exist on screen either.
        PictureBox cell = f.picShipColl[i];
        cell.visible = cell.visible && static_cast<int>(i) < f.cellsCreated;
        Show(picShipColl_[i], cell);
    }
    for (size_t j = 0; j < kGridRows; ++j) ShowWhenCut(lblCollName_[j], f.lblCollName[j]);
    for (const auto& [action, state] : menuItems_) action->setEnabled(state->enabled);
    syncTimer();
}

void MainView::syncTimer() {
    const Timer& timer = form_.Timer1;
    if (!timer.enabled)
        Timer1_->stop();
    else if (!Timer1_->isActive() || Timer1_->interval() != timer.interval)
        Timer1_->start(timer.interval);
}

void MainView::cellPressed(int c, Qt::MouseButton button, QPoint at) {
    switch (button) {
        case Qt::LeftButton:
            dispatch([&] { form_.picShipColl_MouseDown(c, MouseButton::Left); });
            if (form_.dragCell >= 0) runCellDrag(form_.dragCell, at);
            break;
        case Qt::RightButton:
            dispatch([&] { form_.picShipColl_MouseDown(c, MouseButton::Right); });
            break;
        case Qt::MiddleButton:
            dispatch([&] { form_.picShipColl_MouseDown(c, MouseButton::Middle); });
            break;
        default:
            break;
    }
}

void MainView::runCellDrag(int c, QPoint hotSpot) {
    PixelBox* source = picShipColl_[static_cast<size_t>(c)];
    // The toolkit deletes the drag object once its drag is over (a test's runner leaves it to
    // the cell).
    auto* drag = new QDrag(source);
    auto* carried = new QMimeData;
    carried->setData(kCellMimeType, QByteArray::number(c));
    drag->setMimeData(carried);
    drag->setPixmap(DragPicture(form_.dragIcon, source->devicePixelRatioF()));
    drag->setHotSpot(hotSpot);
    dragRunner_(*drag);
    // Released on a thumbnail or anywhere else, the drag is over.
    dispatch([this] { form_.DragEnded(); });
}

void MainView::thumbnailDropped(int s, const QByteArray& payload) {
    bool isNumber = false;
    const int sourceCell = payload.toInt(&isNumber);
    if (isNumber) dispatch([&] { form_.picThumbCurrent_DragDrop(s, sourceCell); });
}

void MainView::thumbnailPressed(int s, Qt::MouseButton button) {
    // The right button opens the hue and saturation dialog for the slot, modally: this
    // returns once it has closed.
    if (button == Qt::RightButton)
        dispatch([&] { form_.picThumbCurrent_MouseDown(s, MouseButton::Right); });
}

void MainView::showCentred() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        CentreOn(this, screen->availableGeometry());
    show();
    // What the core does once the window is on screen runs from the event loop, so that a
    // window it opens then (the game folder chooser) comes over the main window.
    QTimer::singleShot(0, this, [this] { dispatch([this] { form_.Form_Shown(); }); });
}

void MainView::closeEvent(QCloseEvent* event) {
    if (!form_.enabled) {  // busy: the title bar's close button waits too
        event->ignore();
        return;
    }
    // Closing from the title bar is the window's unload: the core rewrites the settings file
    // and ends the program. It comes back only where the player chose to stay with a pending
    // mix: the window stays open.
    dispatch([this] { form_.Form_Unload(); });
    event->ignore();
}

}  // namespace vx
