#include "ui/QtShell.h"

#include "ui/Widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QWindow>
#include <QtDebug>

#include <cstdio>
#include <cstdlib>

namespace vx {

QtShell::QtShell() {
    RegisterViews(*this);
}

QtShell::~QtShell() {
    for (auto& [window, view] : modeless_) delete view.data();
}

QWidget* QtShell::dialogOwner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* main = mainWindow_.data();
    return main && main->isVisible() ? main : nullptr;
}

Answer QtShell::msgBox(const QString& text, const QString& title, MsgButtons buttons,
                       DefaultButton defaultButton) {
    const bool yesNo = buttons == MsgButtons::YesNo;
    QMessageBox box(QMessageBox::NoIcon, title, DisplayText(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, dialogOwner());
    // Texts carry folder names and other input: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    const bool second = yesNo && defaultButton == DefaultButton::Second;
    box.setDefaultButton(!yesNo ? QMessageBox::Ok : second ? QMessageBox::No : QMessageBox::Yes);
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
    if (beforeEvents_) beforeEvents_();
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
    if (beforeEvents_) beforeEvents_();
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
