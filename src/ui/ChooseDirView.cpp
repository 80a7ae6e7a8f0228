#include "ui/ChooseDirView.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>

#include <functional>

namespace vx {
namespace {

// The height of the line that says why OK is disabled, in twips: two lines of text.
constexpr int kReasonHeight = 480;

// White on black, for the lists as for their buttons and pop-ups.
void ApplyBlackList(QWidget* widget) {
    ApplyBlackLook(widget);
    SetColours(widget, {{QPalette::Button, Qt::black}, {QPalette::ButtonText, Qt::white}});
}

// Enter or Return on the directory list: `entered` runs for the highlighted row.
class EnterKey : public QObject {
public:
    EnterKey(QListWidget* list, std::function<void(int row)> entered)
        : QObject(list), list_(list), entered_(std::move(entered)) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (list_->currentRow() >= 0) entered_(list_->currentRow());
        return true;
    }

private:
    QListWidget* list_;
    std::function<void(int)> entered_;
};

}  // namespace

ChooseDirView::ChooseDirView(frmChooseDir& window, QWidget* owner)
    : FixedDialog(window, QSize(TwipsToPixels(3480), TwipsToPixels(3645 + kReasonHeight)), owner),
      Dispatcher(window.app.shell),
      window_(window) {
    Drive1_ = Place(new QComboBox(this), "Drive1", {120, 120, 3255, 315});
    ApplyBlackList(Drive1_);
    ApplyBlackList(Drive1_->view());  // the pop-up is a window of its own
    // The style frames the pop-up in a darker shade of its background, which on black does
    // not show: it gets a plain line in the text colour, as the folder list below does.
    if (auto* popup = qobject_cast<QFrame*>(Drive1_->view()->parentWidget())) {
        ApplyBlackList(popup);
        popup->setFrameStyle(QFrame::Box | QFrame::Plain);
        popup->setLineWidth(1);
    }

    Dir1_ = Place(new QListWidget(this), "Dir1", {120, 480, 3255, 1890});
    Dir1_->setSelectionMode(QAbstractItemView::SingleSelection);
    Dir1_->setUniformItemSizes(true);
    Dir1_->setIconSize(QSize(16, 16));
    ApplyBlackList(Dir1_);
    Dir1_->setFrameStyle(QFrame::Box | QFrame::Plain);
    Dir1_->setLineWidth(1);

    lblSelectDir_ = Place(new TextLabel(true, this), "lblSelectDir", {120, 2520, 3255, 375});
    lblSelectDir_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Why OK is disabled, in up to two lines under the folder; OK moves down to make room.
    lblReason_ = Place(new TextLabel(false, this), "lblReason", {120, 2940, 3255, kReasonHeight});
    lblReason_->setWordWrap(true);
    cmdOK_ = Place(new PictureButton(this), "cmdOK", {840, 3000 + kReasonHeight, 1695, 495});

    // Only a choice of another drive is a change; picking the shown one again is none.
    connect(Drive1_, &QComboBox::activated, this, [this](int index) {
        if (index != window_.Drive1.ListIndex) dispatch([&] { window_.Drive1_Change(index); });
    });
    // A double click enters a folder; a single click, or moving the highlight with the
    // keys, only selects one.
    connect(Dir1_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = Dir1_->row(item);
        dispatch([&] { window_.Dir1_Change(window_.Dir1.pathOf(row)); });
    });
    // Enter on a highlighted folder enters it, as a double click does.
    new EnterKey(Dir1_, [this](int row) {
        dispatch([&] { window_.Dir1_Change(window_.Dir1.pathOf(row)); });
    });
    connect(Dir1_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) dispatch([&] { window_.Dir1_Click(row); });
    });
    connect(Dir1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = Dir1_->row(item);
        if (row != window_.Dir1.ListIndex) dispatch([&] { window_.Dir1_Click(row); });
    });
    connect(cmdOK_, &QAbstractButton::clicked, this,
            [this] { dispatch([this] { window_.cmdOK_Click(); }); });

    refresh();
}

void ChooseDirView::refresh() {
    const frmChooseDir& w = window_;
    setWindowTitle(w.caption);

    {
        const QSignalBlocker quiet(Drive1_);
        QStringList drives;
        for (const DriveEntry& drive : w.Drive1.entries) drives.push_back(drive.caption);
        if (drives != shownDrives_) {
            Drive1_->clear();
            Drive1_->addItems(drives);
            shownDrives_ = drives;
        }
        Drive1_->setCurrentIndex(w.Drive1.ListIndex);
    }
    {
        const QSignalBlocker quiet(Dir1_);
        if (w.Dir1.path != shownPath_ || w.Dir1.entries != shownEntries_) {
            Dir1_->clear();
            const QIcon up = style()->standardIcon(QStyle::SP_FileDialogToParent);
            const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
            for (const QString& entry : w.Dir1.entries)
                new QListWidgetItem(entry == u".." ? up : folder, entry, Dir1_);
            // The list shows only the folder's contents; the folder itself is in its tip.
            Dir1_->setToolTip(w.Dir1.path);
            shownPath_ = w.Dir1.path;
            shownEntries_ = w.Dir1.entries;
        }
        if (Dir1_->currentRow() != w.Dir1.ListIndex) Dir1_->setCurrentRow(w.Dir1.ListIndex);
    }
    // A long folder is shown with its middle left out, so that its start and its end both
    // stay readable; the whole path is the tool tip.
    lblSelectDir_->setContent(QFontMetrics(lblSelectDir_->font())
                                  .elidedText(w.lblSelectDir.caption, Qt::ElideMiddle,
                                              lblSelectDir_->contentsRect().width()),
                              w.lblSelectDir.bold);
    ShowToolTip(lblSelectDir_, w.lblSelectDir.toolTip);
    lblReason_->setContent(w.lblReason.caption, false);
    Show(cmdOK_, w.cmdOK);
}

void ChooseDirView::closeEvent(QCloseEvent* event) {
    event->ignore();
    dispatch([this] { window_.Form_Unload(); });
}

}  // namespace vx
