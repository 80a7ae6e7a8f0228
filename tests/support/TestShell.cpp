#include "TestShell.h"

#include <gtest/gtest.h>

namespace vx::test {

Answer TestShell::msgBox(const QString& text, const QString& title, MsgButtons buttons,
                         DefaultButton defaultButton) {
    messages.push_back({text, title, buttons, defaultButton});
    if (buttons == MsgButtons::OK) return Answer::OK;
    if (answers.empty()) {
        ADD_FAILURE() << "unscripted Yes/No question: " << text.toStdString();
        return Answer::No;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

QString TestShell::inputBox(const QString& prompt, const QString& title) {
    messages.push_back({prompt, title, MsgButtons::OK});
    if (inputs.empty()) return {};
    QString text = inputs.front();
    inputs.pop_front();
    return text;
}

void TestShell::showModal(Window& window) {
    windowLog.push_back(QStringLiteral("modal ") + window.name);
    if (onModal) onModal(window);
    window.visible = false;
}

void TestShell::showModeless(Window& window) {
    windowLog.push_back(QStringLiteral("show ") + window.name);
}

void TestShell::hideWindow(Window& window) {
    windowLog.push_back(QStringLiteral("hide ") + window.name);
}

QStringList TestShell::texts() const {
    QStringList list;
    for (const ShownMessage& m : messages) list.push_back(m.text);
    return list;
}

}  // namespace vx::test
