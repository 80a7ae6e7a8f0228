#include "ui/MainView.h"

#include <QApplication>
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
#include <initializer_list>
#include <optional>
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

// The menus and their items; an item without a handler is the separator. `keys` are the
// item's shortcuts, the first shown in the menu ("Ctrl+Shift+Z; Ctrl+Y"). The keys of an item
// that acts on the focus are window shortcuts that always reach the handler, which judges the
// focus as it is then: the focus moves without a handler running, so the item's state may be
// older than the focus.
struct MenuCommand {
    const char* name;
    MenuItem MainState::*state;
    void (frmMain::*triggered)();
    const char* keys = nullptr;
    bool actsOnFocus = false;
};
constexpr MenuCommand kFileCommands[] = {
    {"mnuContDir", &MainState::mnuContDir, &frmMain::mnuContDir_Click},
    {"mnuAddSet", &MainState::mnuAddSet, &frmMain::mnuAddSet_Click},
    {"mnuExportSet", &MainState::mnuExportSet, &frmMain::mnuExportSet_Click},
    {"mnuSpacer", &MainState::mnuSpacer, nullptr},
    {"mnuRestore", &MainState::mnuRestore, &frmMain::mnuRestore_Click},
    {"mnuExit", &MainState::mnuExit, &frmMain::mnuExit_Click},
};
constexpr MenuCommand kViewCommands[] = {
    {"mnuOrderByName", &MainState::mnuOrderByName, &frmMain::mnuOrderByName_Click},
    {"mnuOrderNewest", &MainState::mnuOrderNewest, &frmMain::mnuOrderNewest_Click},
    {"mnuViewSpacer", &MainState::mnuViewSpacer, nullptr},
    {"mnuPreviewMix", &MainState::mnuPreviewMix, &frmMain::mnuPreviewMix_Click},
};
constexpr MenuCommand kHelpCommands[] = {
    {"mnuUsage", &MainState::mnuUsage, &frmMain::mnuUsage_Click},
    {"mnuAbout", &MainState::mnuAbout, &frmMain::mnuAbout_Click},
};
constexpr MenuCommand kEditCommands[] = {
    {"mnuUndo", &MainState::mnuUndo, &frmMain::mnuUndo_Click, "Ctrl+Z"},
    {"mnuRedo", &MainState::mnuRedo, &frmMain::mnuRedo_Click, "Ctrl+Shift+Z; Ctrl+Y"},
    {"mnuEditSpacer", &MainState::mnuEditSpacer, nullptr},
    {"mnuRevertSlot", &MainState::mnuRevertSlot, &frmMain::mnuRevertSlot_Click, "Del", true},
};
struct MenuPlace {
    const char* name;
    MenuItem MainState::*state;
    std::span<const MenuCommand> commands;
};
constexpr MenuPlace kMenus[] = {
    {"mnuFile", &MainState::mnuFile, kFileCommands},
    {"mnuEdit", &MainState::mnuEdit, kEditCommands},
    {"mnuView", &MainState::mnuView, kViewCommands},
    {"mnuHelp", &MainState::mnuHelp, kHelpCommands},
};

// Page Up / Page Down page by eight sets, Home and End go to the first and last page.
constexpr std::pair<Qt::Key, PagingKey> kPagingKeys[] = {{Qt::Key_PageUp, PagingKey::PageUp},
                                                         {Qt::Key_PageDown, PagingKey::PageDown},
                                                         {Qt::Key_Home, PagingKey::Home},
                                                         {Qt::Key_End, PagingKey::End}};

// The keys a focused collection cell takes, and those a focused current slot takes, with what
// they are to the core; on the keypad too. Any other key goes on to the cell's frame, where
// typing finds a set.
constexpr std::pair<Qt::Key, FocusKey> kCellKeys[] = {
    {Qt::Key_Left, FocusKey::Left},    {Qt::Key_Right, FocusKey::Right},
    {Qt::Key_Up, FocusKey::Up},        {Qt::Key_Down, FocusKey::Down},
    {Qt::Key_Return, FocusKey::Enter}, {Qt::Key_Enter, FocusKey::Enter},
    {Qt::Key_Space, FocusKey::Space},  {Qt::Key_1, FocusKey::Digit1},
    {Qt::Key_2, FocusKey::Digit2},     {Qt::Key_3, FocusKey::Digit3},
    {Qt::Key_4, FocusKey::Digit4},     {Qt::Key_5, FocusKey::Digit5},
    {Qt::Key_6, FocusKey::Digit6},     {Qt::Key_7, FocusKey::Digit7},
    {Qt::Key_8, FocusKey::Digit8},
};
// Shift+F10 is the menu key's other form; the menu key itself comes as a context-menu request
// (PixelBox::menuKeyPressed).
constexpr std::pair<Qt::Key, FocusKey> kSlotKeys[] = {
    {Qt::Key_Up, FocusKey::Up}, {Qt::Key_Down, FocusKey::Down}, {Qt::Key_F10, FocusKey::Menu}};

// The meaning of a pressed key among `keys`: only Shift+F10 takes a modifier, and only the
// arrows repeat while held (a held digit puts the ship on its slot once).
std::optional<FocusKey> KeyAmong(std::span<const std::pair<Qt::Key, FocusKey>> keys,
                                 const QKeyEvent& event) {
    const auto found = std::find_if(keys.begin(), keys.end(),
                                    [&](const auto& entry) { return entry.first == event.key(); });
    if (found == keys.end()) return std::nullopt;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != (event.key() == Qt::Key_F10 ? Qt::ShiftModifier : Qt::NoModifier))
        return std::nullopt;
    return found->second;
}
bool Repeats(FocusKey key) {
    return key == FocusKey::Left || key == FocusKey::Right || key == FocusKey::Up ||
           key == FocusKey::Down;
}

// The place of `widget` among `boxes`, -1 when it is not one of them.
template <size_t N>
int IndexAmong(const std::array<PixelBox*, N>& boxes, const QWidget* widget) {
    const auto found = std::find(boxes.begin(), boxes.end(), widget);
    return found == boxes.end() ? -1 : static_cast<int>(found - boxes.begin());
}

// The current slots are one stop of the Tab order and the cells another; the arrows move
// inside them. The stop is the focused box; without one, the box that was the stop while it
// can take the focus, else the first. Every box takes the focus when clicked.
template <size_t N>
void KeepOneTabStop(const std::array<PixelBox*, N>& boxes, const std::array<PictureBox, N>& states,
                    int focused) {
    int stop = focused;
    if (stop < 0 || stop >= static_cast<int>(N)) {
        const auto was = std::find_if(boxes.begin(), boxes.end(), [](const PixelBox* box) {
            return box->focusPolicy() == Qt::StrongFocus;
        });
        stop = was != boxes.end() && states[static_cast<size_t>(was - boxes.begin())].enabled
                   ? static_cast<int>(was - boxes.begin())
                   : 0;
    }
    for (size_t i = 0; i < N; ++i) {
        const Qt::FocusPolicy policy =
            static_cast<int>(i) == stop ? Qt::StrongFocus : Qt::ClickFocus;
        if (boxes[i]->focusPolicy() != policy) boxes[i]->setFocusPolicy(policy);
    }
}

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
    makeTabOrder();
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
    // The box has one line: its arrows move the sets found instead.
    for (const auto& [key, paging] :
         {std::pair{Qt::Key_Up, PagingKey::Up}, std::pair{Qt::Key_Down, PagingKey::Down}}) {
        auto* arrow = new QShortcut(QKeySequence(key), txtFind_);
        arrow->setContext(Qt::WidgetShortcut);
        connect(arrow, &QShortcut::activated, this,
                [this, paging = paging] { dispatch([&] { form_.Form_KeyDown(paging); }); });
    }
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        txtFind_->setFocus(Qt::ShortcutFocusReason);
        txtFind_->selectAll();
    });
    lblStatus_ = Place(new TextLabel(false, client_), "lblStatus", kStatusPlace);
}

void MainView::makeCurrentShips() {
    slotFocus_ = new FocusFrame(Frame1_);
    for (int k = 0; k < kSlotCount; ++k) {
        const auto slot = static_cast<size_t>(k);
        auto* thumb = new PixelBox(k, Frame1_);
        thumb->setObjectName(Indexed("picThumbCurrent", k));
        thumb->resize(kBoxPixels, kBoxPixels);
        thumb->acceptDropsOf(kCellMimeType);
        connect(thumb, &PixelBox::dropped, this, &MainView::thumbnailDropped);
        connect(thumb, &PixelBox::pressed, this,
                [this](int s, Qt::MouseButton button, QPoint) { thumbnailPressed(s, button); });
        thumb->setFocusPolicy(Qt::ClickFocus);
        connect(thumb, &PixelBox::keyPressed, this, &MainView::slotKeyPressed);
        connect(thumb, &PixelBox::menuKeyPressed, this, [this](int s) {
            dispatch([&] { form_.picThumbCurrent_KeyDown(s, FocusKey::Menu); });
        });
        picThumbCurrent_[slot] = thumb;
        lblSName_[slot] =
            Place(new TextLabel(true, Frame1_), Indexed("lblSName", k), OnRow(kSlotNamePlace, k));
    }
}

void MainView::makeCollection() {
    cellFocus_ = new FocusFrame(fraCollection_);
    for (int i = 0; i < kGridCells; ++i) {
        auto* cell = new PixelBox(i, fraCollection_);
        cell->setObjectName(Indexed("picShipColl", i));
        cell->resize(kBoxPixels, kBoxPixels);
        connect(cell, &PixelBox::pressed, this, &MainView::cellPressed);
        connect(cell, &PixelBox::moved, this,
                [this](int c) { dispatch([&] { form_.picShipColl_MouseMove(c); }); });
        cell->setFocusPolicy(Qt::ClickFocus);
        connect(cell, &PixelBox::keyPressed, this, &MainView::cellKeyPressed);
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
        // An opened menu shows the items as the focus makes them now.
        connect(menu, &QMenu::aboutToShow, this, [this] { refresh(); });
        for (const MenuCommand& command : place.commands) {
            const MenuItem& item = form_.*command.state;
            if (!command.triggered) {
                menu->addSeparator()->setObjectName(QString::fromLatin1(command.name));
                continue;
            }
            QAction* action = menu->addAction(item.caption);
            action->setObjectName(QString::fromLatin1(command.name));
            action->setCheckable(item.checkable);
            connect(action, &QAction::triggered, this, [this, triggered = command.triggered] {
                dispatch([&] { std::invoke(triggered, form_); });
            });
            menuItems_.push_back({action, &item});
            if (!command.keys) continue;
            const QList<QKeySequence> keys =
                QKeySequence::listFromString(QString::fromLatin1(command.keys));
            action->setShortcuts(keys);
            if (!command.actsOnFocus) continue;
            // Shown in the menu only; the window's own shortcut hands the key on.
            action->setShortcutContext(Qt::WidgetShortcut);
            for (const QKeySequence& key : keys)
                connect(new QShortcut(key, this), &QShortcut::activated, this,
                        [this, triggered = command.triggered] {
                            dispatch([&] { std::invoke(triggered, form_); });
                        });
        }
    }
}

void MainView::makeTabOrder() {
    // Tab goes through the window in reading order: the current slots, the buttons and the
    // find box below them, the collection's cells and its row buttons, the paging buttons and Exit.
    std::vector<QWidget*> order(picThumbCurrent_.begin(), picThumbCurrent_.end());
    auto byName = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            order.push_back(findChild<QWidget*>(QString::fromLatin1(name)));
    };
    byName({"cmdSave", "cmdSaveAs", "cmdCancel", "txtFind"});
    order.insert(order.end(), picShipColl_.begin(), picShipColl_.end());
    for (int j = 0; j < kGridRows; ++j)
        for (const RowButton& place : kRowButtons)
            order.push_back(findChild<QWidget*>(Indexed(place.name, j)));
    byName({"cmdCollUp", "cmdCollDown", "cmdExit"});
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // Where the player moves the focus in this window (a click, Tab), the core is told.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || now->window() == this) reportFocus();
    });
}

MainView::~MainView() {
    disconnect(focusWatch_);
}

void MainView::refresh() {
    const bool outer = std::exchange(refreshing_, true);
    form_.UpdateToolTips();
    form_.UpdateEditMenu();  // Revert Slot follows the focus
    // Undo and Redo name their step.
    for (const auto& [action, state] : menuItems_)
        if (action->text() != state->caption) action->setText(state->caption);
    const frmMain& f = form_;
    setWindowTitle(f.caption);
    if (f.icon.cacheKey() != shownIcon_.cacheKey()) {
        shownIcon_ = f.icon;
        setWindowIcon(IconOf(shownIcon_));
    }
    // A disabled main window takes no input: its controls and its menus. The window itself
    // stays enabled so that the busy window it owns is drawn as it is, not grayed out.
    // Disabling the controls takes the focus from them, and enabling them gives it to none: the
    // control that had it is kept, to get it back (giveFocusBack).
    const bool busyBefore = !client_->isEnabled();
    if (!busyBefore && !f.enabled) {
        // The window's own focus control, which it keeps while a message box is the active
        // window, as during a Save's question.
        QWidget* focused = focusWidget();
        focusBeforeBusy_ = focused && client_->isAncestorOf(focused) ? focused : nullptr;
    }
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
    for (const auto& [action, state] : menuItems_) {
        action->setEnabled(state->enabled);
        // Also after a click, which turns a checkable action's mark over by itself.
        if (state->checkable) action->setChecked(state->checked);
    }
    syncTimer();
    if (busyBefore && f.enabled) giveFocusBack();
    showFocus();
    refreshing_ = outer;
}

void MainView::giveFocusBack() {
    QWidget* before = std::exchange(focusBeforeBusy_, nullptr);
    if (!before) return;
    // A control the player or the core has given the focus meanwhile keeps it.
    const QWidget* focused = focusWidget();
    if (focused && focused != before && client_->isAncestorOf(focused)) return;
    QWidget* next = before;
    do {
        if (client_->isAncestorOf(next) && next->isEnabled() && next->isVisible() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
        next = next->nextInFocusChain();
    } while (next && next != before);
}

void MainView::showFocus() {
    const frmMain& f = form_;
    const bool onCell = f.focusedCell >= 0 && f.focusedCell < kGridCells &&
                        f.picShipColl[static_cast<size_t>(f.focusedCell)].enabled;
    const bool onSlot = f.focusedSlot >= 0 && f.focusedSlot < kSlotCount;
    PixelBox* cell = onCell ? picShipColl_[static_cast<size_t>(f.focusedCell)] : nullptr;
    PixelBox* slot = onSlot ? picThumbCurrent_[static_cast<size_t>(f.focusedSlot)] : nullptr;
    cellFocus_->showAround(cell);
    slotFocus_->showAround(slot);
    KeepOneTabStop(picShipColl_, f.picShipColl, f.focusedCell);
    KeepOneTabStop(picThumbCurrent_, f.picThumbCurrent, f.focusedSlot);
    // The core moved the focus (an arrow key): the widget follows. A control that cannot take
    // it now (the window is busy) gets it when it can again; the menu bar, while the player
    // works it with the keys, keeps it until it hands it back (see reportFocus).
    QWidget* target = cell ? cell : slot;
    if (target && target->isEnabled() && target->isVisible() && focusWidget() != target &&
        focusWidget() != menuBar())
        target->setFocus(Qt::OtherFocusReason);
}

void MainView::reportFocus() {
    if (refreshing_) {
        if (!std::exchange(focusReportQueued_, true))
            QTimer::singleShot(0, this, [this] {
                focusReportQueued_ = false;
                reportFocus();
            });
        return;
    }
    // While the core is busy (a save lets events run), the focus the toolkit takes off the
    // disabled controls is not the player's: the core keeps it, and it comes back after.
    if (!form_.enabled) return;
    const QWidget* now = focusWidget();
    // Alt, F10 or Escape out of a menu gives the menu bar the focus while the player picks an
    // item with the keys, and it hands the focus back after. The items act on the ship or slot
    // the player was on (Revert Slot, Export Ship Set), so the core keeps that focus meanwhile.
    if (now == menuBar()) return;
    const int c = IndexAmong(picShipColl_, now);
    const int s = IndexAmong(picThumbCurrent_, now);
    if (c >= 0) {
        if (form_.focusedCell != c) dispatch([&] { form_.picShipColl_GotFocus(c); });
    } else if (s >= 0) {
        if (form_.focusedSlot != s) dispatch([&] { form_.picThumbCurrent_GotFocus(s); });
    } else {
        // Another control, or none: the cell or slot that had the focus lost it.
        if (form_.focusedCell >= 0)
            dispatch([&] { form_.picShipColl_LostFocus(form_.focusedCell); });
        if (form_.focusedSlot >= 0)
            dispatch([&] { form_.picThumbCurrent_LostFocus(form_.focusedSlot); });
    }
}

void MainView::cellKeyPressed(int c, QKeyEvent* event) {
    const std::optional<FocusKey> key = KeyAmong(kCellKeys, *event);
    if (!key) return;
    event->accept();
    if (!event->isAutoRepeat() || Repeats(*key))
        dispatch([&] { form_.picShipColl_KeyDown(c, *key); });
}

void MainView::slotKeyPressed(int s, QKeyEvent* event) {
    if (event->key() == Qt::Key_Menu) {
        event->accept();  // its context-menu request follows (PixelBox::menuKeyPressed)
        return;
    }
    const std::optional<FocusKey> key = KeyAmong(kSlotKeys, *event);
    if (!key) return;
    event->accept();
    if (!event->isAutoRepeat() || Repeats(*key))
        dispatch([&] { form_.picThumbCurrent_KeyDown(s, *key); });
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
