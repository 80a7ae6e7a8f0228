#include "ui/MainView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>

namespace vx {
namespace {

QString Indexed(const char* name, int index) {
    return QString::fromLatin1(name) + u'(' + QString::number(index) + u')';
}

// Tool tips are compared first: setting one always sends an event, and the window is drawn
// again after every mouse move and every tick of the preview.
void ShowToolTip(QWidget* widget, const QString& toolTip) {
    if (widget->toolTip() != toolTip) widget->setToolTip(toolTip);
}

void Show(PictureButton* widget, const Button& button) {
    widget->setText(button.caption);
    ShowToolTip(widget, button.toolTip);
    widget->setPicture(button.picture);
    widget->setEnabled(button.enabled);
    widget->setVisible(button.visible);
}

void Show(TextLabel* widget, const Label& label) {
    widget->setContent(label.caption, label.bold);
    ShowToolTip(widget, label.toolTip);
}

// A picture box is placed where the core puts it (in twips inside its frame), so that the
// grid the core builds is the grid on screen.
void Show(PixelBox* widget, const PictureBox& box) {
    widget->move(TwipsToPixels(box.left), TwipsToPixels(box.top));
    ShowToolTip(widget, box.toolTip);
    widget->setImage(box.image);
    widget->setEnabled(box.enabled);
    widget->setVisible(box.visible);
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

    // The client area: black, with every control at a fixed place from the top-left corner.
    // The window may be resized; nothing in it moves.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    ApplyBlackLook(client_);
    setCentralWidget(client_);

    Frame1_ = new GroupFrame(client_);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Frame1_->setGeometry(TwipsRect(240, 240, 1935, 5295));
    fraCollection_ = new GroupFrame(client_);
    fraCollection_->setObjectName(QStringLiteral("fraCollection"));
    fraCollection_->setGeometry(TwipsRect(2280, 240, 7215, 5295));

    cmdCollUp_ = makeButton(client_, "cmdCollUp", {9600, 2400, 495, 495});
    cmdCollDown_ = makeButton(client_, "cmdCollDown", {9600, 2880, 495, 495});
    cmdExit_ = makeButton(client_, "cmdExit", {9600, 5400, 495, 495});
    cmdSave_ = makeButton(client_, "cmdSave", {240, 5640, 975, 255});
    cmdSaveAs_ = makeButton(client_, "cmdSaveAs", {1320, 5640, 855, 255});
    cmdCancel_ = makeButton(client_, "cmdCancel", {2280, 5640, 855, 255});
    lblShipDesc_ = makeLabel(client_, QStringLiteral("lblShipDesc"), {7200, 5640, 2295, 255});

    for (int k = 0; k < kSlotCount; ++k) {
        auto* thumb = new PixelBox(k, Frame1_);
        thumb->setObjectName(Indexed("picThumbCurrent", k));
        thumb->resize(36, 36);
        thumb->acceptDropsOf(kCellMimeType);
        connect(thumb, &PixelBox::dropped, this, &MainView::thumbnailDropped);
        connect(thumb, &PixelBox::pressed, this,
                [this](int s, Qt::MouseButton button, QPoint) { thumbnailPressed(s, button); });
        picThumbCurrent_[static_cast<size_t>(k)] = thumb;
        lblSName_[static_cast<size_t>(k)] =
            makeLabel(Frame1_, Indexed("lblSName", k), {840, 480 + 600 * k, 975, 255});
    }
    for (int i = 0; i < kGridCells; ++i) {
        auto* cell = new PixelBox(i, fraCollection_);
        cell->setObjectName(Indexed("picShipColl", i));
        cell->resize(36, 36);
        connect(cell, &PixelBox::pressed, this, &MainView::cellPressed);
        connect(cell, &PixelBox::moved, this,
                [this](int c) { dispatch([&] { form_.picShipColl_MouseMove(c); }); });
        picShipColl_[static_cast<size_t>(i)] = cell;
    }
    for (int j = 0; j < kGridRows; ++j) {
        const auto row = static_cast<size_t>(j);
        cmdAll_[row] = makeButton(fraCollection_, "cmdAll", {5040, 360 + 600 * j, 495, 255});
        cmdAll_[row]->setObjectName(Indexed("cmdAll", j));
        cmdRemove_[row] = makeButton(fraCollection_, "cmdRemove", {5040, 600 + 600 * j, 495, 255});
        cmdRemove_[row]->setObjectName(Indexed("cmdRemove", j));
        lblCollName_[row] =
            makeLabel(fraCollection_, Indexed("lblCollName", j), {5600, 480 + 600 * j, 1400, 255});
        connect(cmdAll_[row], &QAbstractButton::clicked, this,
                [this, j] { dispatch([&] { form_.cmdAll_Click(j); }); });
        connect(cmdRemove_[row], &QAbstractButton::clicked, this,
                [this, j] { dispatch([&] { form_.cmdRemove_Click(j); }); });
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

    connect(cmdExit_, &QAbstractButton::clicked, this,
            [this] { dispatch([this] { form_.cmdExit_Click(); }); });
    connect(cmdCollUp_, &QAbstractButton::clicked, this,
            [this] { dispatch([this] { form_.cmdCollUp_Click(); }); });
    connect(cmdCollDown_, &QAbstractButton::clicked, this,
            [this] { dispatch([this] { form_.cmdCollDown_Click(); }); });
    connect(cmdCancel_, &QAbstractButton::clicked, this,
            [this] { dispatch([this] { form_.cmdCancel_Click(); }); });

    // Holding a paging button pages on; the wheel over the collection pages one set a notch;
    // Page Up / Page Down page by eight sets, Home and End go to the first and last page.
    cmdCollUp_->setAutoRepeat(true);
    cmdCollDown_->setAutoRepeat(true);
    new WheelNotches(fraCollection_, [this](int notches) {
        dispatch([&] { form_.fraCollection_MouseWheel(notches); });
    });
    const std::pair<Qt::Key, PagingKey> pagingKeys[] = {{Qt::Key_PageUp, PagingKey::PageUp},
                                                        {Qt::Key_PageDown, PagingKey::PageDown},
                                                        {Qt::Key_Home, PagingKey::Home},
                                                        {Qt::Key_End, PagingKey::End}};
    for (const auto& [key, paging] : pagingKeys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this,
                [this, paging = paging] { dispatch([&] { form_.Form_KeyDown(paging); }); });
    }
    connect(cmdSave_, &QAbstractButton::clicked, this,
            [this] { dispatch([this] { form_.cmdSave_Click(); }); });
    connect(cmdSaveAs_, &QAbstractButton::clicked, this,
            [this] { dispatch([this] { form_.cmdSaveAs_Click(); }); });

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1_, &QTimer::timeout, this,
            [this] { dispatch([this] { form_.Timer1_Timer(); }); });
    dragRunner_ = [](QDrag& drag) { drag.exec(Qt::CopyAction); };

    mnuFile_ = menuBar()->addMenu(form.mnuFile.caption);
    mnuFile_->setObjectName(QStringLiteral("mnuFile"));
    mnuContDir_ = makeAction(mnuFile_, form.mnuContDir, "mnuContDir");
    mnuAddSet_ = makeAction(mnuFile_, form.mnuAddSet, "mnuAddSet");
    mnuFile_->addSeparator()->setObjectName(QStringLiteral("mnuSpacer"));
    mnuRestore_ = makeAction(mnuFile_, form.mnuRestore, "mnuRestore");
    mnuExit_ = makeAction(mnuFile_, form.mnuExit, "mnuExit");
    mnuHelp_ = menuBar()->addMenu(form.mnuHelp.caption);
    mnuHelp_->setObjectName(QStringLiteral("mnuHelp"));
    mnuUsage_ = makeAction(mnuHelp_, form.mnuUsage, "mnuUsage");
    mnuAbout_ = makeAction(mnuHelp_, form.mnuAbout, "mnuAbout");
    connect(mnuContDir_, &QAction::triggered, this,
            [this] { dispatch([this] { form_.mnuContDir_Click(); }); });
    connect(mnuRestore_, &QAction::triggered, this,
            [this] { dispatch([this] { form_.mnuRestore_Click(); }); });
    connect(mnuAddSet_, &QAction::triggered, this,
            [this] { dispatch([this] { form_.mnuAddSet_Click(); }); });
    connect(mnuExit_, &QAction::triggered, this,
            [this] { dispatch([this] { form_.mnuExit_Click(); }); });
    connect(mnuUsage_, &QAction::triggered, this,
            [this] { dispatch([this] { form_.mnuUsage_Click(); }); });
    connect(mnuAbout_, &QAction::triggered, this,
            [this] { dispatch([this] { form_.mnuAbout_Click(); }); });

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    refresh();
}

PictureButton* MainView::makeButton(QWidget* parent, const char* name, QRect twips) {
    auto* button = new PictureButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return button;
}

TextLabel* MainView::makeLabel(QWidget* parent, const QString& name, QRect twips) {
    auto* label = new TextLabel(true, parent);
    label->setObjectName(name);
    label->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return label;
}

QAction* MainView::makeAction(QMenu* menu, const MenuItem& item, const char* name) {
    QAction* action = menu->addAction(item.caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void MainView::refresh() {
    form_.UpdateToolTips();
    const frmMain& f = form_;
    setWindowTitle(f.caption);
    if (f.icon.cacheKey() != shownIcon_.cacheKey()) {
        shownIcon_ = f.icon;
        setWindowIcon(shownIcon_.isNull() ? QIcon() : QIcon(QPixmap::fromImage(shownIcon_)));
    }
    // A disabled main window takes no input: its controls and its menus. The window itself
    // stays enabled so that the busy window it owns is drawn as it is, not grayed out.
    client_->setEnabled(f.enabled);
    menuBar()->setEnabled(f.enabled);

    Frame1_->setCaption(f.Frame1.caption);
    ShowToolTip(Frame1_, f.Frame1.toolTip);
    fraCollection_->setCaption(f.fraCollection.caption);
    Show(cmdCollUp_, f.cmdCollUp);
    Show(cmdCollDown_, f.cmdCollDown);
    Show(cmdExit_, f.cmdExit);
    Show(cmdSave_, f.cmdSave);
    Show(cmdSaveAs_, f.cmdSaveAs);
    Show(cmdCancel_, f.cmdCancel);
    Show(lblShipDesc_, f.lblShipDesc);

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
    for (size_t j = 0; j < kGridRows; ++j) {
        Show(cmdAll_[j], f.cmdAll[j]);
        Show(cmdRemove_[j], f.cmdRemove[j]);
        ShowWhenCut(lblCollName_[j], f.lblCollName[j]);
    }

    mnuFile_->menuAction()->setEnabled(f.mnuFile.enabled);
    mnuHelp_->menuAction()->setEnabled(f.mnuHelp.enabled);
    mnuContDir_->setEnabled(f.mnuContDir.enabled);
    mnuRestore_->setEnabled(f.mnuRestore.enabled);
    mnuAddSet_->setEnabled(f.mnuAddSet.enabled);
    mnuExit_->setEnabled(f.mnuExit.enabled);
    mnuUsage_->setEnabled(f.mnuUsage.enabled);
    mnuAbout_->setEnabled(f.mnuAbout.enabled);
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
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

void MainView::closeEvent(QCloseEvent* event) {
    if (!form_.enabled) {  // busy: the title bar's close button waits too
        event->ignore();
        return;
    }
    // Closing from the title bar is the window's unload: the core rewrites the settings file
    // and ends the program.
    dispatch([this] { form_.Form_Unload(); });
    event->accept();
}

}  // namespace vx
