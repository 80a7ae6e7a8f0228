#include "ui/ProblemsView.h"

#include "ui/Widgets.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vx {

ProblemsView::ProblemsView(frmProblems& window, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      window_(window),
      lblIntro_(new QLabel(this)),
      lstProblems_(new QListWidget(this)),
      cmdClose_(new QPushButton(this)) {
    setObjectName(window.name);
    setModal(false);
    setWindowTitle(window.caption);
    setWindowIcon(IconOf(window.icon));

    lblIntro_->setObjectName(QStringLiteral("lblIntro"));
    lblIntro_->setWordWrap(true);
    lblIntro_->setText(window.lblIntro.caption);
    lstProblems_->setObjectName(QStringLiteral("lstProblems"));
    // Long set names and reasons scroll sideways instead of widening the window.
    lstProblems_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstProblems_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstProblems_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstProblems_->addItems(window.lstProblems);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    cmdClose_->setText(window.cmdClose.caption);
    cmdClose_->setEnabled(window.cmdClose.enabled);
    cmdClose_->setDefault(true);
    connect(cmdClose_, &QPushButton::clicked, this, [this] { window_.cmdClose_Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblIntro_);
    layout->addWidget(lstProblems_, 1);
    layout->addWidget(cmdClose_, 0, Qt::AlignRight);
    resize(TwipsToPixels(7200), TwipsToPixels(4200));

    // Ctrl+C in the list copies all of it too, not only the line under the cursor; Enter
    // closes the window from the start.
    lstProblems_->installEventFilter(this);
    cmdClose_->setFocus();

    if (owner) {
        owner->installEventFilter(this);
        if (owner->isVisible()) CentreOn(this, owner->window()->geometry());
    }
}

bool ProblemsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstProblems_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copyAll();
        return true;
    }
    // Shown before its owner: once the owner appears the window comes over it.
    if (event->type() == QEvent::Show && watched == parent()) {
        QTimer::singleShot(0, this, [this] {
            if (!isVisible()) return;
            if (const QWidget* owner = parentWidget()) CentreOn(this, owner->window()->geometry());
            raise();
            activateWindow();
        });
    }
    return QDialog::eventFilter(watched, event);
}

void ProblemsView::closeEvent(QCloseEvent* event) {
    // The title-bar button closes the window as Close does; the core hides this view.
    event->ignore();
    window_.cmdClose_Click();
}

void ProblemsView::copyAll() {
    QGuiApplication::clipboard()->setText(window_.lstProblems.join(u'\n'));
}

void ProblemsView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copyAll();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProblemsView::reject() {
    // Escape closes the window as Close does.
    window_.cmdClose_Click();
}

}  // namespace vx
