// Showing a core window modally through the Qt shell in a view test.
#pragma once

#include "base/Shell.h"
#include "ui/QtShell.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace vx::test {

// Shows the window modally through the shell, as the core does, and runs `user` on its dialog
// once it is open; returns when the window is hidden again. Never hangs the suite: every five
// seconds a message box that should not be open is told and closed, or else the window is
// hidden. Returns whether the window was hidden before that.
inline bool RunModal(QtShell& shell, Window& window, const std::function<void(QDialog&)>& user) {
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(shell.viewOf(window));
        ASSERT_NE(dialog, nullptr);
        user(*dialog);
    });
    bool closed = true;
    // The timer goes with this call, so it cannot fire in a later test.
    QTimer safety;
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "unexpected message: " << box->text().toStdString();
            box->done(QMessageBox::Ok);
            return;
        }
        closed = false;
        shell.hideWindow(window);
    });
    safety.start(5000);
    shell.showModal(window);
    return closed;
}

// Once the window that a call about to be made opens modally is shown (a message box, the
// input box, the file dialog), runs `user` on it; the window must be of type Box.
template <class Box>
void WhenOpen(std::function<void(Box&)> user) {
    QTimer::singleShot(0, [user = std::move(user)] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        user(*box);
    });
}

}  // namespace vx::test
