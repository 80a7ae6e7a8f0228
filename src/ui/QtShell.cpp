#include "ui/QtShell.h"

#include "app/frmChooseDir.h"
#include "base/AuxWindows.h"
#include "ui/AuxViews.h"
#include "ui/ChooseDirView.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QShortcut>
#include <QWindow>
#include <QtDebug>

#include <cstdio>
#include <cstdlib>

namespace vx {

QtShell::QtShell() {
    registerModal<frmAbout>(
        [](frmAbout& w, QWidget* owner) { return std::make_unique<AboutView>(w, owner); });
    registerModal<frmUsage>(
        [](frmUsage& w, QWidget* owner) { return std::make_unique<UsageView>(w, owner); });
    registerModal<frmChooseDir>(
        [](frmChooseDir& w, QWidget* owner) { return std::make_unique<ChooseDirView>(w, owner); });
    registerModeless<frmSplash>(
        [](frmSplash& w, QWidget*) { return std::make_unique<SplashView>(w); });
    registerModeless<frmWorking>(
        [](frmWorking& w, QWidget* owner) { return std::make_unique<WorkingView>(w, owner); });
}

QtShell::~QtShell() {
    for (auto& [window, view] : modeless_) delete view.data();
}

QWidget* QtShell::dialogOwner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* main = mainWindow_.data();
    return main && main->isVisible() ? main : nullptr;
}

Answer QtShell::msgBox(const QString& text, const QString& title, MsgButtons buttons) {
    const bool yesNo = buttons == MsgButtons::YesNo;
    QMessageBox box(QMessageBox::NoIcon, title, DisplayText(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, dialogOwner());
    // Texts carry folder names and other input: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    // Ctrl+C copies the box's title and text, as message boxes do on Windows: a player can paste
    // a folder name from a message (Qt does this on Windows only).
    QShortcut copy(QKeySequence::Copy, &box);
    QObject::connect(&copy, &QShortcut::activated, &box, [&box] {
        const QString rule = QStringLiteral("---------------------------\n");
        QGuiApplication::clipboard()->setText(rule + box.windowTitle() + u'\n' + rule + box.text() +
                                              u'\n' + rule);
    });
    const int result = box.exec();
    if (!yesNo) return Answer::OK;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtShell::inputBox(const QString& prompt, const QString& title) {
    QInputDialog dialog(dialogOwner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(DisplayText(prompt));
    dialog.setInputMode(QInputDialog::TextInput);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void QtShell::showModal(Window& window) {
    std::unique_ptr<QDialog> view;
    for (const auto& make : modalKinds_)
        if ((view = make(window, dialogOwner()))) break;
    if (!view) {
        qWarning("Vantorix: no view for window %s", qPrintable(window.name));
        window.visible = false;
        return;
    }
    modal_[&window] = view.get();
    view->exec();
    modal_.erase(&window);
    window.visible = false;
}

void QtShell::showModeless(Window& window) {
    QWidget* view = viewOf(window);
    if (!view) {
        std::unique_ptr<QWidget> made;
        for (const auto& make : modelessKinds_)
            if ((made = make(window, mainWindow_))) break;
        if (!made) {
            qWarning("Vantorix: no view for window %s", qPrintable(window.name));
            return;
        }
        view = made.release();
        modeless_[&window] = view;
    }
    view->show();
    view->raise();
    // The caller lets events run once so that the window paints; it can only paint once the
    // window system has mapped it, which takes a moment after show().
    QElapsedTimer waited;
    waited.start();
    while (view->windowHandle() && !view->windowHandle()->isExposed() && waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void QtShell::hideWindow(Window& window) {
    window.visible = false;
    if (auto it = modal_.find(&window); it != modal_.end()) {
        if (QDialog* dialog = it->second.data())
            dialog->done(QDialog::Rejected);  // showModal returns
        return;
    }
    if (auto it = modeless_.find(&window); it != modeless_.end()) {
        QWidget* view = it->second.data();
        modeless_.erase(it);
        if (view) {
            view->hide();
            view->deleteLater();
        }
    }
}

void QtShell::processEvents() {
    QCoreApplication::processEvents();
}

void QtShell::endProgram(int exitCode) {
    // At once: no further events, no close or unload handlers of any window.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

QWidget* QtShell::viewOf(const Window& window) const {
    if (auto it = modal_.find(&window); it != modal_.end()) return it->second.data();
    if (auto it = modeless_.find(&window); it != modeless_.end()) return it->second.data();
    return nullptr;
}

}  // namespace vx
