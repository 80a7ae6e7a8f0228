#include "ui/PreviewMixView.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace vx {
namespace {

// The window's layout in pixels: a margin round it, the slots kGap apart, a text row under
// the slots and one for the problem line.
constexpr int kMargin = 12;
constexpr int kGap = 12;
constexpr int kTextHeight = 17;
constexpr int kMaxZoom = 3;

QSize ClientSize(int zoom) {
    const int box = kFrameSize * zoom;
    return {2 * kMargin + kSlotCount * box + (kSlotCount - 1) * kGap,
            2 * kMargin + box + 2 * (kGap / 3 + kTextHeight)};
}

// The room a window's frame and title bar take on a common desktop, for choosing the factor.
constexpr QSize kWindowFrame{16, 48};

QRect ScreenArea(const QWidget* owner) {
    const QScreen* screen =
        owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

TextLabel* CentredText(QWidget* parent, const QString& name, QRect place) {
    auto* label = new TextLabel(false, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

}  // namespace

int PreviewMixView::ZoomFor(QSize available) {
    for (int zoom = kMaxZoom; zoom > 1; --zoom) {
        const QSize needed = ClientSize(zoom) + kWindowFrame;
        if (needed.width() <= available.width() && needed.height() <= available.height())
            return zoom;
    }
    return 1;
}

PreviewMixView::PreviewMixView(frmPreviewMix& window, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Dispatcher(window.main().app.shell),
      window_(window),
      zoom_(ZoomFor(ScreenArea(owner).size())) {
    setObjectName(window.name);
    setWindowTitle(window.caption);
    setWindowIcon(IconOf(window.icon));
    ApplyBlackLook(this);
    const QSize client = ClientSize(zoom_);
    setFixedSize(client);

    const int box = kFrameSize * zoom_;
    for (int k = 0; k < kSlotCount; ++k) {
        const int left = kMargin + k * (box + kGap);
        auto* slot = new PixelBox(k, this);
        slot->setObjectName(QStringLiteral("picSlot(%1)").arg(k));
        slot->setGeometry(left, kMargin, box, box);
        picSlot_[static_cast<size_t>(k)] = slot;
        // The names may be wider than a slot at the smallest factor: each label takes the gaps
        // beside its slot too.
        lblSlot_[static_cast<size_t>(k)] =
            CentredText(this, QStringLiteral("lblSlot(%1)").arg(k),
                        {left - kGap / 2, kMargin + box + kGap / 3, box + kGap, kTextHeight});
    }
    lblProblem_ = CentredText(this, QStringLiteral("lblProblem"),
                              {kMargin, client.height() - kMargin - kTextHeight,
                               client.width() - 2 * kMargin, kTextHeight});

    tmrTurn_ = new QTimer(this);
    tmrTurn_->setObjectName(QStringLiteral("tmrTurn"));
    connect(tmrTurn_, &QTimer::timeout, this,
            [this] { dispatch([this] { window_.tmrTurn_Timer(); }); });

    // The main window's Undo and Redo answer their keys here too, so that the player can step
    // through the mix while watching it turn.
    if (owner)
        for (const char* name : {"mnuUndo", "mnuRedo"})
            if (auto* action = owner->window()->findChild<QAction*>(QString::fromLatin1(name)))
                addAction(action);

    if (owner && owner->isVisible())
        CentreOn(this, owner->window()->geometry());
    else
        CentreOn(this, ScreenArea(owner));
    refresh();
}

void PreviewMixView::refresh() {
    for (size_t k = 0; k < kSlotCount; ++k) {
        const QImage& frame = window_.picSlot[k].image;
        if (frame.cacheKey() != shownFrames_[k].cacheKey()) {
            shownFrames_[k] = frame;
            picSlot_[k]->setImage(
                frame.scaled(frame.size() * zoom_, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        lblSlot_[k]->setContent(window_.lblSlot[k].caption, window_.lblSlot[k].bold);
    }
    Show(lblProblem_, window_.lblProblem);
    // The toolkit timer runs exactly while the core's does.
    const Timer& timer = window_.tmrTurn;
    if (!timer.enabled)
        tmrTurn_->stop();
    else if (!tmrTurn_->isActive() || tmrTurn_->interval() != timer.interval)
        tmrTurn_->start(timer.interval);
}

void PreviewMixView::closeEvent(QCloseEvent* event) {
    // The core hides the window (and the shell then deletes this view).
    event->ignore();
    dispatch([this] { window_.Form_Unload(); });
}

void PreviewMixView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        dispatch([this] { window_.Form_Unload(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vx
