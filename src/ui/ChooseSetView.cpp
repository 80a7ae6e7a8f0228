/*
 * Shows the sets of a frmChooseSet in a list and passes what the player does to that window's
 * handlers through dispatch. The captions and the list entries are copied once, in the
 * constructor. After that refresh() carries over only the picked row and whether the buttons are
 * enabled, so a change to the window's sets would not show in an open view.
 */
#include "ui/ChooseSetView.h"

#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

ChooseSetView::ChooseSetView(frmChooseSet& window, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Dispatcher<ChooseSetView>(window.shell),
      window_(window),
      lblPrompt_(new QLabel(this)),
      lstSets_(new QListWidget(this)),
      cmdOK_(new QPushButton(this)),
      cmdCancel_(new QPushButton(this)) {
    setObjectName(window.name);
    setWindowTitle(window.caption);
    setWindowIcon(IconOf(window.icon));

    lblPrompt_->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt_->setText(window.lblPrompt.caption);
    lstSets_->setObjectName(QStringLiteral("lstSets"));
    lstSets_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every entry is one line of the same height: a long collection lists at once.
    lstSets_->setUniformItemSizes(true);
    lstSets_->addItems(window.lstSets);
    lblPrompt_->setBuddy(lstSets_);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setText(window.cmdOK.caption);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setText(window.cmdCancel.caption);
    // Enter in the list is the list's own (activated); on a button it presses that button.
    cmdOK_->setAutoDefault(false);
    cmdCancel_->setAutoDefault(false);

    connect(lstSets_, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row the core already holds is not reported to it again.
        if (row != window_.ListIndex) dispatch([&] { window_.lstSets_Click(row); });
    });
    connect(lstSets_, &QListWidget::activated, this, [this](const QModelIndex& index) {
        dispatch([&] { window_.lstSets_DblClick(index.row()); });
    });
    connect(cmdOK_, &QPushButton::clicked, this,
            [this] { dispatch([this] { window_.cmdOK_Click(); }); });
    connect(cmdCancel_, &QPushButton::clicked, this,
            [this] { dispatch([this] { window_.cmdCancel_Click(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt_);
    layout->addWidget(lstSets_, 1);
    layout->addLayout(buttons);
    // At 15 twips a pixel this is 280 by 320 pixels.
    resize(TwipsToPixels(4200), TwipsToPixels(4800));
    if (owner) CentreOn(this, owner->window()->geometry());

    refresh();
    lstSets_->setFocus();
}

void ChooseSetView::refresh() {
    if (lstSets_->currentRow() != window_.ListIndex) {
        // Blocking the list's signals keeps currentRowChanged from firing, so drawing the core's
        // choice is not taken for a click. A ListIndex of -1 leaves no row current.
        const QSignalBlocker quiet(lstSets_);
        lstSets_->setCurrentRow(window_.ListIndex);
    }
    // With nothing picked ListIndex is negative and item() would give null, so there is nothing to
    // scroll to.
    if (window_.ListIndex >= 0) lstSets_->scrollToItem(lstSets_->item(window_.ListIndex));
    cmdOK_->setEnabled(window_.cmdOK.enabled);
    cmdCancel_->setEnabled(window_.cmdCancel.enabled);
}

void ChooseSetView::closeEvent(QCloseEvent* event) {
    // The title-bar button is the window's Unload; the core then hides this view.
    event->ignore();
    dispatch([this] { window_.Form_Unload(); });
}

// QDialog calls this for Escape. The base version is not called, as it would hide the dialog
// itself instead of leaving that to the core.
void ChooseSetView::reject() {
    dispatch([this] { window_.Form_Unload(); });
}

}  // namespace vx
